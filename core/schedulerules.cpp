/*
 * Builds the to-do queries, checks the period boxes, finds unsaved untitled entries and exports
 * entries for calendar import. Every query starts from kSelect, so its first bound value is the
 * company, and each added placeholder is followed by its value in the same order. Dates are bound
 * as the text Session::dateText gives, so the equality and range tests compare that text.
 */
#include "schedulerules.h"

#include "dataset.h"
#include "privatefiles.h"
#include "session.h"
#include "usererror.h"

#include <QSaveFile>

namespace orl {

namespace {

const QString kSelect = QStringLiteral("select * from schedule where comp = ?");
// rid breaks ties, so entries of equal date and time keep one order.
const QString kByDateAndTime = QStringLiteral(" order by sch_date, sch_time, rid");

QString csvField(const QString &value)
{
    // For example, 5,6 is written as "5,6" and He said "hi" as "He said ""hi""".
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

ScheduleQuery scheduleDayQuery(const QString &company, const QDate &day)
{
    return {kSelect + QStringLiteral(" and sch_date = ? order by sch_time, rid"), {company, Session::dateText(day)}};
}

QString periodBoxDate(const QString &box, const QString &caption)
{
    bool typed = false;
    // A box of only spaces and separators counts as blank, not as a wrong date.
    for (const QChar c : box)
        typed = typed || c.isDigit();
    if (!typed)
        return {};
    const QString text = box.trimmed();
    const QDate date = QDate::fromString(text, QLatin1String(Session::kDateFormat));
    // The round trip also refuses text that parses but is not written exactly as dateText would
    // write that date.
    if (!date.isValid() || Session::dateText(date) != text)
        throw UserError(QStringLiteral("%1「%2」不是正確的日期!").arg(caption, box));
    return text;
}

ScheduleQuery schedulePeriodQuery(const QString &company, const QString &fromBox, const QString &toBox)
{
    const QString from = periodBoxDate(fromBox, QStringLiteral("期間起"));
    const QString to = periodBoxDate(toBox, QStringLiteral("期間迄"));
    ScheduleQuery q{kSelect, {company}};
    // The upper bound is appended before the lower, each with its value. With both boxes blank,
    // every entry of the company is listed.
    if (!to.isEmpty()) {
        q.sql += QStringLiteral(" and sch_date <= ?");
        q.values << to;
    }
    if (!from.isEmpty()) {
        q.sql += QStringLiteral(" and sch_date >= ?");
        q.values << from;
    }
    q.sql += kByDateAndTime;
    return q;
}

ScheduleQuery scheduleNextDaysQuery(const QString &company, const QDate &today, int days)
{
    // The values follow the placeholders, upper bound first. With days 7 the range covers eight
    // days, today included.
    return {kSelect + QStringLiteral(" and sch_date <= ? and sch_date >= ?") + kByDateAndTime,
            {company, Session::dateText(today.addDays(days)), Session::dateText(today)}};
}

int untitledEntry(const Dataset &entries, int skipStorageRow)
{
    const int title = entries.fieldIndex(QStringLiteral("sch_title"));
    for (int r = 0; title >= 0 && r < entries.recordCount(); ++r) {
        const int storage = entries.storageRowAt(r);
        if (storage == skipStorageRow)
            continue;
        // The row being edited is checked whatever its row status; other rows only when inserted
        // or modified.
        const bool current = r == entries.recNo() && entries.isEditing();
        const auto status = entries.rowStatus(storage);
        if (!current && status != Dataset::RowStatus::Inserted && status != Dataset::RowStatus::Modified)
            continue;
        // A title of only spaces counts as blank.
        if (entries.valueAt(r, title).toString().trimmed().isEmpty())
            return r;
    }
    return -1;
}

QString googleCsv(const Dataset &entries)
{
    // Eight slots, one per header column: start and end both take sch_date and sch_time. Null
    // slots, like fields the dataset lacks, get index -1 and stay empty.
    static const char *const kFields[] = {"sch_title", "sch_date", "sch_time", "sch_date",
                                          "sch_time",  nullptr,    "sch_memo", nullptr};
    QString out =
        QStringLiteral("Subject,Start Date,Start Time,End Date,End Time,All Day Event,Description,Location\r\n");
    std::vector<int> fields;
    for (const char *f : kFields)
        fields.push_back(f ? entries.fieldIndex(QLatin1String(f)) : -1);
    for (int r = 0; r < entries.recordCount(); ++r) {
        for (const int f : fields) {
            if (f >= 0)
                out += csvField(entries.valueAt(r, f).toString());
            out += QLatin1Char(',');
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

void writeTextFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The members' names and notes are the operator's alone.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw UserError(QStringLiteral("無法寫入檔案 %1: %2").arg(path, file.errorString()));
}

} // namespace orl
