#pragma once

#include <QSqlDatabase>
#include <QString>

namespace orl {

// How the connection to the mail server is protected. Plain is allowed only to this machine.
enum class MailSecurity { StartTls, Tls, Plain };

// A company's mail server and sender, kept in mail_set.
struct MailSettings {
    QString host;
    int port = 587;
    MailSecurity security = MailSecurity::StartTls;
    QString user;
    QString password;
    QString senderName;
    QString senderAddress;
    int perMinute = 30; // the sending pace

    static constexpr int kMaxPerMinute = 600;
};

QString securityText(MailSecurity security); // "STARTTLS", "TLS", "不加密"
MailSecurity securityOf(const QString &text);

// Why the settings can't be used to send, or empty: a host, a port, a sender address in the form of
// an address, a pace between 1 and kMaxPerMinute, and no plain connection beyond this machine.
QString mailSettingsRefusal(const MailSettings &settings);

// The company's settings; defaults when it has none.
MailSettings loadMailSettings(const QSqlDatabase &db, const QString &comp);
// Whether the company has a password stored (the window shows only that).
bool hasStoredMailPassword(const QSqlDatabase &db, const QString &comp);
// Writes the company's settings; with keepPassword the stored password stays as it is. A
// UserError refuses settings mailSettingsRefusal finds fault with. Throws DbError.
void saveMailSettings(const QSqlDatabase &db, const QString &comp, const MailSettings &settings, bool keepPassword);

} // namespace orl
