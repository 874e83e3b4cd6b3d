#pragma once

#include "mailmessage.h"
#include "mailrecipients.h"
#include "mailsettings.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace orl {

struct SmtpResult {
    enum class Kind { Accepted, Refused, Failed };
    Kind kind = Kind::Failed;
    QString reply; // the server's last reply, or what went wrong on the way
};

// Sends one message through libcurl: STARTTLS required or TLS from the start, with the
// certificate and host checked; plain only to this machine. The server's replies are kept, what
// the client sends (the login among it) never is. A refusal of the recipient or of the message is
// Refused; anything else that stops the message (no connection, TLS, login) is Failed.
SmtpResult sendSmtp(const MailSettings &settings, const QString &recipient, const QByteArray &mime);

// One sending: the recipients one at a time at the settings' pace, each result written to
// mail_log (through a connection of the sending thread's own) before the next message starts.
class MailRun : public QObject
{
    Q_OBJECT
public:
    struct Job {
        QString connectionName; // the database connection to clone for the log
        QString comp;
        QString companyName; // [公司名稱]
        MailSettings settings;
        QString subject; // with merge fields, logged as written
        QString text;
        QList<MailAttachment> attachments;
        QList<MailRecipient> recipients; // already checked: every one is sent
        MailStamp stamp = MailStamp::system();
        bool log = true; // the test message to the sender is not a member's
    };

    explicit MailRun(QObject *parent = nullptr);
    ~MailRun() override; // stops and waits for the message under way

    void start(const Job &job);
    // No further message starts; the one under way finishes and is logged.
    void stop();
    bool isRunning() const;
    // Until the run has ended.
    void wait();

    // The message of one recipient as it is sent.
    static MailMessage messageFor(const Job &job, const MailRecipient &r);

signals:
    // index into the job's recipients; status for the grid, line for the send log.
    void progressed(int index, const QString &status, const QString &line);
    // error is empty when every recipient was handled or the run was stopped.
    void finished(const QString &error, bool stopped);

private:
    void run(const Job &job);

    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_stop{false};
};

} // namespace orl
