#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

namespace orl {
class Dataset;
}

namespace orl::courses {

inline constexpr const char *kCourseType = "課程";
inline constexpr const char *kActivityType = "活動";
inline constexpr const char *kMaterialType = "班級使用";
inline constexpr const char *kMainStore = "總倉";

// One lesson of a course: its number, date and weekday character.
struct LessonDate {
    int number = 0;
    QString date; // yyyy/mm/dd
    QString day;  // 一 … 日
};

// The weekday character of a date: "一" for Monday … "日" for Sunday.
QString weekdayCharacter(const QDate &date);

// The lessons of a course from its start date, its number of lessons ("堂數", text) and its seven
// weekly flags (Monday first, "Y" ticked). Scans W × 7 + 8 days from the start date, W the lessons
// divided by the ticked weekdays, halves away from zero. existing: lesson dates the course already
// has. Throws UserError for a repeat, a start that isn't a date, a count that isn't a whole number of
// at least 1, and no ticked weekday.
std::vector<LessonDate> lessonDates(const QString &startDate, const QString &lessons, const QStringList &weekdays,
                                    int existing = 0);

// The number of a material line, "01" … "09", "10", …
QString materialLineNumber(int number);
// A material line's stock change for its quantity.
inline int stockChange(int quantity)
{
    return -quantity;
}

// A period of a class (a class_ar row) as charges are made from it.
struct Period {
    QString date;
    QString day;
    QString number;
    std::array<QString, 9> items;
    std::array<double, 9> amounts{};
};

// What a charge holds beyond the member and class: the period's values and its totals.
struct Charge {
    Period period;
    double total = 0;
    double outstanding = 0;
};

// The charges to add for the periods of a class: one per period whose class_day is not among the
// days already charged, nor repeated within the periods themselves.
std::vector<Charge> chargesToGenerate(const std::vector<Period> &periods, const QStringList &chargedDays);

// A received amount as stored: empty counts as 0.
double receivedAmount(const QVariant &received);
// A charge can be changed or deleted only while nothing was received for it.
inline bool chargeIsOpen(const QVariant &received)
{
    return receivedAmount(received) == 0;
}
struct ChargeTotals {
    double total = 0;       // class_acct
    double outstanding = 0; // class_ar
};
ChargeTotals chargeTotals(const std::array<double, 9> &amounts, const QVariant &received);

// A course or activity code a window needs before it can go on: empty is refused.
QString codeRefusal(const QString &code);

// Attendance rate in percent: clock rows ÷ lesson dates × 100, halves away from zero; 0 without
// lesson dates. Clock rows off the lesson dates count too, so a rate can pass 100.
int attendanceRate(int clockRows, int lessonDates);

// One clock row of a course as the attendance report reads it.
struct ClockRow {
    QString member;  // clock_emp
    QString date;    // clock_dat2
    QString arrival; // clock_stime2
};

// A lesson's arrival time: that of the member's first clock row dated on the lesson, or empty.
QString arrivalTime(const QString &lessonDate, const std::vector<ClockRow> &memberRows);

struct MemberAttendance {
    int rate = 0;
    QStringList arrivals; // one per lesson date, in the lessons' order; empty where not clocked
};

// Every member's attendance from the course's lesson dates (in order) and its clock rows.
class CourseAttendance
{
public:
    CourseAttendance(QStringList lessonDates, const std::vector<ClockRow> &clock);
    const QStringList &lessonDates() const { return m_lessons; }
    // A member who never clocked gets 0 and empty times.
    MemberAttendance of(const QString &member) const;

private:
    QStringList m_lessons;
    QHash<QString, std::vector<ClockRow>> m_rows; // by member
};

// All clock rows of a course (one a member and day; read by the index on comp and class_no).
std::vector<ClockRow> readClockRows(const QSqlDatabase &db, const QString &comp, const QString &code);
// Reads a course's lesson dates once and all its clock rows once.
CourseAttendance readAttendance(const QSqlDatabase &db, const QString &comp, const QString &code);

// What a participant added to an activity starts with.
struct ParticipantDefaults {
    QString date;    // class_date: the day it was added
    int persons = 1; // class_num
    int fee = 0;     // class_acct: the activity's fee, whole
    QString area;    // class_area: the assembly-point box
    QString type;    // class_type: always the activity's type, never the way of taking part
};
ParticipantDefaults newParticipant(const QString &today, const QVariant &activityFee, const QString &assemblyPoint);

// "寫入": the assembly-point box goes into the current participant (an empty box clears it).
// False when there is no participant.
bool writeAssemblyPoint(Dataset &participants, const QString &box);

// Older databases kept an activity participant's way of taking part in class_type, which hid the row
// from the participant list; it moves to class_way and class_type becomes the activity's again.
void moveWaysOfTakingPart(const QSqlDatabase &db);

// The delete and save checks. Each reads the database as it stands (call them again inside the
// transaction that writes) and gives the refusal, or an empty text.
// Saving a course: an empty code; for a new course, a code the company already uses for any class.
QString courseSaveRefusal(const QSqlDatabase &db, const QString &comp, const QString &code, bool isNew);
// Deleting a course: enrolled members or material issued to it.
QString courseDeleteRefusal(const QSqlDatabase &db, const QString &comp, const QString &code);
// Deleting an activity: participants.
QString activityDeleteRefusal(const QSqlDatabase &db, const QString &comp, const QString &code);
// Deleting or changing an enrolment row of an enrolment document (its ser_no set).
QString enrolmentRowRefusal(const QString &serNo);
// Deleting a charge.
QString chargeDeleteRefusal(const QVariant &received);
// A member leaving a class: charges for it, or the enrolment belongs to a document.
QString leaveClassRefusal(const QSqlDatabase &db, const QString &comp, const QString &member, const QString &code);
// Removing stored lines of an enrolment document (these rids; none: all of them, the document goes):
// refused while a line's member has charges (student_ar) for its course.
QString enrolmentRemovalRefusal(const QSqlDatabase &db, const QString &comp, const QString &serNo,
                                const QVariantList &lineRids);
// The fee of an enrolment line as typed: a whole number, halves away from zero; empty stays empty.
// Throws UserError for text that is not a number.
QVariant enrolmentFee(const QVariant &typed);
// A product number typed into a material line must name a product.
QString productRefusal(const QSqlDatabase &db, const QString &itemNo);
// A member number typed into an enrolment row must name a member of the company.
QString memberRefusal(const QSqlDatabase &db, const QString &comp, const QString &member);

} // namespace orl::courses
