#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace orl {

class Dataset;

// A query of to-do entries with its values bound.
struct ScheduleQuery {
    QString sql;
    QVariantList values;
};

// The company's entries of one day, by time.
ScheduleQuery scheduleDayQuery(const QString &company, const QDate &day);
// The company's entries between the two period boxes (either may be blank), by date and time.
// Throws UserError when a box is neither blank nor a real date "yyyy/mm/dd".
ScheduleQuery schedulePeriodQuery(const QString &company, const QString &fromBox, const QString &toBox);
// The company's entries from today to today + days inclusive, by date and time.
ScheduleQuery scheduleNextDaysQuery(const QString &company, const QDate &today, int days);

// A period box's date: empty when the box is blank (no digit typed); UserError when it holds
// anything but a real date.
QString periodBoxDate(const QString &box, const QString &caption);

// The first visible row, new or changed and not yet saved, whose sch_title is blank, leaving out
// the storage row skipStorageRow; -1 when every such row has a title.
int untitledEntry(const Dataset &entries, int skipStorageRow = -1);
inline const QString kUntitledMessage = QStringLiteral("標題不可以為空!");

// The calendar-import file of the listed entries, in list order: a header and one line per
// entry, lines ending in CRLF. A field holding a comma, a double quote or a line break is
// quoted (quotes doubled); the others are written as stored.
QString googleCsv(const Dataset &entries);
// Writes the text as UTF-8 without a byte-order mark, whole or not at all; UserError on failure.
void writeTextFile(const QString &path, const QString &text);

} // namespace orl
