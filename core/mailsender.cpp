/*
 * Sends mail over SMTP through libcurl, one message per call, and runs a whole sending on a worker
 * thread. sendSmtp checks the settings and builds an smtp or smtps URL. It feeds the MIME bytes
 * through feed, records the server's replies through watch, and sorts the outcome into Accepted,
 * Refused or Failed. MailRun::start creates a QThread that calls run, which paces the recipients,
 * sends to each, writes mail_log through a cloned connection, and emits progressed per recipient
 * and finished at the end. m_stop is the state the caller and the thread share: stop sets it, and
 * run checks it before each message.
 */
#include "mailsender.h"

#include "httptransport.h"
#include "sqldialect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QUuid>
#include <cstring>

#include <curl/curl.h>

namespace orl {

namespace {

// The read position into the MIME bytes; data points at sendSmtp's mime argument, which outlives
// the transfer.
struct Upload {
    const QByteArray *data;
    qsizetype sent = 0;
};

// libcurl's read callback: copies at most size*count bytes, starting where the last call stopped.
// With a 10-byte message and a 16-byte buffer, the first call copies 10 and the next returns 0,
// which libcurl takes as the end of the upload.
size_t feed(char *buffer, size_t size, size_t count, void *target)
{
    auto *u = static_cast<Upload *>(target);
    // Clamped to what remains, so it never reads past the end and gives 0 once everything is sent.
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), u->data->size() - u->sent);
    std::memcpy(buffer, u->data->constData() + u->sent, size_t(n));
    u->sent += n;
    return size_t(n);
}

// What the conversation showed: the server's last reply, its first refusal and the command that
// refusal answered (its verb only: what the client sends holds the login). After a refusal the
// client still says QUIT, so the refusal is kept apart from the last reply.
struct Conversation {
    QByteArray lastReply;
    // First four bytes of the last command sent, uppercased, e.g. "RCPT".
    QByteArray lastVerb;
    QByteArray refusal;
    QByteArray refusedVerb;
    // Set once any body byte has gone out, so a later refusal is laid to the body rather than to
    // the last command.
    bool bodySent = false;
};

int replyCode(const QByteArray &reply)
{
    // A line not starting with digits gives 0, so it never counts as a refusal.
    return reply.left(3).toInt();
}

// libcurl's debug callback. HEADER_IN carries server replies, HEADER_OUT client commands, DATA_OUT
// the body. It returns 0 in every case, so the transfer is never interrupted.
int watch(CURL *, curl_infotype type, char *data, size_t size, void *target)
{
    auto *c = static_cast<Conversation *>(target);
    if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        // Blank lines would otherwise overwrite the last real reply.
        if (line.isEmpty())
            return 0;
        c->lastReply = line;
        // Only the first reply of 400 or more is kept, so the answer to the closing QUIT can't
        // replace the real cause.
        if (c->refusal.isEmpty() && replyCode(line) >= 400) {
            c->refusal = line;
            // A refusal after the body, e.g. a 554 once the data ends, is marked BODY.
            c->refusedVerb = c->bodySent ? QByteArray("BODY") : c->lastVerb;
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        // Only four bytes are kept, so arguments such as the credentials after AUTH are never
        // stored.
        c->lastVerb = QByteArray(data, qsizetype(std::min<size_t>(size, 4))).toUpper();
    } else if (type == CURLINFO_DATA_OUT) {
        c->bodySent = true;
    }
    return 0;
}

// refusal: the server's reply that turned the conversation down, if any. A reply that said yes
// (the login's "235") is never given as the reason.
QString failureText(CURLcode code, const MailSettings &s, const char *errors, const QByteArray &refusal)
{
    const QString where = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    // Prefers libcurl's error buffer and falls back to the generic text for the code when the
    // buffer stayed empty.
    const QString detail = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code));
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("無法連線到郵件伺服器 %1 (%2)").arg(where, detail);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("郵件伺服器 %1 的憑證無法驗證, 未送出 (%2)").arg(where, detail);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("郵件伺服器 %1 不提供 STARTTLS 加密, 未送出").arg(where);
    case CURLE_LOGIN_DENIED:
        // Shows the server's own refusal line when one was seen.
        return QStringLiteral("郵件伺服器拒絕登入: %1").arg(refusal.isEmpty() ? detail : QString::fromUtf8(refusal));
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("郵件伺服器 %1 中斷了連線 (%2)").arg(where, detail);
    default:
        break;
    }
    return QStringLiteral("郵件伺服器 %1 連線失敗: %2")
        .arg(where, refusal.isEmpty() ? detail : QString::fromUtf8(refusal));
}

// A host with a colon is taken as an IPv6 literal and bracketed so that the port after it parses,
// e.g. "::1" becomes "[::1]:25".
QString bracketed(const QString &host)
{
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

} // namespace

SmtpResult sendSmtp(const MailSettings &s, const QString &recipient, const QByteArray &mime)
{
    SmtpResult out;
    // Settings that fail the check never reach the network; kind stays Failed and reply holds the
    // reason.
    if (const QString why = mailSettingsRefusal(s); !why.isEmpty()) {
        out.reply = why;
        return out;
    }
    initCurl();
    CURL *curl = curl_easy_init();
    if (!curl) {
        out.reply = QStringLiteral("無法建立連線");
        return out;
    }
    // Only Tls uses smtps, TLS from the first byte. StartTls and Plain both use smtp and differ by
    // USE_SSL below.
    const QByteArray url = (s.security == MailSecurity::Tls ? QByteArray("smtps://") : QByteArray("smtp://")) +
                           bracketed(s.host.trimmed()).toUtf8() + ':' + QByteArray::number(s.port);
    const QByteArray from = '<' + s.senderAddress.toUtf8() + '>';
    curl_slist *rcpt = curl_slist_append(nullptr, ('<' + recipient.toUtf8() + '>').constData());
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    char errors[CURL_ERROR_SIZE] = {};
    Upload upload{&mime};
    Conversation talk;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED instead of going on in the
    // clear when STARTTLS isn't offered.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(s.security == MailSecurity::Plain ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // 10 seconds to connect, 60 for the whole conversation.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for timeouts, which matters on the worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Bypasses any proxy taken from the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    // Without a user, no login is attempted.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Tells libcurl how many bytes feed will deliver.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, feed);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // Verbose output must be on for the debug callback to be called; watch receives it in place of
    // the default printing.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watch);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &talk);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    // A refusal answering RCPT, DATA or the body is Refused and the run goes on. For example,
    // "550" after RCPT is Refused, while "535" after AUTH falls to Failed and ends the run.
    const QByteArray &verb = talk.refusedVerb;
    if (code == CURLE_OK) {
        out.kind = SmtpResult::Kind::Accepted;
        // On success the reply is the last line the server sent.
        out.reply = QString::fromUtf8(talk.lastReply);
    } else if (verb == "RCPT" || verb == "DATA" || verb == "BODY") {
        // The server turned this recipient or this message down; the next one may go through.
        out.kind = SmtpResult::Kind::Refused;
        out.reply = QString::fromUtf8(talk.refusal);
    } else {
        out.reply = failureText(code, s, errors, talk.refusal);
    }
    return out;
}

MailRun::MailRun(QObject *parent)
    : QObject(parent)
{
}

// Stops, then joins, so the thread, whose lambda captures this, never outlives the object.
MailRun::~MailRun()
{
    stop();
    wait();
}

bool MailRun::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

// Ignored while a run is going. wait joins a finished earlier thread before reset destroys it.
// m_stop is cleared so that an old stop doesn't end the new run. The job is copied into the
// lambda.
void MailRun::start(const Job &job)
{
    if (isRunning())
        return;
    wait();
    m_stop = false;
    m_thread.reset(QThread::create([this, job] { run(job); }));
    m_thread->start();
}

void MailRun::wait()
{
    if (m_thread)
        m_thread->wait();
}

void MailRun::stop()
{
    // Only sets the flag; the message under way still finishes and is logged.
    m_stop = true;
}

// Merge fields are filled per recipient in the subject and text; the sender comes from the
// settings.
MailMessage MailRun::messageFor(const Job &job, const MailRecipient &r)
{
    MailMessage m;
    m.fromName = job.settings.senderName;
    m.fromAddress = job.settings.senderAddress;
    m.toName = r.name;
    m.toAddress = r.address;
    m.subject = mergeFields(job.subject, r, job.companyName);
    m.text = mergeFields(job.text, r, job.companyName);
    m.attachments = job.attachments;
    return m;
}

void MailRun::run(const Job &job)
{
    // A connection name unique to this run, because a QSqlDatabase connection belongs to the
    // thread that uses it.
    const QString connection = QStringLiteral("mailrun-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    bool stopped = false;
    {
        QSqlDatabase db;
        if (job.log) {
            db = QSqlDatabase::cloneDatabase(job.connectionName, connection);
            // An open failure sets error, so the loop never starts and finished reports it.
            if (!db.open())
                error = QStringLiteral("無法開啟資料庫寫入寄送紀錄: %1").arg(db.lastError().text());
        }
        // Milliseconds between message starts: 30 per minute gives 2000 ms, so message i starts no
        // earlier than i*2000 ms after the clock starts. The max guards against division by zero.
        const qint64 interval = 60000 / std::max(1, job.settings.perMinute);
        QElapsedTimer clock;
        clock.start();
        // The loop ends once error is set, by a Failed send or a failed log write. The wait below
        // sleeps at most 20 ms at a time so that a stop is noticed quickly.
        for (int i = 0; error.isEmpty() && i < job.recipients.size(); ++i) {
            // The pace counts from the start of one message to the start of the next.
            while (!m_stop && clock.elapsed() < qint64(i) * interval)
                QThread::msleep(std::min<qint64>(20, qint64(i) * interval - clock.elapsed()));
            // A stop during the wait ends the run before the next message and is reported as
            // stopped.
            if (m_stop) {
                stopped = true;
                break;
            }
            const MailRecipient &r = job.recipients.at(i);
            const QByteArray mime = buildMime(messageFor(job, r), job.stamp);
            const SmtpResult result = sendSmtp(job.settings, r.address, mime);
            QString status;
            switch (result.kind) {
            case SmtpResult::Kind::Accepted:
                status = QString::fromUtf8(kMailAccepted);
                break;
            case SmtpResult::Kind::Refused:
                status = QStringLiteral("拒收: ") + result.reply;
                break;
            // Failed sets error. The recipient is still logged and reported, then the loop ends;
            // Refused lets it go on.
            case SmtpResult::Kind::Failed:
                status = QStringLiteral("未送出: ") + result.reply;
                error = result.reply;
                break;
            }
            if (job.log) {
                try {
                    // The logged subject is the job's unmerged subject, and the time is in 24-hour
                    // form.
                    writeMailLog(db, job.comp,
                                 {r.number, r.address, job.subject,
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")),
                                  status});
                } catch (const DbError &e) {
                    // A failed log write ends the run after this recipient's progress is emitted.
                    error = QStringLiteral("寄送紀錄無法寫入: %1").arg(e.message());
                }
            }
            emit progressed(i, status, QStringLiteral("發送對象:%1 <%2>\n發送結果:%3").arg(r.name, r.address, status));
        }
        // Closed inside the block so that the QSqlDatabase object is gone before removeDatabase is
        // called.
        db.close();
    }
    // A connection was added only when logging.
    if (job.log)
        QSqlDatabase::removeDatabase(connection);
    emit finished(error, stopped);
}

} // namespace orl
