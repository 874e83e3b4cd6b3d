/*
 * Builds the mail window and runs a MailRun from it: recipients are in a grid on the left, and the
 * subject, merge fields, body, attachments, run buttons and log are on the right. The recipient
 * list comes from drafts taken out of MailHandoff or from the member picker. A draft is taken at
 * construction, on the hand-off's handed signal and after a run ends. Sending checks the subject,
 * text, attachments and mail settings, asks about members who already got the same subject, then
 * passes a Job to m_run. m_busy is true from the start of a run until runFinished. m_sending maps
 * each index the run reports back to a grid row.
 */
#include "tsendmail.h"

#include "core/datamodule.h"
#include "core/mailhandoff.h"
#include "core/session.h"
#include "framework/dialogs.h"
#include "framework/formkit.h"
#include "framework/reporting.h"
#include "framework/shellservices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace orl {

namespace {

const QString kTitle = QStringLiteral("發送電子報");
// Servers commonly take messages up to 25 MB; base64 makes attachments a third larger.
constexpr qint64 kMaxAttachments = 15 * 1024 * 1024;

// Gives the button an accessible name equal to its text and turns off autoDefault, so it never
// becomes the default button of a dialog it sits in.
QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Lays out the window, connects every button and the run's signals, then takes any draft already
// waiting, so a window opened after another window handed a list shows that list at once.
Tsendmail::Tsendmail(QWidget *parent, const ModuleContext &context)
    : Tbase(parent, context)
{
    setWindowName(QStringLiteral("sendmail"));
    setWindowTitle(kTitle);
    title->setText(kTitle);
    resize(1080, 600);
    toolbar->Edit1->hide();
    toolbar->SpeedButton10->hide();

    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(12, 0, 12, 12);

    auto *left = new QVBoxLayout;
    // The left column gets stretch 5 and the right gets 6, so the message side takes 6/11 of the
    // spare width.
    outer->addLayout(left, 5);
    // Four read-only columns; column 3 is the status, which showRecipients fills from the
    // recipient check and setStatus overwrites during a run.
    recipientGrid = new QTableWidget(0, 4, body);
    recipientGrid->setAccessibleName(QStringLiteral("收件人"));
    recipientGrid->setHorizontalHeaderLabels(
        {QStringLiteral("會員編號"), QStringLiteral("姓名"), QStringLiteral("E-Mail"), QStringLiteral("狀態")});
    recipientGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recipientGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most is selected, so currentRecipient and removal always deal with a single
    // recipient.
    recipientGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    recipientGrid->verticalHeader()->hide();
    recipientGrid->setColumnWidth(0, 80);
    recipientGrid->setColumnWidth(1, 90);
    recipientGrid->setColumnWidth(2, 170);
    recipientGrid->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(captionFor(QStringLiteral("收件人"), recipientGrid, body));
    left->addWidget(recipientGrid, 1);
    auto *listButtons = new QHBoxLayout;
    addButton = button(QStringLiteral("加入會員"), body);
    removeButton = button(QStringLiteral("刪除"), body);
    listButtons->addWidget(addButton);
    listButtons->addWidget(removeButton);
    listButtons->addStretch(1);
    left->addLayout(listButtons);

    auto *right = new QVBoxLayout;
    outer->addLayout(right, 6);
    auto *form = new QGridLayout;
    right->addLayout(form);
    subjectEdit = new QLineEdit(body);
    subjectEdit->setMaxLength(255);
    addField(form, 0, 0, QStringLiteral("主旨"), subjectEdit, 3);
    fieldBox = new QComboBox(body);
    // The merge field names are offered as text that fieldButtonClick inserts into the body as is.
    fieldBox->addItems(mergeFieldNames());
    fieldButton = button(QStringLiteral("插入欄位"), body);
    addField(form, 1, 0, QStringLiteral("合併欄位"), fieldBox);
    form->addWidget(fieldButton, 1, 2);
    form->setColumnStretch(3, 1);
    textEdit = new QPlainTextEdit(body);
    textEdit->setAccessibleName(QStringLiteral("內容"));
    right->addWidget(captionFor(QStringLiteral("內容"), textEdit, body));
    right->addWidget(textEdit, 3);

    auto *attachRow = new QHBoxLayout;
    attachmentList = new QListWidget(body);
    attachmentList->setAccessibleName(QStringLiteral("附件"));
    attachmentList->setMaximumHeight(60);
    attachButton = button(QStringLiteral("加入附件"), body);
    detachButton = button(QStringLiteral("移除附件"), body);
    auto *attachButtons = new QVBoxLayout;
    attachButtons->addWidget(attachButton);
    attachButtons->addWidget(detachButton);
    attachRow->addWidget(captionFor(QStringLiteral("附件"), attachmentList, body));
    attachRow->addWidget(attachmentList, 1);
    attachRow->addLayout(attachButtons);
    right->addLayout(attachRow);

    auto *runRow = new QHBoxLayout;
    previewButton = button(QStringLiteral("預覽"), body);
    sendButton = button(QStringLiteral("開始發送"), body);
    stopButton = button(QStringLiteral("停止"), body);
    runRow->addWidget(previewButton);
    runRow->addStretch(1);
    runRow->addWidget(sendButton);
    runRow->addWidget(stopButton);
    right->addLayout(runRow);
    logEdit = new QPlainTextEdit(body);
    logEdit->setReadOnly(true);
    logEdit->setAccessibleName(QStringLiteral("發送紀錄"));
    right->addWidget(captionFor(QStringLiteral("發送紀錄"), logEdit, body));
    right->addWidget(logEdit, 2);

    connect(addButton, &QPushButton::clicked, this, &Tsendmail::addButtonClick);
    connect(removeButton, &QPushButton::clicked, this, &Tsendmail::removeButtonClick);
    connect(fieldButton, &QPushButton::clicked, this, &Tsendmail::fieldButtonClick);
    connect(attachButton, &QPushButton::clicked, this, &Tsendmail::attachButtonClick);
    connect(detachButton, &QPushButton::clicked, this, &Tsendmail::detachButtonClick);
    connect(previewButton, &QPushButton::clicked, this, &Tsendmail::previewButtonClick);
    connect(sendButton, &QPushButton::clicked, this, &Tsendmail::sendButtonClick);
    connect(stopButton, &QPushButton::clicked, this, &Tsendmail::stopButtonClick);
    // A selection change re-evaluates whether removal is possible.
    connect(recipientGrid, &QTableWidget::itemSelectionChanged, this, &Tsendmail::CheckBtnState);
    connect(&m_run, &MailRun::progressed, this, &Tsendmail::runProgressed);
    connect(&m_run, &MailRun::finished, this, &Tsendmail::runFinished);
    // A draft handed while this window is open arrives through this signal. takeDraft ignores it
    // while a run is busy.
    connect(&MailHandoff::instance(), &MailHandoff::handed, this, &Tsendmail::takeDraft);
    // The draft is taken before CheckBtnState, so the buttons already reflect the loaded list.
    takeDraft();
    CheckBtnState();
}

Tsendmail::~Tsendmail() = default;

// Everything that edits the list or the message is enabled only while idle. Preview stays
// available during a run because it only reads. Add needs a member picker, remove needs a current
// row, detach needs a current attachment, and send also needs the add right and a non-empty list.
void Tsendmail::CheckBtnState()
{
    Tbase::CheckBtnState();
    const bool sending = m_busy;
    const bool idle = !sending;
    // The member picker is optional; when the shell provides none, adding members stays disabled.
    addButton->setEnabled(idle && bool(shellServices().pickMember));
    removeButton->setEnabled(idle && currentRecipient() >= 0);
    for (QWidget *w : {static_cast<QWidget *>(subjectEdit), static_cast<QWidget *>(textEdit),
                       static_cast<QWidget *>(fieldButton), static_cast<QWidget *>(attachButton)})
        w->setEnabled(idle);
    detachButton->setEnabled(idle && attachmentList->currentRow() >= 0);
    previewButton->setEnabled(!m_recipients.isEmpty());
    // Sending adds to the log: the window's add right.
    sendButton->setEnabled(idle && rights().add && !m_recipients.isEmpty());
    stopButton->setEnabled(sending);
}

// runFinished calls this again once m_busy is cleared, so a draft that arrived during a run is
// applied when the run ends.
void Tsendmail::takeDraft()
{
    if (m_busy)
        return; // the list being sent stays; the draft waits for the next opening
    // An empty optional means nothing is waiting in the hand-off, and the window is left as it is.
    if (const std::optional<MailDraft> draft = MailHandoff::instance().take())
        applyDraft(*draft);
}

// Loads the draft's members first. If loading fails, reportFailures returns false and neither the
// list nor the message changes.
void Tsendmail::applyDraft(const MailDraft &draft)
{
    QList<MailRecipient> list;
    if (!reportFailures(
            this, [&] { list = loadRecipients(TDataModule1::CUSConnection1(), session().company, draft.members); }))
        return;
    // A draft bringing any subject, text or attachment replaces the whole message and remembers
    // the subject and text as handed. A draft bringing none of these lets keepMessageForList
    // decide what stays.
    if (!draft.subject.isEmpty() || !draft.text.isEmpty() || !draft.attachments.isEmpty()) {
        setMessage(draft.subject, draft.text, draft.attachments);
        m_handedSubject = draft.subject;
        m_handedText = draft.text;
    } else {
        keepMessageForList();
    }
    // The list is set last, so CheckBtnState inside setRecipients sees the new recipients.
    setRecipients(list);
}

void Tsendmail::keepMessageForList()
{
    // A receipt is its member's alone; what came with an earlier list, or nothing at all, goes
    // without asking. What the operator wrote is theirs to keep or drop.
    QList<MailAttachment> kept;
    // Attachments tied to a member are dropped here; only those with an empty member field can
    // carry over to a new list.
    for (const MailAttachment &a : std::as_const(m_attachments))
        if (a.member.isEmpty())
            kept << a;
    // Handed means the operator left the draft's subject and text unchanged. For example, a draft
    // brought subject X, nobody edited it, and only receipts were attached: the message is cleared
    // without a question.
    const bool handed = subjectEdit->text() == m_handedSubject && textEdit->toPlainText() == m_handedText;
    // The question is asked only when the operator changed something or kept their own
    // attachments. Answering no clears the subject, text and attachments.
    if ((handed && kept.isEmpty()) ||
        !dialogs().question(
            this, kTitle,
            QStringLiteral("收件人已換成新的名單.\n要沿用目前的主旨、內容與附件嗎?\n(選「否」開始新的郵件)"),
            MsgIcon::Question))
        setMessage(QString(), QString(), {});
    else if (kept.size() != m_attachments.size())
        setMessage(subjectEdit->text(), textEdit->toPlainText(), kept);
    // From here on the window's message counts as the operator's own, so the next list without a
    // message will ask.
    m_handedSubject.clear();
    m_handedText.clear();
}

// Rebuilds the attachment list from scratch so its rows stay index-aligned with m_attachments,
// which detachButtonClick relies on.
void Tsendmail::setMessage(const QString &subject, const QString &text, const QList<MailAttachment> &attachments)
{
    subjectEdit->setText(subject);
    textEdit->setPlainText(text);
    m_attachments = attachments;
    attachmentList->clear();
    for (const MailAttachment &a : m_attachments)
        attachmentList->addItem(a.fileName);
}

void Tsendmail::setRecipients(const QList<MailRecipient> &recipients)
{
    m_recipients = recipients;
    showRecipients();
    CheckBtnState();
}

void Tsendmail::showRecipients()
{
    // All rows are rebuilt, and the status column is recomputed from checkRecipient, so statuses
    // written by an earlier run are replaced.
    recipientGrid->setRowCount(int(m_recipients.size()));
    for (int r = 0; r < m_recipients.size(); ++r) {
        const MailRecipient &m = m_recipients.at(r);
        const QString cells[] = {m.number, m.name, m.address, checkText(checkRecipient(m))};
        for (int c = 0; c < 4; ++c)
            recipientGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Selecting row 0 fires the selection signal, which updates the buttons.
    if (!m_recipients.isEmpty())
        recipientGrid->selectRow(0);
}

void Tsendmail::setStatus(int row, const QString &status)
{
    // A row beyond the grid has no item and is ignored.
    if (QTableWidgetItem *item = recipientGrid->item(row, 3))
        item->setText(status);
}

int Tsendmail::currentRecipient() const
{
    const int row = recipientGrid->currentRow();
    // Gives -1 when no row is current or when the grid row has no matching recipient.
    return row >= 0 && row < m_recipients.size() ? row : -1;
}

void Tsendmail::addButtonClick()
{
    const auto &pick = shellServices().pickMember;
    if (!pick)
        return;
    // An empty result means the operator cancelled the picker.
    const std::optional<PickedMember> member = pick(this);
    if (!member)
        return;
    QList<MailRecipient> found;
    if (!reportFailures(this, [&] {
            // Uses the same loader as drafts, with a one-member list, so an added member gets the
            // same fields and checks.
            found = loadRecipients(TDataModule1::CUSConnection1(), session().company, {{member->number, {}}});
        }))
        return;
    // Members already listed, matched by number, are not added a second time.
    for (const MailRecipient &r : found)
        if (std::none_of(m_recipients.cbegin(), m_recipients.cend(),
                         [&](const MailRecipient &x) { return x.number == r.number; }))
            m_recipients << r;
    showRecipients();
    // If the member was already listed, the last row is selected rather than that member's row.
    recipientGrid->selectRow(int(m_recipients.size()) - 1);
    CheckBtnState();
}

void Tsendmail::removeButtonClick()
{
    const int row = currentRecipient();
    if (row < 0 || m_busy)
        return;
    // The selection stays at the same index, or moves to the new last row. For example, removing
    // row 2 of 3 selects row 1.
    m_recipients.removeAt(row);
    showRecipients();
    if (!m_recipients.isEmpty())
        recipientGrid->selectRow(std::min(row, int(m_recipients.size()) - 1));
    CheckBtnState();
}

void Tsendmail::fieldButtonClick()
{
    // The field name goes in as plain text at the cursor, and focus returns so typing continues
    // there.
    textEdit->insertPlainText(fieldBox->currentText());
    textEdit->setFocus();
}

void Tsendmail::attachButtonClick()
{
    const QString path =
        dialogs().openFile(this, QStringLiteral("加入附件"), QString(), QStringLiteral("所有檔案 (*)"));
    // A cancelled file dialog returns an empty path.
    if (path.isEmpty())
        return;
    QFile file(path);
    // The size is checked before reading. The new file's size is added to the bytes already
    // attached, so 10 MB attached plus a 6 MB file gives 16 MB, which is refused.
    qint64 total = file.size();
    for (const MailAttachment &a : std::as_const(m_attachments))
        total += a.data.size();
    if (total > kMaxAttachments) {
        refuse(this, QStringLiteral("附件合計不可超過 15 MB"));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().message(this, kTitle, QStringLiteral("無法讀取 %1：%2").arg(path, file.errorString()),
                          MsgIcon::Error);
        return;
    }
    // The MIME type name comes from QMimeDatabase for the path and is stored as Latin-1 bytes with
    // the file name and the whole content.
    MailAttachment a{QFileInfo(path).fileName(), QMimeDatabase().mimeTypeForFile(path).name().toLatin1(),
                     file.readAll()};
    m_attachments << a;
    attachmentList->addItem(a.fileName);
    // Selecting the new item enables detach through CheckBtnState.
    attachmentList->setCurrentRow(attachmentList->count() - 1);
    CheckBtnState();
}

void Tsendmail::detachButtonClick()
{
    const int row = attachmentList->currentRow();
    if (row < 0 || row >= m_attachments.size())
        return;
    m_attachments.removeAt(row);
    // takeItem hands the item over, so it must be deleted here. Both lists shrink at the same
    // index.
    delete attachmentList->takeItem(row);
    CheckBtnState();
}

void Tsendmail::previewButtonClick()
{
    // Previews the current recipient, or the first one when none is current. An empty list returns
    // without a preview.
    const int row = currentRecipient() >= 0 ? currentRecipient() : 0;
    if (row >= m_recipients.size())
        return;
    MailRun::Job job;
    // Loads the mail settings for the sender fields; on failure no preview is shown.
    if (!reportFailures(this,
                        [&] { job.settings = loadMailSettings(TDataModule1::CUSConnection1(), session().company); }))
        return;
    job.companyName = session().company;
    job.subject = subjectEdit->text();
    job.text = textEdit->toPlainText();
    job.attachments = m_attachments;
    // Builds the message for one recipient exactly as a run would, from a job holding only the
    // settings, company, subject, text and attachments.
    const MailMessage m = MailRun::messageFor(job, m_recipients.at(row));
    // Only one preview exists at a time: the previous dialog is deleted before a new one is made,
    // and previewDialog returns the latest.
    delete m_preview;
    m_preview = new QDialog(this);
    m_preview->setWindowTitle(QStringLiteral("預覽 - %1").arg(m.toName));
    m_preview->resize(560, 480);
    auto *layout = new QVBoxLayout(m_preview);
    auto *head = new QFormLayout;
    layout->addLayout(head);
    const auto headLine = [&](const QString &caption, const QString &value) {
        auto *label = new QLabel(value, m_preview);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setAccessibleName(caption);
        head->addRow(caption, label);
    };
    headLine(QStringLiteral("寄件人"), QStringLiteral("%1 <%2>").arg(m.fromName, m.fromAddress));
    headLine(QStringLiteral("收件人"), QStringLiteral("%1 <%2>").arg(m.toName, m.toAddress));
    headLine(QStringLiteral("主旨"), m.subject);
    QStringList names;
    for (const MailAttachment &a : m.attachments)
        names << a.fileName;
    headLine(QStringLiteral("附件"), names.isEmpty() ? QStringLiteral("(無)") : names.join(QStringLiteral(", ")));
    auto *view = new QTextBrowser(m_preview);
    view->setAccessibleName(QStringLiteral("郵件內容"));
    // The body is shown through its HTML alternative, not as the plain text the operator typed.
    view->setHtml(htmlAlternative(m.text));
    layout->addWidget(view, 1);
    auto *close = button(QStringLiteral("關閉"), m_preview);
    connect(close, &QPushButton::clicked, m_preview, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Non-modal, so the operator can keep editing while the preview is open.
    m_preview->show();
}

void Tsendmail::sendButtonClick()
{
    if (m_busy || !rights().add)
        return;
    // The trimmed subject is used for the empty check, the already-sent lookup, the log and the
    // job.
    const QString subject = subjectEdit->text().trimmed();
    if (subject.isEmpty() || textEdit->toPlainText().trimmed().isEmpty()) {
        refuse(this, subject.isEmpty() ? QStringLiteral("請輸入主旨") : QStringLiteral("請輸入內容"));
        return;
    }
    // Attachments are checked against the recipients before anything is loaded.
    if (const QString why = memberAttachmentRefusal(m_attachments, m_recipients); !why.isEmpty()) {
        refuse(this, why);
        return;
    }
    const QSqlDatabase db = TDataModule1::CUSConnection1();
    MailRun::Job job;
    QSet<QString> sent;
    QStringList ready;
    // Only recipients whose check is Ready are looked up for earlier sends.
    for (const MailRecipient &r : std::as_const(m_recipients))
        if (checkRecipient(r) == RecipientCheck::Ready)
            ready << r.number;
    // Settings and earlier sends load under one reportFailures, so either failure stops the send
    // before any row changes.
    if (!reportFailures(this, [&] {
            job.settings = loadMailSettings(db, session().company);
            sent = alreadySent(db, session().company, subject, ready);
        }))
        return;
    if (const QString why = mailSettingsRefusal(job.settings); !why.isEmpty()) {
        dialogs().message(this, kTitle, QStringLiteral("請先在「公司設定」的「郵件設定」頁完成設定：\n") + why,
                          MsgIcon::Error);
        return;
    }
    bool again = false;
    // The message names at most ten such members and adds an ellipsis line when more exist. With
    // 12 members, it shows the count 12, ten names and the ellipsis line.
    if (!sent.isEmpty()) {
        QStringList names;
        for (const MailRecipient &r : std::as_const(m_recipients))
            if (sent.contains(r.number) && names.size() < 10)
                names << QStringLiteral("%1 %2").arg(r.number, r.name);
        // again stays false when nobody was sent the subject before or the operator declines, and
        // those members are then skipped.
        again = dialogs().question(this, kTitle,
                                   QStringLiteral("有 %1 位會員已寄過主旨「%2」：\n%3%4\n\n要再寄一次給他們嗎?")
                                       .arg(sent.size())
                                       .arg(subject, names.join(QLatin1Char('\n')),
                                            sent.size() > names.size() ? QStringLiteral("\n…") : QString()),
                                   MsgIcon::Question);
    }
    // After the loop, entry i of m_sending is the grid row of job.recipients[i]. For example, with
    // rows 0 and 2 ready and row 1 invalid, m_sending is {0, 2}, and the run's index 1 updates row
    // 2.
    m_sending.clear();
    logEdit->appendPlainText(
        QStringLiteral("開始發送:%1 主旨:%2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), subject));
    for (int row = 0; row < m_recipients.size(); ++row) {
        const MailRecipient &r = m_recipients.at(row);
        const RecipientCheck check = checkRecipient(r);
        QString skip;
        if (check != RecipientCheck::Ready)
            skip = checkText(check);
        else if (sent.contains(r.number) && !again)
            skip = QStringLiteral("已寄過");
        if (!skip.isEmpty()) {
            setStatus(row, QStringLiteral("略過: ") + skip);
            logEdit->appendPlainText(QStringLiteral("略過:%1 %2 (%3)").arg(r.number, r.name, skip));
            continue;
        }
        setStatus(row, checkText(check));
        m_sending << row;
        job.recipients << r;
    }
    // Nothing is sent and m_busy is never set, but the skip statuses and log lines stay.
    if (job.recipients.isEmpty()) {
        dialogs().message(this, kTitle, QStringLiteral("沒有可發送的收件人"), MsgIcon::Information);
        return;
    }
    job.connectionName = db.connectionName();
    job.comp = session().company;
    job.companyName = session().company;
    job.subject = subject;
    job.text = textEdit->toPlainText();
    job.attachments = m_attachments;
    // The stamp set by setStamp, or the system one, supplies the clock and Message-IDs for the
    // run.
    job.stamp = m_stamp;
    // m_busy is set before start, so a finish reported from inside start still leaves the window
    // idle.
    m_busy = true;
    m_run.start(job);
    CheckBtnState();
}

void Tsendmail::stopButtonClick()
{
    // Only requests the stop; the run reports through runFinished with stopped set.
    m_run.stop();
    logEdit->appendPlainText(QStringLiteral("停止中: 正在寄出的這一封完成後停止"));
}

void Tsendmail::runProgressed(int index, const QString &status, const QString &line)
{
    // The run's index is its position in job.recipients and is mapped to a grid row through
    // m_sending; an index outside it only writes the log line.
    if (index >= 0 && index < m_sending.size())
        setStatus(m_sending.at(index), status);
    logEdit->appendPlainText(line);
}

void Tsendmail::runFinished(const QString &error, bool stopped)
{
    // m_busy is cleared before CheckBtnState and takeDraft, because takeDraft returns at once
    // while busy.
    m_busy = false;
    if (!error.isEmpty()) {
        logEdit->appendPlainText(QStringLiteral("發送中斷:") + error);
        dialogs().message(this, kTitle, QStringLiteral("發送中斷, 其餘會員未寄出：\n") + error, MsgIcon::Error);
    } else {
        logEdit->appendPlainText(stopped ? QStringLiteral("已停止發送") : QStringLiteral("發送完成"));
    }
    CheckBtnState();
    takeDraft(); // a list handed over while sending
}

void Tsendmail::toolbarsbexitClick()
{
    // Asks only while a run is busy; declining keeps both the window and the run going.
    if (m_busy &&
        !dialogs().question(this, kTitle, QStringLiteral("正在發送, 要在這一封寄出後停止並離開嗎?"), MsgIcon::Question))
        return;
    closeWindow();
}

void Tsendmail::closeEvent(QCloseEvent *event)
{
    // The message under way finishes and is logged before the window goes.
    m_run.stop();
    // Blocks until the run has ended, so the base close handling runs only after the last message
    // is logged.
    m_run.wait();
    Tbase::closeEvent(event);
}

} // namespace orl
