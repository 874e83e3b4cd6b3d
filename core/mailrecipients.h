#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orl {

// One member a message goes to, with what its merge fields need.
struct MailRecipient {
    QString number;  // cus_no
    QString name;    // cus_name, else the contact name, else the number
    QString address; // cus_mail as stored (trimmed)
    qint64 openAmount = 0;
    QString billLines; // one line per open fee bill
};

// Who is handed to the mail window: a member, and the fee bills to name (all of the member's open
// fee bills when empty).
struct MailHandoffEntry {
    QString number;
    QStringList bills;
};

// What each recipient's row says before sending.
enum class RecipientCheck { Ready, NoAddress, BadAddress };
RecipientCheck checkRecipient(const MailRecipient &r);
QString checkText(RecipientCheck check); // "待發送", "無電子郵件", "地址格式錯誤"

// The members of the entries in the order given (members of another company or unknown numbers
// are left out), with their open fee bills: the listed bills that are still open, or every open
// fee bill of the member. Throws DbError.
QList<MailRecipient> loadRecipients(const QSqlDatabase &db, const QString &comp,
                                    const QList<MailHandoffEntry> &entries);

// The merge fields a subject or body may hold.
QStringList mergeFieldNames(); // "[姓名]", "[會員編號]", "[未繳金額]", "[帳單明細]", "[公司名稱]"
QString mergeFields(const QString &text, const MailRecipient &r, const QString &companyName);

// What mail_log says of a message.
inline constexpr const char *kMailAccepted = "成功";

// The members of the numbers who were already sent this subject successfully. Throws DbError.
QSet<QString> alreadySent(const QSqlDatabase &db, const QString &comp, const QString &subject,
                          const QStringList &numbers);

struct MailLogRow {
    QString number;
    QString address;
    QString subject;
    QString time; // "yyyy/MM/dd hh:mm:ss"
    QString result;
};
void writeMailLog(const QSqlDatabase &db, const QString &comp, const MailLogRow &row);

} // namespace orl
