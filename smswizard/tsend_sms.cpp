/*
 * Runs an SMS sending window. The recipient list (name, mobile, text, date, time and a sent flag
 * P05) is kept in a dataset shaped like ptemp and filled from a handoff file. Beside it are a
 * message box, a panel of common messages stored in the sms table, a send log and buttons for
 * sending, querying the balance and opening web pages. After construction, FormCreate opens the
 * datasets and wires the grids; start then reads the handoff file. Network work runs as one job at
 * a time on a QThread through runJob, with answers queued back to the GUI thread. Closing or
 * destroying the window sets m_cancel and waits for the job.
 */
#include "tsend_sms.h"

#include "core/categoryrules.h"
#include "core/datamodule.h"
#include "core/linksettings.h"
#include "core/smshandoff.h"
#include "core/sqldialect.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/frmcolordbgrid.h"
#include "framework/reporting.h"
#include "framework/uifonts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kTitle = QStringLiteral("發送簡訊精靈");

// The accessible name is the caption, so buttons with the same caption, such as the two 刪除, need
// it set again.
QPushButton *wizardButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Reads link.txt from the program folder. If it cannot be read, the reader's error is passed
// through error and false is returned; otherwise the main connection is opened with those
// settings. error must not be null.
bool openWizardDatabase(const QString &programFolder, QString *error)
{
    const LinkReadResult read = readLinkFile(QDir(programFolder).filePath(QStringLiteral("link.txt")));
    if (!read.settings) {
        *error = read.error;
        return false;
    }
    return openConnection(QLatin1String(TDataModule1::kMain), *read.settings, programFolder, error);
}

Tsend_sms::Tsend_sms(const SmsSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("send_sms"));
    setWindowTitle(kTitle);
    setFont(uiFont(10));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(185, 209, 234));
    setPalette(pal);
    // Each job gets a new transport from this factory, given the shared cancel flag so a request
    // under way can be cut short.
    m_makeTransport = [](const std::atomic_bool *cancel) { return std::make_unique<CurlTransport>(cancel); };

    const QSqlDatabase db = TDataModule1::CUSConnection1();
    // No table name: the recipient rows are only held here, never written.
    ADOQuery1 = new Dataset(db, QString(), this);
    smsQuery = new Dataset(db, QStringLiteral("sms"), this);

    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(kTitle, this);
    title->setFont(uiFont(15, true));
    title->setStyleSheet(QStringLiteral("color: rgb(139, 13, 13);"));
    outer->addWidget(title);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    TfrmColorDBGrid1 = new TfrmColorDBGrid(this);
    TfrmColorDBGrid1->setPlainStyle();
    TfrmColorDBGrid1->setAccessibleName(QStringLiteral("發送名單"));
    TfrmColorDBGrid1->setMinimumSize(560, 260);
    deleteButton = wizardButton(QStringLiteral("刪除"), this);
    left->addWidget(TfrmColorDBGrid1, 1);
    auto *under = new QHBoxLayout;
    under->addWidget(deleteButton);
    under->addStretch(1);
    left->addLayout(under);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    fillButton = wizardButton(QStringLiteral("統一填入簡訊內容"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setAccessibleName(QStringLiteral("簡訊內容"));
    Memo1->setFixedWidth(260);
    commonButton = wizardButton(QStringLiteral("常用簡訊"), this);
    right->addWidget(fillButton);
    right->addWidget(Memo1, 1);
    right->addWidget(commonButton);
    top->addLayout(right);
    outer->addLayout(top, 1);

    auto *bottom = new QHBoxLayout;
    auto *logColumn = new QVBoxLayout;
    auto *logCaption = new QLabel(QStringLiteral("發送紀錄"), this);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setReadOnly(true);
    Memo2->setAccessibleName(QStringLiteral("發送紀錄"));
    logCaption->setBuddy(Memo2);
    logColumn->addWidget(logCaption);
    logColumn->addWidget(Memo2);
    bottom->addLayout(logColumn, 1);
    auto *actions = new QGridLayout;
    sendButton = wizardButton(QStringLiteral("開始發送"), this);
    balanceButton = wizardButton(QStringLiteral("查詢資料"), this);
    topUpButton = wizardButton(QStringLiteral("我要儲值"), this);
    sendQueryButton = wizardButton(QStringLiteral("發送查詢"), this);
    detailButton = wizardButton(QStringLiteral("查詢明細"), this);
    exitButton = wizardButton(QStringLiteral("離開"), this);
    // Two columns: row i / 2, column i % 2. For example i = 3 puts sendQueryButton at row 1,
    // column 1. The six buttons fill rows 0 to 2, and the stretch on row 3 keeps them at the top.
    const QList<QPushButton *> grid{sendButton, balanceButton, topUpButton, sendQueryButton, detailButton, exitButton};
    for (int i = 0; i < grid.size(); ++i) {
        grid[i]->setMinimumWidth(110);
        actions->addWidget(grid[i], i / 2, i % 2);
    }
    actions->setRowStretch(3, 1);
    bottom->addLayout(actions);
    outer->addLayout(bottom);

    // The common messages lie over the message box while shown.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Box);
    paintPanel(Panel1, QColor(221, 252, 205));
    auto *panel = new QVBoxLayout(Panel1);
    panel->addWidget(new QLabel(QStringLiteral("常用簡訊"), Panel1));
    smsGrid = new TfrmColorDBGrid(Panel1);
    smsGrid->setPlainStyle();
    smsGrid->setAccessibleName(QStringLiteral("常用簡訊"));
    panel->addWidget(smsGrid, 1);
    auto *panelButtons = new QHBoxLayout;
    saveButton = wizardButton(QStringLiteral("儲存"), Panel1);
    removeButton = wizardButton(QStringLiteral("刪除"), Panel1);
    removeButton->setAccessibleName(QStringLiteral("刪除常用簡訊"));
    useButton = wizardButton(QStringLiteral("選用"), Panel1);
    closeButton = wizardButton(QStringLiteral("關閉"), Panel1);
    for (QPushButton *b : {saveButton, removeButton, useButton, closeButton})
        panelButtons->addWidget(b);
    panel->addLayout(panelButtons);
    Panel1->hide();

    connect(deleteButton, &QPushButton::clicked, this, &Tsend_sms::deleteButtonClick);
    connect(fillButton, &QPushButton::clicked, this, &Tsend_sms::fillButtonClick);
    connect(commonButton, &QPushButton::clicked, this, &Tsend_sms::commonButtonClick);
    connect(sendButton, &QPushButton::clicked, this, &Tsend_sms::sendButtonClick);
    connect(balanceButton, &QPushButton::clicked, this, &Tsend_sms::balanceButtonClick);
    connect(topUpButton, &QPushButton::clicked, this, &Tsend_sms::topUpButtonClick);
    connect(sendQueryButton, &QPushButton::clicked, this, &Tsend_sms::sendQueryButtonClick);
    connect(detailButton, &QPushButton::clicked, this, &Tsend_sms::sendQueryButtonClick);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(saveButton, &QPushButton::clicked, this, &Tsend_sms::saveButtonClick);
    connect(removeButton, &QPushButton::clicked, this, &Tsend_sms::removeButtonClick);
    connect(useButton, &QPushButton::clicked, this, &Tsend_sms::useButtonClick);
    connect(closeButton, &QPushButton::clicked, this, &Tsend_sms::closeButtonClick);
    // The window is fixed at its size hint, but never smaller than 900 by 620.
    setFixedSize(sizeHint().expandedTo(QSize(900, 620)));
}

Tsend_sms::~Tsend_sms()
{
    // The worker's lambdas capture this, so the destructor cancels and waits before members are
    // destroyed.
    m_cancel = true;
    waitIdle();
}

bool Tsend_sms::FormCreate()
{
    try {
        const QSqlDatabase db = TDataModule1::CUSConnection1();
        // Only the first company row by rid is used; with no row m_company keeps its defaults.
        QSqlQuery q = exec(db, firstRowSelect(dialectOf(db),
                                              QStringLiteral("comp_title, comp_ivno, comp_tel, comp_fax, comp_add"),
                                              QStringLiteral("from company order by rid")));
        if (q.next())
            m_company = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString()};
        // The list has the shape of the scratch table but lives here only: the table is shared with
        // the main program and is neither emptied nor written.
        ADOQuery1->open(QStringLiteral("select P00, P01, P02, P03, P04, P05 from ptemp where 1 = 0"));
        smsQuery->open(QStringLiteral("select * from sms where 1 = 0"));
    } catch (const DbError &) {
        return false;
    }
    // Date and time are stamped when a row is inserted; their columns are read-only in the grid.
    ADOQuery1->setFieldDefault(QStringLiteral("P02"), [] { return smsDate(QDate::currentDate()); });
    ADOQuery1->setFieldDefault(QStringLiteral("P03"), [] { return smsTime(QTime::currentTime()); });
    GridColumn date{QStringLiteral("P02"), QStringLiteral("日期"), 80};
    date.readOnly = true;
    GridColumn time{QStringLiteral("P03"), QStringLiteral("時間"), 70};
    time.readOnly = true;
    m_columns = {{QStringLiteral("P00"), QStringLiteral("姓名"), 90},
                 {QStringLiteral("P01"), QStringLiteral("手機"), 100},
                 {QStringLiteral("P04"), QStringLiteral("內容"), 190},
                 date,
                 time};
    TfrmColorDBGrid1->setDataset(ADOQuery1, m_columns);
    TfrmColorDBGrid1->setReadOnly(false);
    smsGrid->setDataset(smsQuery, {{QStringLiteral("sms_memo"), QStringLiteral("內容"), 400}});
    smsGrid->setReadOnly(false);
    // A new common message takes m_lastNo + 1. commonButtonClick seeds m_lastNo from the highest
    // stored number, and saving renumbers against the table.
    smsQuery->setFieldDefault(QStringLiteral("sms_no"), [this] { return ++m_lastNo; });
    // A posted recipient without a mobile number, or a common message without text, is dropped.
    connect(ADOQuery1, &Dataset::stateChanged, this, [this] {
        // m_dropQueued folds a burst of state changes into one deferred drop, so rows are never
        // deleted while the state change is still under way.
        if (ADOQuery1->state() == Dataset::State::Browse && !m_dropQueued) {
            m_dropQueued = true;
            QTimer::singleShot(0, this, &Tsend_sms::dropRecipientsWithoutMobile);
        }
    });
    connect(smsQuery, &Dataset::stateChanged, this, [this] {
        if (smsQuery->state() == Dataset::State::Browse)
            QTimer::singleShot(0, this, [this] {
                // Checked again because an edit may have started before the timer fired.
                if (smsQuery->state() == Dataset::State::Browse)
                    dropBlankRows(*smsQuery, QStringLiteral("sms_memo"));
            });
    });
    connect(ADOQuery1, &Dataset::afterScroll, this, &Tsend_sms::updateButtons);
    connect(ADOQuery1, &Dataset::rowsReset, this, &Tsend_sms::updateButtons);
    // Only widgets that exist now, including the hidden panel's, get the filter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    updateButtons();
    return true;
}

void Tsend_sms::start(const QString &programFolder)
{
    // The balance is queried only when the list was read.
    if (readHandoffFile(QDir(programFolder).filePath(QLatin1String(kHandoffFile))))
        queryBalance(false);
}

bool Tsend_sms::readHandoffFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().message(this, kTitle, QStringLiteral("無法讀取簡訊名單 %1").arg(QDir::toNativeSeparators(path)),
                          MsgIcon::Error);
        return false;
    }
    const QList<HandoffEntry> entries = parseHandoff(file.readAll());
    const int name = ADOQuery1->fieldIndex(QStringLiteral("P00"));
    const int mobile = ADOQuery1->fieldIndex(QStringLiteral("P01"));
    const int text = ADOQuery1->fieldIndex(QStringLiteral("P04"));
    {
        // Row by row the grid would follow every append; it gets a new model over the whole list.
        const QSignalBlocker quiet(ADOQuery1);
        for (const HandoffEntry &e : entries) {
            ADOQuery1->append();
            ADOQuery1->setValue(name, e.name);
            ADOQuery1->setValue(mobile, e.mobile);
            ADOQuery1->setValue(text, e.text);
            ADOQuery1->post();
        }
    }
    // Setting the dataset again rebuilds the grid model over every appended row. The grid is
    // read-only if a job is already running.
    TfrmColorDBGrid1->setDataset(ADOQuery1, m_columns);
    TfrmColorDBGrid1->setReadOnly(isBusy());
    ADOQuery1->first();
    updateButtons();
    return true;
}

QList<SmsRecipient> Tsend_sms::recipients() const
{
    QList<SmsRecipient> out;
    // The order matches SmsRecipient: name, mobile, text, date, time and sent. Only an exact "Y"
    // in P05 counts as sent.
    const int fields[] = {ADOQuery1->fieldIndex(QStringLiteral("P00")), ADOQuery1->fieldIndex(QStringLiteral("P01")),
                          ADOQuery1->fieldIndex(QStringLiteral("P04")), ADOQuery1->fieldIndex(QStringLiteral("P02")),
                          ADOQuery1->fieldIndex(QStringLiteral("P03")), ADOQuery1->fieldIndex(QStringLiteral("P05"))};
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        auto at = [&](int f) { return ADOQuery1->valueAt(r, fields[f]).toString(); };
        // Recipients are listed in row order, so a list index is also the row number used by the
        // send callback.
        out << SmsRecipient{at(0), at(1), at(2), at(3), at(4), at(5) == QLatin1String("Y")};
    }
    return out;
}

void Tsend_sms::log(const QString &line)
{
    // Every log line passes through hideAccount with the account.
    Memo2->appendPlainText(hideAccount(line, m_settings.account));
}

void Tsend_sms::postGrids()
{
    // The open cell is committed and posted so that recipients() and the fill read what was typed.
    TfrmColorDBGrid1->commitEdit();
    if (ADOQuery1->isEditing())
        ADOQuery1->post();
}

void Tsend_sms::dropRecipientsWithoutMobile()
{
    m_dropQueued = false;
    // Rows are never dropped during an edit, or while a job runs, because the send callback moves
    // to rows by their index. m_dropping stops a nested drop.
    if (m_dropping || ADOQuery1->isEditing() || isBusy())
        return;
    m_dropping = true;
    dropBlankRows(*ADOQuery1, QStringLiteral("P01"));
    m_dropping = false;
    updateButtons();
}

void Tsend_sms::updateButtons()
{
    const bool busy = isBusy();
    // Deleting needs no job running and a non-empty list, for the same index reason.
    deleteButton->setEnabled(!busy && !ADOQuery1->isEmpty());
    fillButton->setEnabled(!busy);
    sendButton->setEnabled(!busy);
    balanceButton->setEnabled(!busy);
    TfrmColorDBGrid1->setReadOnly(busy);
}

void Tsend_sms::deleteButtonClick()
{
    if (!isBusy() && !ADOQuery1->isEmpty())
        ADOQuery1->deleteRecord();
    updateButtons();
}

void Tsend_sms::fillButtonClick()
{
    postGrids();
    const QString text = Memo1->toPlainText();
    // Text longer than kSmsTextLength is refused, not cut.
    if (text.size() > kSmsTextLength) {
        refuse(this, QStringLiteral("簡訊內容最多 %1 字").arg(kSmsTextLength));
        return;
    }
    const int field = ADOQuery1->fieldIndex(QStringLiteral("P04"));
    // Each row is written and posted in turn; the cursor then goes back to the row it was on.
    const int at = ADOQuery1->recNo();
    for (int r = 0; r < ADOQuery1->recordCount(); ++r) {
        ADOQuery1->moveTo(r);
        ADOQuery1->setValue(field, text);
        ADOQuery1->post();
    }
    ADOQuery1->moveTo(at);
}

void Tsend_sms::sendButtonClick()
{
    postGrids();
    if (isBusy())
        return;
    if (const QString key = missingSmsSetting(m_settings, true); !key.isEmpty()) {
        refuse(this, QStringLiteral("簡訊設定缺少 %1, 無法發送.").arg(key));
        return;
    }
    QList<SmsRecipient> list = recipients();
    // isToSend decides for each recipient whether it can be sent.
    auto anyToSend = [&list] { return std::any_of(list.begin(), list.end(), isToSend); };
    // When nothing is sendable, the sent flags are cleared in the copy and the check is repeated.
    // For example, three rows all marked Y with mobile and text fail the first check and pass the
    // second, and the operator is asked whether to send all again.
    if (!anyToSend()) {
        bool sentBefore = false;
        for (SmsRecipient &r : list)
            if (r.sent) {
                r.sent = false;
                sentBefore = true;
            }
        if (!anyToSend()) {
            refuse(this, QStringLiteral("沒有可以發送的名單: 需要手機號碼和簡訊內容."));
            return;
        }
        if (!sentBefore ||
            !dialogs().question(this, kTitle, QStringLiteral("名單都已發送過, 要全部再發送一次嗎?"), MsgIcon::Question))
            return;
    }
    if (const QString why = sendRefusal(list); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    // The outcome is shared by the worker and the done callback; the settings are copied so the
    // worker never reads m_settings.
    auto outcome = std::make_shared<SendOutcome>();
    const SmsSettings settings = m_settings;
    runJob(
        [this, list, settings, outcome](HttpTransport &transport) {
            *outcome = sendWalk(
                transport, settings, list,
                [this, list](int index, const QString &answer) {
                    // Copied on the worker so the queued lambda does not need the list.
                    const QString mobile = list[index].mobile;
                    QMetaObject::invokeMethod(
                        this,
                        [this, index, mobile, answer] {
                            // Runs on the GUI thread: it marks the row at that index as sent and
                            // logs the number and the answer.
                            ADOQuery1->moveTo(index);
                            ADOQuery1->setValue(QStringLiteral("P05"), QStringLiteral("Y"));
                            ADOQuery1->post();
                            log(QStringLiteral("發送門號:") + mobile);
                            log(QStringLiteral("發送結果:") + answer);
                        },
                        Qt::QueuedConnection);
                },
                &m_cancel);
        },
        [this, outcome] {
            // The log line is masked by log, and the message is masked here.
            if (!outcome->error.isEmpty()) {
                log(outcome->error);
                dialogs().message(this, kTitle, hideAccount(outcome->error, m_settings.account), MsgIcon::Error);
            }
        });
}

void Tsend_sms::balanceButtonClick()
{
    queryBalance(true);
}

void Tsend_sms::queryBalance(bool asked)
{
    if (isBusy())
        return;
    if (const QString key = missingSmsSetting(m_settings, false); !key.isEmpty()) {
        // From the button the operator gets a message; from start only a log line is written.
        if (asked)
            refuse(this, QStringLiteral("簡訊設定缺少 %1, 無法查詢.").arg(key));
        else
            log(QStringLiteral("簡訊設定缺少 %1, 未查詢剩餘通數.").arg(key));
        return;
    }
    log(QStringLiteral("客戶代號:") + shownAccount(m_settings.account));
    auto outcome = std::make_shared<BalanceOutcome>();
    const SmsSettings settings = m_settings;
    const SmsCompany company = m_company;
    runJob([outcome, settings,
            company](HttpTransport &transport) { *outcome = orl::queryBalance(transport, settings, company); },
           [this, outcome] {
               // The count is only information: a failure is noted in the log, without a message.
               log(QStringLiteral("剩餘通數:") +
                   (outcome->error.isEmpty() ? outcome->answer : QStringLiteral("查詢失敗 (%1)").arg(outcome->error)));
           });
}

void Tsend_sms::runJob(std::function<void(HttpTransport &)> work, std::function<void()> done)
{
    // Reset before each job, so an earlier cancel does not stop this one.
    m_cancel = false;
    // The worker's lambda holds a shared copy, keeping the transport alive until the job ends.
    std::shared_ptr<HttpTransport> transport = m_makeTransport(&m_cancel);
    m_worker = QThread::create([work, transport] { work(*transport); });
    // finished is delivered in this object's thread, after the answers the job queued earlier.
    connect(m_worker, &QThread::finished, this, [this, done] {
        // Answers posted by the job arrive before this: they were queued first.
        m_worker->deleteLater();
        // The worker is cleared before updateButtons and done, so both see the window as idle.
        m_worker = nullptr;
        updateButtons();
        done();
    });
    m_worker->start();
    // Called after start so the buttons show the running job at once.
    updateButtons();
}

void Tsend_sms::waitIdle()
{
    // After each wait, the posted answers and the finished slot are delivered, which clears
    // m_worker and ends the loop.
    while (m_worker) {
        m_worker->wait();
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::processEvents();
    }
}

void Tsend_sms::topUpButtonClick()
{
    openPage("/STANDARD/MTMK.asp");
}

void Tsend_sms::sendQueryButtonClick()
{
    openPage("/STANDARD/TVRVRE_A.ASP");
}

// Refuses when a setting is missing or addressRefusal objects to the built address. The address is
// then parsed strictly and handed to the browser.
void Tsend_sms::openPage(const char *path)
{
    if (const QString key = missingSmsSetting(m_settings, false); !key.isEmpty()) {
        refuse(this, QStringLiteral("簡訊設定缺少 %1, 無法開啟網頁.").arg(key));
        return;
    }
    const QByteArray address = pageAddress(m_settings, path);
    if (const QString why = addressRefusal(address); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    if (!openWebPage(QUrl::fromEncoded(address, QUrl::StrictMode)))
        dialogs().message(this, kTitle, QStringLiteral("無法開啟瀏覽器"), MsgIcon::Error);
}

void Tsend_sms::commonButtonClick()
{
    if (!reportFailures(this, [&] {
            // Ordered by sms_no descending, so the first row holds the highest number. For
            // example, stored numbers 1 to 7 give m_lastNo 7, and the next new row gets 8.
            smsQuery->open(QStringLiteral("select * from sms order by sms_no desc"));
            m_lastNo = smsQuery->isEmpty() ? 0 : smsQuery->value(QStringLiteral("sms_no")).toInt();
        }))
        return;
    // The panel covers the message box and reaches 300 pixels further left; raise keeps it above
    // the other widgets.
    Panel1->setGeometry(Memo1->geometry().adjusted(-300, 0, 0, 0));
    Panel1->raise();
    Panel1->show();
}

void Tsend_sms::saveButtonClick()
{
    smsGrid->commitEdit();
    reportFailures(this, [&] {
        if (smsQuery->isEditing())
            smsQuery->post();
        dropBlankRows(*smsQuery, QStringLiteral("sms_memo"));
        const int no = smsQuery->fieldIndex(QStringLiteral("sms_no"));
        Dataset::ApplyHooks hooks;
        // Another workstation may have stored messages meanwhile: new ones follow the highest stored.
        hooks.beforeWrite = [this, no] {
            int last = scalar(smsQuery->database(), QStringLiteral("select max(sms_no) from sms")).toInt();
            for (int r = 0; r < smsQuery->storageRowCount(); ++r)
                if (smsQuery->rowStatus(r) == Dataset::RowStatus::Inserted)
                    smsQuery->setStoredValue(r, no, ++last);
            m_lastNo = std::max(m_lastNo, last);
        };
        Dataset::applyUpdates({smsQuery}, hooks);
    });
}

void Tsend_sms::removeButtonClick()
{
    if (smsQuery->isEmpty())
        return;
    smsQuery->deleteRecord();
    // The deletion is written at once by saving.
    saveButtonClick();
}

void Tsend_sms::useButtonClick()
{
    smsGrid->commitEdit();
    // The current message replaces the message box text and the panel closes.
    if (!smsQuery->isEmpty())
        Memo1->setPlainText(smsQuery->text(QStringLiteral("sms_memo")));
    Panel1->hide();
}

void Tsend_sms::closeButtonClick()
{
    Panel1->hide();
}

bool Tsend_sms::eventFilter(QObject *watched, QEvent *event)
{
    // As in a data grid: Insert, or Down on the last row, adds a row to the list being edited.
    for (TfrmColorDBGrid *grid : {TfrmColorDBGrid1, smsGrid})
        if (watched == grid->DBGrid1 && event->type() == QEvent::KeyPress && !grid->isReadOnly()) {
            Dataset *list = grid->dataset();
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Down appends only on the last row. A read-only grid, such as the recipient list
            // during a job, never grows.
            if (key == Qt::Key_Insert || (key == Qt::Key_Down && list->recNo() == list->recordCount() - 1)) {
                grid->commitEdit();
                list->append();
                return true;
            }
        }
    // Enter in a box moves on to the next control, as Tab does.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched) &&
        !TfrmColorDBGrid1->isAncestorOf(static_cast<QWidget *>(watched)) &&
        !smsGrid->isAncestorOf(static_cast<QWidget *>(watched))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tsend_sms::closeEvent(QCloseEvent *event)
{
    // A request under way is cut short; what was sent is in the log.
    m_cancel = true;
    waitIdle();
    QWidget::closeEvent(event);
}

} // namespace orl
