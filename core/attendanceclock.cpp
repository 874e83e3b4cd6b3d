/*
 * Turns a card scan or a typed number into a member's attendance row for the day. ScanBurst groups
 * keystrokes by their timestamps so a reader's burst can be told from typing; normaliseScan cleans
 * the text, and findMember resolves it to a member. clockMember then writes the check-in or
 * check-out through writeClocking in one transaction and returns the row as read back, which
 * clockMessage turns into the text shown. mergeClockDuplicates collapses older duplicate rows of
 * one member and day into one.
 */
#include "attendanceclock.h"

#include "sqldialect.h"
#include "transaction.h"
#include "usererror.h"

#include <QSqlQuery>
#include <array>
#include <vector>

namespace orl::attendance {

namespace {

Stored readBack(const QSqlDatabase &db, const QString &company, const QString &member, const QString &date)
{
    QSqlQuery q = exec(db,
                       QStringLiteral("select clock_dat2, clock_stime2, clock_etime2, class_no from clock "
                                      "where comp = ? and clock_emp = ? and clock_dat2 = ?"),
                       {company, member, date});
    // A missing row yields empty strings throughout.
    Stored s;
    if (q.next()) {
        s.date = q.value(0).toString();
        s.arrival = q.value(1).toString();
        s.leaving = q.value(2).toString();
        s.course = q.value(3).toString();
    }
    return s;
}

Stored writeClocking(const QSqlDatabase &db, const QString &company, const QString &member, const QString &course,
                     const Reading &at, Direction direction)
{
    TransactionGuard guard(db, true);
    // The member may have been deleted since the number was chosen.
    if (scalar(db, QStringLiteral("select count(*) from custom where comp = ? and cus_no = ?"), {company, member})
            .toInt() == 0)
        throw UserError(QStringLiteral("編號錯誤！"));
    // The row is found by company, member and date. An update that touches no row means the day
    // has none yet, so one is inserted.
    const QVariantList key{company, member, at.date};
    QSqlQuery changed =
        direction == Direction::In
            ? exec(db,
                   QStringLiteral("update clock set class_no = ?, clock_stime2 = ? "
                                  "where comp = ? and clock_emp = ? and clock_dat2 = ?"),
                   QVariantList{course, at.time} + key)
            // A check-out keeps the course of the arrival; it names one only where the row has none.
            : exec(db,
                   QStringLiteral("update clock set clock_etime2 = ?, class_no = case when class_no is null or "
                                  "class_no = ? then ? else class_no end where comp = ? and clock_emp = ? and "
                                  "clock_dat2 = ?"),
                   QVariantList{at.time, QString(QLatin1String("")), course} + key);
    const bool added = changed.numRowsAffected() == 0;
    // The new row carries the time only in the column of this direction; the other column starts
    // as an empty string.
    if (added)
        exec(db,
             QStringLiteral("insert into clock (comp, clock_emp, clock_dat2, clock_sn, class_no, clock_stime2, "
                            "clock_etime2) values (?, ?, ?, ?, ?, ?, ?)"),
             {company, member, at.date, at.day, course, direction == Direction::In ? at.time : QVariant(QString()),
              direction == Direction::Out ? at.time : QVariant(QString())});
    // Read back inside the transaction, so the result shows what the write kept, such as the
    // arrival's course on a check-out, before commit.
    Stored stored = readBack(db, company, member, at.date);
    stored.added = added;
    guard.commit();
    return stored;
}

} // namespace

Reading readingOf(const QDateTime &now)
{
    // day is the day of the month, e.g. 7 for the seventh, and is stored as clock_sn.
    return {now.toString(QStringLiteral("yyyy/MM/dd")), now.toString(QStringLiteral("hh:mm")), now.date().day()};
}

// With a gap of 40 and the last key at 1000 ms, a key at 1030 joins the burst and one at 1050 does
// not; an empty burst accepts any key.
bool ScanBurst::continues(qint64 at) const
{
    // A clock that went backwards (the server's counter wrapping) starts afresh.
    return m_count == 0 || (at >= m_last && at - m_last <= m_gap);
}

void ScanBurst::hold(const QString &text, qint64 at)
{
    m_text += text;
    ++m_count;
    m_last = at;
}

QString ScanBurst::take()
{
    // m_last is left as it is; with the count back at zero, the next key starts a burst whatever
    // its time.
    const QString text = m_text;
    m_text.clear();
    m_count = 0;
    return text;
}

QString normaliseScan(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        // Full-width forms U+FF01 to U+FF5E map to ASCII by subtracting 0xFEE0, e.g. a full-width
        // 1 (U+FF11) becomes '1' (U+0031).
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        out += c;
    }
    return out;
}

bool findMember(const QSqlDatabase &db, const QString &company, const QString &text, Member *found)
{
    // An empty text matches nothing and is not looked up; on false, *found is left unchanged.
    if (text.isEmpty())
        return false;
    // A member number takes precedence over a card number that happens to equal it.
    QSqlQuery byNumber =
        exec(db, QStringLiteral("select cus_no, cus_name from custom where comp = ? and cus_no = ?"), {company, text});
    if (byNumber.next()) {
        *found = {byNumber.value(0).toString(), byNumber.value(1).toString()};
        return true;
    }
    // Two members with one card number: the card names nobody.
    QSqlQuery byCard = exec(
        db, QStringLiteral("select cus_no, cus_name from custom where comp = ? and cus_cardno = ? order by cus_no"),
        {company, text});
    if (!byCard.next())
        return false;
    const Member first{byCard.value(0).toString(), byCard.value(1).toString()};
    if (byCard.next())
        return false;
    *found = first;
    return true;
}

Stored clockMember(const QSqlDatabase &db, const QString &company, const QString &member, const QString &course,
                   const Reading &at, Direction direction)
{
    // Only a unique-key violation is retried, and only once: the second attempt's update finds the
    // other workstation's row. Any other error, or a second failure, goes to the caller.
    try {
        return writeClocking(db, company, member, course, at, direction);
    } catch (const DbError &e) {
        // Another workstation added the day's row between the update and the insert: update it.
        if (!e.isUniqueViolation())
            throw;
    }
    return writeClocking(db, company, member, course, at, direction);
}

QString clockMessage(const QString &name, Direction direction, const Stored &stored)
{
    const bool in = direction == Direction::In;
    return QStringLiteral("%1  %2%3   %4")
        .arg(name, in ? QStringLiteral("報到時間：") : QStringLiteral("離開時間："), stored.date,
             in ? stored.arrival : stored.leaving);
}

void mergeClockDuplicates(const QSqlDatabase &db)
{
    // Only rows that share company, member and date with another row are read; rid descending puts
    // the highest rid of each set first.
    QSqlQuery q = exec(db, QStringLiteral("select rid, comp, clock_emp, clock_dat2, class_no, clock_stime2, "
                                          "clock_etime2 from clock c where exists (select 1 from clock d where "
                                          "d.comp = c.comp and d.clock_emp = c.clock_emp and d.clock_dat2 = "
                                          "c.clock_dat2 and d.rid <> c.rid) order by comp, clock_emp, clock_dat2, "
                                          "rid desc"));
    struct Row {
        QVariant rid;
        QString key;
        std::array<QString, 3> values;
    };
    std::vector<Row> rows;
    while (q.next())
        rows.push_back({q.value(0),
                        q.value(1).toString() + QChar(0) + q.value(2).toString() + QChar(0) + q.value(3).toString(),
                        {q.value(4).toString(), q.value(5).toString(), q.value(6).toString()}});
    // Indexed like Row::values, so merged[c] is written to columns[c].
    const char *const columns[] = {"class_no", "clock_stime2", "clock_etime2"};
    for (size_t first = 0; first < rows.size();) {
        size_t end = first + 1;
        while (end < rows.size() && rows[end].key == rows[first].key)
            ++end;
        // rows[first] is the last written; the others fill what it lacks, the latest first.
        std::array<QString, 3> merged = rows[first].values;
        for (size_t r = first + 1; r < end; ++r) {
            for (size_t c = 0; c < merged.size(); ++c)
                if (merged[c].trimmed().isEmpty())
                    merged[c] = rows[r].values[c];
            exec(db, QStringLiteral("delete from clock where rid = ?"), {rows[r].rid});
        }
        // Example: rid 9 has no course, arrival 08:00 and no leaving; rid 5 has course A, 07:50
        // and 17:00. rid 5 is deleted, and rid 9 gets course A and leaving 17:00 while keeping
        // 08:00. Only changed columns are updated.
        for (size_t c = 0; c < merged.size(); ++c)
            if (merged[c] != rows[first].values[c])
                exec(db, QStringLiteral("update clock set %1 = ? where rid = ?").arg(QLatin1String(columns[c])),
                     {merged[c], rows[first].rid});
        first = end;
    }
}

} // namespace orl::attendance
