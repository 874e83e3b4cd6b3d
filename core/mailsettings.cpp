/*
 * Converts the security choice to and from its stored text, checks settings before they are used
 * or saved, and reads and writes a company's row in mail_set. saveMailSettings refuses faulty
 * settings with mailSettingsRefusal. Under one transaction guard it then adds the row if it is
 * missing, updates it, and leaves the password untouched when asked.
 */
#include "mailsettings.h"

#include "httptransport.h"
#include "mailmessage.h"
#include "sqldialect.h"
#include "transaction.h"
#include "usererror.h"

namespace orl {

QString securityText(MailSecurity security)
{
    switch (security) {
    case MailSecurity::StartTls:
        return QStringLiteral("STARTTLS");
    case MailSecurity::Tls:
        return QStringLiteral("TLS");
    case MailSecurity::Plain:
        break;
    }
    return QStringLiteral("不加密");
}

// Any other text, including an empty or unknown value, gives StartTls, so an unreadable stored
// value falls back to the encrypted choice.
MailSecurity securityOf(const QString &text)
{
    if (text == QLatin1String("TLS"))
        return MailSecurity::Tls;
    if (text == QStringLiteral("不加密"))
        return MailSecurity::Plain;
    return MailSecurity::StartTls;
}

QString mailSettingsRefusal(const MailSettings &s)
{
    // Checked in order; the first fault found is the one returned.
    if (s.host.trimmed().isEmpty())
        return QStringLiteral("請輸入郵件伺服器");
    if (s.port < 1 || s.port > 65535)
        return QStringLiteral("連接埠須在 1 到 65535 之間");
    if (!isMailAddress(s.senderAddress))
        return QStringLiteral("寄件人地址「%1」不是正確的電子郵件地址").arg(s.senderAddress);
    if (s.perMinute < 1 || s.perMinute > MailSettings::kMaxPerMinute)
        return QStringLiteral("每分鐘發送封數須在 1 到 %1 之間").arg(MailSettings::kMaxPerMinute);
    // The host is trimmed the same way sendSmtp trims it to build its URL.
    if (s.security == MailSecurity::Plain && !isLoopbackHost(s.host.trimmed()))
        return QStringLiteral("不加密的連線只可用於本機的郵件伺服器, 請選擇 STARTTLS 或 TLS");
    // The limit applies to each field's untrimmed length.
    for (const QString *text : {&s.host, &s.user, &s.password, &s.senderName, &s.senderAddress})
        if (text->size() > 255)
            return QStringLiteral("郵件設定的每一欄最多 255 個字");
    return QString();
}

MailSettings loadMailSettings(const QSqlDatabase &db, const QString &comp)
{
    MailSettings s;
    QSqlQuery q = exec(db,
                       QStringLiteral("select mail_host, mail_port, mail_security, mail_user, mail_pass, mail_name,"
                                      " mail_from, mail_pace from mail_set where comp = ?"),
                       {comp});
    // No row means the struct's defaults: port 587, StartTls, 30 per minute.
    if (!q.next())
        return s;
    s.host = q.value(0).toString();
    s.port = q.value(1).toInt();
    s.security = securityOf(q.value(2).toString());
    s.user = q.value(3).toString();
    s.password = q.value(4).toString();
    s.senderName = q.value(5).toString();
    s.senderAddress = q.value(6).toString();
    s.perMinute = q.value(7).toInt();
    return s;
}

bool hasStoredMailPassword(const QSqlDatabase &db, const QString &comp)
{
    // A missing row or NULL password reads as empty, giving false.
    return !scalar(db, QStringLiteral("select mail_pass from mail_set where comp = ?"), {comp}).toString().isEmpty();
}

void saveMailSettings(const QSqlDatabase &db, const QString &comp, const MailSettings &s, bool keepPassword)
{
    if (const QString why = mailSettingsRefusal(s); !why.isEmpty())
        throw UserError(why);
    TransactionGuard guard(db, true);
    const bool exists = scalar(db, QStringLiteral("select count(*) from mail_set where comp = ?"), {comp}).toInt() > 0;
    // A new row starts with an empty password, so with keepPassword a first save leaves no
    // password.
    if (!exists)
        exec(db, QStringLiteral("insert into mail_set (comp, mail_pass) values (?, ?)"), {comp, QString()});
    exec(db,
         QStringLiteral("update mail_set set mail_host = ?, mail_port = ?, mail_security = ?, mail_user = ?,"
                        " mail_name = ?, mail_from = ?, mail_pace = ? where comp = ?"),
         {s.host.trimmed(), s.port, securityText(s.security), s.user.trimmed(), s.senderName.trimmed(),
          s.senderAddress.trimmed(), s.perMinute, comp});
    if (!keepPassword)
        exec(db, QStringLiteral("update mail_set set mail_pass = ? where comp = ?"), {s.password, comp});
    guard.commit();
}

} // namespace orl
