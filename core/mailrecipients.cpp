/*
 * Loads the members a mail goes to, along with the open fee bills to list for each, fills the
 * merge fields of a text for one member, and reads and writes the mail log. Every lookup by member
 * number goes through forChunks. It binds the numbers a thousand at a time after the leading
 * values and passes each result row to a callback. loadRecipients joins three sources: the member
 * table, the open fee bills, and the bill numbers that each handoff entry names.
 */
#include "mailrecipients.h"

#include "mailmessage.h"
#include "sqldialect.h"

#include <QHash>
#include <functional>

namespace orl {

namespace {

// Numbers a statement binds at most: fewer round trips, and under SQL Server's 2,100 bound values.
constexpr int kChunk = 1000;

QString placeholders(qsizetype count)
{
    QString out;
    // The result is "?" followed by ", ?" for each further number: a count of 3 gives "?, ?, ?".
    out.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

// Runs the statement for the numbers in chunks; sql holds "%1" where the placeholders go, after
// the leading values.
void forChunks(const QSqlDatabase &db, const QString &sql, const QVariantList &leading, const QStringList &numbers,
               const std::function<void(QSqlQuery &)> &row)
{
    // 2,500 numbers run three statements of 1000, 1000 and 500; an empty list runs no statement
    // and never calls row.
    for (qsizetype i = 0; i < numbers.size(); i += kChunk) {
        const QStringList part = numbers.mid(i, kChunk);
        QVariantList values = leading;
        for (const QString &n : part)
            values << n;
        QSqlQuery q = exec(db, sql.arg(placeholders(part.size())), values);
        while (q.next())
            row(q);
    }
}

// One open fee bill of a member, as it is listed in the mail.
struct OpenBill {
    QString number;
    QString date;
    qint64 open = 0;
};

} // namespace

RecipientCheck checkRecipient(const MailRecipient &r)
{
    // A missing address is told apart from a malformed one before the format is checked.
    if (r.address.isEmpty())
        return RecipientCheck::NoAddress;
    return isMailAddress(r.address) ? RecipientCheck::Ready : RecipientCheck::BadAddress;
}

QString checkText(RecipientCheck check)
{
    switch (check) {
    case RecipientCheck::Ready:
        return QStringLiteral("待發送");
    case RecipientCheck::NoAddress:
        return QStringLiteral("無電子郵件");
    case RecipientCheck::BadAddress:
        break;
    }
    // BadAddress, and any value outside the enum, gets this text.
    return QStringLiteral("地址格式錯誤");
}

QList<MailRecipient> loadRecipients(const QSqlDatabase &db, const QString &comp, const QList<MailHandoffEntry> &entries)
{
    QStringList numbers;
    QSet<QString> seen;
    // Each number is kept once, in the order it first appears.
    for (const MailHandoffEntry &e : entries)
        if (!seen.contains(e.number)) {
            seen.insert(e.number);
            numbers << e.number;
        }
    QHash<QString, MailRecipient> members;
    forChunks(
        db, QStringLiteral("select cus_no, cus_name, cus_att, cus_mail from custom where comp = ? and cus_no in (%1)"),
        {comp}, numbers, [&](QSqlQuery &q) {
            MailRecipient r;
            r.number = q.value(0).toString().trimmed();
            r.name = q.value(1).toString().trimmed();
            // The name falls back to the cus_att column, and then to the member number.
            if (r.name.isEmpty())
                r.name = q.value(2).toString().trimmed();
            if (r.name.isEmpty())
                r.name = r.number;
            r.address = q.value(3).toString().trimmed();
            members.insert(r.number, r);
        });
    QHash<QString, QList<OpenBill>> bills;
    forChunks(db,
              QStringLiteral("select stock_ip, stock_no, stock_date, stock_ar from stock_m where comp = ? and"
                             " stock_type = ? and stock_ar <> 0 and stock_ip in (%1) order by stock_date, stock_no"),
              {comp, QStringLiteral("會費")}, numbers, [&](QSqlQuery &q) {
                  // Only fee bills (會費) with a nonzero open amount are read, ordered by date and
                  // then number, so each member's list keeps that order.
                  bills[q.value(0).toString().trimmed()].append(
                      {q.value(1).toString().trimmed(), q.value(2).toString(), q.value(3).toLongLong()});
              });
    QHash<QString, QSet<QString>> named;
    for (const MailHandoffEntry &e : entries)
        for (const QString &b : e.bills)
            named[e.number].insert(b);
    QList<MailRecipient> out;
    out.reserve(numbers.size());
    for (const QString &n : numbers) {
        auto m = members.constFind(n);
        // An entry whose number has no member row is left out of the result.
        if (m == members.constEnd())
            continue;
        MailRecipient r = *m;
        const QSet<QString> only = named.value(n);
        QStringList lines;
        for (const OpenBill &b : bills.value(n)) {
            // An empty set means no entry named bills for this member, so every open bill of the
            // member is listed.
            if (!only.isEmpty() && !only.contains(b.number))
                continue;
            r.openAmount += b.open;
            lines << QStringLiteral("%1  %2  未繳 %3 元").arg(b.number, b.date).arg(b.open);
        }
        r.billLines = lines.join(QLatin1Char('\n'));
        out << r;
    }
    return out;
}

QStringList mergeFieldNames()
{
    return {QStringLiteral("[姓名]"), QStringLiteral("[會員編號]"), QStringLiteral("[未繳金額]"),
            QStringLiteral("[帳單明細]"), QStringLiteral("[公司名稱]")};
}

QString mergeFields(const QString &text, const MailRecipient &r, const QString &companyName)
{
    // One pass over the text, so that a value holding a field name is not replaced again.
    static const QStringList names = mergeFieldNames();
    // The values are in the order of mergeFieldNames, so values[f] belongs to names[f].
    const QString values[] = {r.name, r.number, QString::number(r.openAmount), r.billLines, companyName};
    QString out;
    out.reserve(text.size() + 64);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        out += QStringView(text).mid(i, open - i);
        bool matched = false;
        for (qsizetype f = 0; f < names.size(); ++f) {
            if (QStringView(text).mid(open).startsWith(names[f])) {
                out += values[f];
                i = open + names[f].size();
                matched = true;
                break;
            }
        }
        // A '[' that starts no field name is copied, and the scan moves past it: "[x]" stays as it
        // is.
        if (!matched) {
            out += QLatin1Char('[');
            i = open + 1;
        }
    }
    // This also copies the whole text when it holds no '['.
    out += QStringView(text).mid(i);
    return out;
}

QSet<QString> alreadySent(const QSqlDatabase &db, const QString &comp, const QString &subject,
                          const QStringList &numbers)
{
    QSet<QString> out;
    // A member counts as sent once any log row of the company has the same subject and the
    // kMailAccepted result.
    forChunks(db,
              QStringLiteral("select distinct cus_no from mail_log where comp = ? and mail_subject = ? and"
                             " mail_result = ? and cus_no in (%1)"),
              {comp, subject, QString::fromUtf8(kMailAccepted)}, numbers,
              [&](QSqlQuery &q) { out.insert(q.value(0).toString().trimmed()); });
    return out;
}

void writeMailLog(const QSqlDatabase &db, const QString &comp, const MailLogRow &row)
{
    // The address, subject and result are cut to 255 characters; the number and time are written
    // as given.
    exec(db,
         QStringLiteral("insert into mail_log (comp, cus_no, mail_addr, mail_subject, mail_time, mail_result)"
                        " values (?, ?, ?, ?, ?, ?)"),
         {comp, row.number, row.address.left(255), row.subject.left(255), row.time, row.result.left(255)});
}

} // namespace orl
