/*
 * Window that copies the program's database to a target the operator describes. The constructor
 * shows the source and builds the target form, two progress bars, a status line and a grid of
 * per-table figures. startClick inspects the target on the GUI thread, asks before replacing rows,
 * then runs a TransferJob on a worker thread. Progress and the result come back as queued calls to
 * showProgress and showResult, so widgets are only touched on the GUI thread. m_running and the
 * atomic m_cancel are shared with the worker; Cancel and closing set m_cancel, and showResult
 * clears m_running and emits finished.
 */
#include "transferwindow.h"

#include "transferjob.h"

#include "core/sqldialect.h"
#include "core/usererror.h"
#include "framework/uifonts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace orl {

namespace {

// The label is the edit's buddy, so its mnemonic focuses the edit; the edit carries the caption as
// its accessible name.
QLineEdit *field(QFormLayout *form, const QString &caption, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setAccessibleName(caption);
    auto *label = new QLabel(caption, parent);
    label->setBuddy(e);
    form->addRow(label, e);
    return e;
}

QString sourceText(const LinkSettings &s)
{
    // Kind 2 shows the embedded file in its folder, kind 3 PostgreSQL, and any other kind SQL
    // Server.
    if (s.kind == QLatin1String("2"))
        return QStringLiteral("內建資料庫 %1basedb.db").arg(s.databasePath);
    return QStringLiteral("%1 %2 / %3")
        .arg(s.kind == QLatin1String("3") ? QStringLiteral("PostgreSQL") : QStringLiteral("SQL Server"), s.host,
             s.database);
}

// Starting widths of the first two grid columns, kept as minimums after results are shown.
const int kTableColumnWidth = 180;
const int kRowsColumnWidth = 100;

bool question(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter does not replace the target's rows.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

TransferWindow::TransferWindow(const LinkSettings &source, const QString &programFolder, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_programFolder(programFolder)
{
    setWindowTitle(QStringLiteral("資料轉移"));
    setFont(uiFont(10));
    auto *layout = new QVBoxLayout(this);

    auto *from = new QLabel(QStringLiteral("來源: %1").arg(sourceText(source)), this);
    from->setAccessibleName(QStringLiteral("來源"));
    layout->addWidget(from);

    auto *targetBox = new QGroupBox(QStringLiteral("目標資料庫"), this);
    auto *form = new QFormLayout(targetBox);
    kindBox = new QComboBox(targetBox);
    // The item data 3, 2 and 1 is what targetSettings puts into LinkSettings::kind; PostgreSQL is
    // first and so the initial choice, matching the default port 5432.
    kindBox->addItem(QStringLiteral("PostgreSQL"), QStringLiteral("3"));
    kindBox->addItem(QStringLiteral("內建資料庫 (檔案)"), QStringLiteral("2"));
    kindBox->addItem(QStringLiteral("SQL Server"), QStringLiteral("1"));
    kindBox->setAccessibleName(QStringLiteral("類別"));
    auto *kindLabel = new QLabel(QStringLiteral("類別"), targetBox);
    kindLabel->setBuddy(kindBox);
    form->addRow(kindLabel, kindBox);
    hostEdit = field(form, QStringLiteral("主機"), targetBox);
    hostEdit->setText(QStringLiteral("127.0.0.1"));
    portEdit = field(form, QStringLiteral("連接埠"), targetBox);
    portEdit->setText(QStringLiteral("5432"));
    databaseEdit = field(form, QStringLiteral("資料庫"), targetBox);
    userEdit = field(form, QStringLiteral("使用者"), targetBox);
    passwordEdit = field(form, QStringLiteral("密碼"), targetBox);
    passwordEdit->setEchoMode(QLineEdit::Password);
    folderEdit = field(form, QStringLiteral("資料庫資料夾"), targetBox);
    layout->addWidget(targetBox);
    connect(kindBox, &QComboBox::currentIndexChanged, this, &TransferWindow::kindChanged);

    tableBar = new QProgressBar(this);
    tableBar->setAccessibleName(QStringLiteral("資料表進度"));
    allBar = new QProgressBar(this);
    allBar->setAccessibleName(QStringLiteral("全部進度"));
    statusLabel = new QLabel(this);
    statusLabel->setAccessibleName(QStringLiteral("狀態"));
    statusLabel->setWordWrap(true);
    layout->addWidget(tableBar);
    layout->addWidget(allBar);
    layout->addWidget(statusLabel);

    figuresGrid = new QTableWidget(0, 3, this);
    figuresGrid->setAccessibleName(QStringLiteral("轉移結果"));
    figuresGrid->setHorizontalHeaderLabels(
        {QStringLiteral("資料表"), QStringLiteral("筆數"), QStringLiteral("檢查碼")});
    figuresGrid->horizontalHeader()->setStretchLastSection(true);
    figuresGrid->setColumnWidth(0, kTableColumnWidth);
    figuresGrid->setColumnWidth(1, kRowsColumnWidth);
    figuresGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    figuresGrid->verticalHeader()->hide();
    layout->addWidget(figuresGrid, 1);

    auto *buttons = new QHBoxLayout;
    startButton = new QPushButton(QStringLiteral("開始轉移"), this);
    cancelButton = new QPushButton(QStringLiteral("離開"), this);
    buttons->addStretch(1);
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(startButton, &QPushButton::clicked, this, &TransferWindow::startClick);
    connect(cancelButton, &QPushButton::clicked, this, &TransferWindow::cancelClick);
    // Applied once here for the initial kind, since currentIndexChanged fires only on a change.
    kindChanged();
    resize(760, 640);
}

void TransferWindow::kindChanged()
{
    // A file target uses only the folder; the server kinds use every field but the folder.
    const bool file = kindBox->currentData().toString() == QLatin1String("2");
    for (QLineEdit *e : {hostEdit, portEdit, databaseEdit, userEdit, passwordEdit})
        e->setEnabled(!file);
    folderEdit->setEnabled(file);
}

LinkSettings TransferWindow::targetSettings() const
{
    LinkSettings s;
    s.kind = kindBox->currentData().toString();
    // Every field but the password is trimmed, so spaces in a password are kept.
    s.host = hostEdit->text().trimmed();
    s.port = portEdit->text().trimmed();
    s.database = databaseEdit->text().trimmed();
    s.user = userEdit->text().trimmed();
    s.password = passwordEdit->text();
    s.databasePath = folderEdit->text().trimmed();
    // A folder typed as D:/data becomes D:/data/ so the file name can be appended; an empty folder
    // stays empty, which targetFileToMake rejects for a file target.
    if (!s.databasePath.isEmpty() && !s.databasePath.endsWith(QLatin1Char('/')))
        s.databasePath += QLatin1Char('/');
    s.tempPath = LinkSettings::defaultTempPath();
    return s;
}

void TransferWindow::startClick()
{
    // A second click while a run is going does nothing.
    if (m_running)
        return;
    const LinkSettings target = targetSettings();
    const TransferJob job(m_source, target, m_programFolder);
    bool replace = false;
    try {
        // Inspection runs synchronously before any thread starts; its errors go through showResult
        // with no figures, which also emits finished(false).
        const TargetInfo info = job.inspectTarget();
        // Only a target with rows asks; declining returns with nothing changed, and every other
        // state copies without replacing.
        if (info.state == TargetState::HasRows) {
            if (!question(
                    this, QStringLiteral("取代確認"),
                    QStringLiteral("目標資料庫已有 %1 筆資料, 轉移將以來源取代全部內容. 確定要取代嗎?").arg(info.rows)))
                return;
            replace = true;
        }
    } catch (const std::exception &e) {
        showResult({}, QString::fromStdString(e.what()));
        return;
    }
    // State is set before the worker starts, so a Cancel click at any time after is seen as a
    // cancel.
    m_running = true;
    m_cancel = false;
    startButton->setEnabled(false);
    cancelButton->setText(QStringLiteral("取消"));
    figuresGrid->setRowCount(0);
    statusLabel->setText(QStringLiteral("轉移中..."));
    // The job is copied into the worker; this is captured too, and closeEvent keeps the window
    // alive while m_running is set.
    QThread *worker = QThread::create([this, job, replace] {
        std::vector<TransferTable> figures;
        QString error;
        try {
            figures = job.run(
                replace,
                [this](const TransferProgress &p) {
                    // Each progress report is copied into a queued call, so the bars are updated
                    // on the GUI thread in the order sent.
                    QMetaObject::invokeMethod(
                        this, [this, p] { showProgress(p); }, Qt::QueuedConnection);
                },
                [this] { return m_cancel.load(); });
        } catch (const UserError &e) {
            error = e.message();
        } catch (const DbError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromStdString(e.what());
        }
        // Exactly one result is posted per run, with the figures or the error text.
        QMetaObject::invokeMethod(
            this, [this, figures, error] { showResult(figures, error); }, Qt::QueuedConnection);
    });
    // The thread deletes itself once its function has returned.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void TransferWindow::cancelClick()
{
    // While running the button reads Cancel and only sets the flag; otherwise it reads Leave and
    // closes the window.
    if (m_running) {
        m_cancel = true;
        statusLabel->setText(QStringLiteral("取消中..."));
        return;
    }
    close();
}

void TransferWindow::closeEvent(QCloseEvent *event)
{
    // The copy holds its own connections on the worker thread: leaving waits for the roll-back.
    if (m_running) {
        // The close is refused and the run asked to stop; the window stays until closed again
        // after showResult.
        m_cancel = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TransferWindow::showProgress(const TransferProgress &p)
{
    // The range is at least 1: a table with 0 rows gets 0..1 instead of 0..0, which QProgressBar
    // draws as a busy indicator.
    tableBar->setRange(0, int(std::max<qint64>(p.tableRows, 1)));
    tableBar->setValue(int(p.tableDone));
    tableBar->setFormat(QStringLiteral("%1 %2 / %3%4")
                            .arg(p.table)
                            .arg(p.tableDone)
                            .arg(p.tableRows)
                            .arg(p.verifying ? QStringLiteral(" 驗證中") : QString()));
    allBar->setRange(0, 1000);
    // Per mille in qint64: 250 of 1000 rows done gives 250, a quarter of the bar; no rows at all
    // gives 0.
    allBar->setValue(p.allRows > 0 ? int(p.allDone * 1000 / p.allRows) : 0);
    allBar->setFormat(
        QStringLiteral("第 %1 / %2 個資料表, 共 %3 筆").arg(p.tableIndex + 1).arg(p.tableCount).arg(p.allRows));
}

void TransferWindow::showResult(const std::vector<TransferTable> &figures, const QString &error)
{
    // Cleared first, so Start and closing work again once the result is shown.
    m_running = false;
    startButton->setEnabled(true);
    cancelButton->setText(QStringLiteral("離開"));
    figuresGrid->setRowCount(int(figures.size()));
    for (int r = 0; r < int(figures.size()); ++r) {
        const TransferTable &t = figures[size_t(r)];
        figuresGrid->setItem(r, 0, new QTableWidgetItem(t.table));
        auto *rows = new QTableWidgetItem(QString::number(t.rows));
        rows->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figuresGrid->setItem(r, 1, rows);
        // Only the first 16 characters of the checksum are shown; the command line prints it
        // whole.
        figuresGrid->setItem(r, 2, new QTableWidgetItem(QString::fromLatin1(t.checksum.left(16))));
    }
    // Sized by the figures when there are some; a cancel or a failure lists none, and sized by
    // nothing the columns would shrink to their captions.
    if (!figures.empty()) {
        figuresGrid->resizeColumnsToContents();
        // Fitted to the contents but never narrower than the starting widths.
        figuresGrid->setColumnWidth(0, std::max(figuresGrid->columnWidth(0), kTableColumnWidth));
        figuresGrid->setColumnWidth(1, std::max(figuresGrid->columnWidth(1), kRowsColumnWidth));
    }
    if (error.isEmpty()) {
        // On success both bars are filled and the table bar counts the verified tables; on an
        // error the bars keep their last values.
        tableBar->setRange(0, 1);
        tableBar->setValue(1);
        tableBar->setFormat(QStringLiteral("%1 個資料表都已驗證").arg(figures.size()));
        allBar->setValue(allBar->maximum());
        statusLabel->setText(QString::fromUtf8(kTransferDone));
    } else {
        statusLabel->setText(error);
    }
    // true only when there is no error, whether the failure came from inspection, the copy or a
    // cancel.
    emit finished(error.isEmpty());
}

} // namespace orl
