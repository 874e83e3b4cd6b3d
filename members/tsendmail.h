#pragma once

#include "core/mailsender.h"
#include "framework/tbase.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orl {

struct MailDraft;

// "發送電子報": messages with merge fields to a list of members, sent one at a time at the company's
// pace through its mail server, each result in the send log and in mail_log. The list comes from
// the member query, the annual-fee statistics or the receipt window (through the mail hand-off), or
// from the member lookup.
class Tsendmail : public Tbase
{
    Q_OBJECT
public:
    explicit Tsendmail(QWidget *parent = nullptr, const ModuleContext &context = {});
    ~Tsendmail() override;

    QTableWidget *recipientGrid; // 會員編號, 姓名, E-Mail, 狀態
    QPushButton *addButton;      // 加入會員
    QPushButton *removeButton;   // 刪除
    QLineEdit *subjectEdit;
    QPlainTextEdit *textEdit;
    QComboBox *fieldBox; // merge fields
    QPushButton *fieldButton;
    QListWidget *attachmentList;
    QPushButton *attachButton;
    QPushButton *detachButton;
    QPushButton *previewButton;
    QPushButton *sendButton; // 開始發送
    QPushButton *stopButton;
    QPlainTextEdit *logEdit; // 發送紀錄

    std::vector<ButtonRule> buttonRules() const override { return exitOnlyButtonRules(); }
    void CheckBtnState() override;

    const QList<MailRecipient> &recipients() const { return m_recipients; }
    const QList<MailAttachment> &attachments() const { return m_attachments; }
    // Takes what another window left in the mail hand-off: its members replace the list; its
    // message, when it brings one, replaces the window's.
    void takeDraft();
    void setRecipients(const QList<MailRecipient> &recipients);
    bool isSending() const { return m_busy; }
    // Replaces the clock and the Message-IDs of the messages (tests).
    void setStamp(const MailStamp &stamp) { m_stamp = stamp; }
    QDialog *previewDialog() const { return m_preview; }

    void addButtonClick();
    void removeButtonClick();
    void fieldButtonClick();
    void attachButtonClick();
    void detachButtonClick();
    void previewButtonClick();
    void sendButtonClick();
    void stopButtonClick();
    void toolbarsbexitClick() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applyDraft(const MailDraft &draft);
    // A list handed without a message: what of the message in the window goes along with it.
    void keepMessageForList();
    void setMessage(const QString &subject, const QString &text, const QList<MailAttachment> &attachments);
    void showRecipients();
    void setStatus(int row, const QString &status);
    void runProgressed(int index, const QString &status, const QString &line);
    void runFinished(const QString &error, bool stopped);
    int currentRecipient() const;

    QList<MailRecipient> m_recipients;
    QList<MailAttachment> m_attachments;
    // The subject and text the last draft brought, until a list without a message comes.
    QString m_handedSubject;
    QString m_handedText;
    QList<int> m_sending; // rows of the recipients the run sends, by its index
    MailStamp m_stamp = MailStamp::system();
    MailRun m_run;
    bool m_busy = false; // from the start of a run until its end is reported
    QDialog *m_preview = nullptr;
};

} // namespace orl
