#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

namespace orl::courses {

inline constexpr const char *kCourseType = "課程";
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

// The delete and save checks. Each reads the database as it stands (call them again inside the
// transaction that writes) and gives the refusal, or an empty text.
// Saving a course: an empty code; for a new course, a code the company already uses for any class.
QString courseSaveRefusal(const QSqlDatabase &db, const QString &comp, const QString &code, bool isNew);
// Deleting a course: enrolled members or material issued to it.
QString courseDeleteRefusal(const QSqlDatabase &db, const QString &comp, const QString &code);
// Deleting or changing an enrolment row of an enrolment document (its ser_no set).
QString enrolmentRowRefusal(const QString &serNo);
// Deleting a charge.
QString chargeDeleteRefusal(const QVariant &received);
// A member leaving a class: charges for it, or the enrolment belongs to a document.
QString leaveClassRefusal(const QSqlDatabase &db, const QString &comp, const QString &member, const QString &code);
// A product number typed into a material line must name a product.
QString productRefusal(const QSqlDatabase &db, const QString &itemNo);
// A member number typed into an enrolment row must name a member of the company.
QString memberRefusal(const QSqlDatabase &db, const QString &comp, const QString &member);

} // namespace orl::courses
