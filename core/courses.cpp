/*
 * Course, activity and enrolment rules over the class tables: making lesson dates and charges from
 * a course's settings, adding up charges, working out attendance from clock rows, and the checks a
 * window runs before it saves or deletes. The pure helpers (lessonDates, chargesToGenerate,
 * chargeTotals, attendanceRate) work on plain values. The database-backed ones run parameterised
 * queries through exec and scalar for the given company. Refusal functions return an empty text to
 * allow and a message to refuse, while lessonDates and enrolmentFee throw UserError instead.
 * readAttendance reads lesson dates and clock rows once, and CourseAttendance then answers each
 * member from memory.
 */
#include "courses.h"

#include "dataset.h"
#include "session.h"
#include "sqldialect.h"
#include "usererror.h"

#include <QDate>
#include <QSet>
#include <cmath>

namespace orl::courses {

// QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, so the array index is one less:
// Sunday, 7, picks index 6.
QString weekdayCharacter(const QDate &date)
{
    static const QString days[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                   QStringLiteral("日")};
    return days[date.dayOfWeek() - 1];
}

std::vector<LessonDate> lessonDates(const QString &startDate, const QString &lessons, const QStringList &weekdays,
                                    int existing)
{
    // Checked before any parsing, so a course that already has lesson dates never gets a second
    // set.
    if (existing > 0)
        throw UserError(QStringLiteral("已產生不可重複產生!"));
    const QString startText = startDate.trimmed();
    const QDate start = QDate::fromString(startText, QLatin1String(Session::kDateFormat));
    // The date must be valid in the session's format, and the trimmed text must also be exactly
    // ten characters long, as a padded yyyy/mm/dd text is.
    if (!start.isValid() || startText.size() != 10)
        throw UserError(QStringLiteral("開課日期不是正確的日期, 無法產生上課日期!"));
    bool whole = false;
    // toInt fails on fractions and other non-digit text, so "2.5" or an empty text leave whole
    // false and are refused, as are zero and negatives.
    const int count = lessons.trimmed().toInt(&whole);
    if (!whole || count < 1)
        throw UserError(QStringLiteral("堂數必須是 1 以上的整數!"));
    int ticked = 0;
    // Only the first seven entries count, Monday first; QStringList::value gives an empty text
    // past the end, so a shorter list just has fewer ticked days.
    for (int d = 0; d < 7; ++d)
        if (weekdays.value(d) == QLatin1String("Y"))
            ++ticked;
    if (ticked == 0)
        throw UserError(QStringLiteral("請勾選每週上課的日子!"));

    // Example: 10 lessons on 3 ticked days is 3.33, rounded to 3 weeks, so 3 × 7 + 8 = 29 days are
    // scanned. The loop also stops as soon as count lessons are found, so the scan length is only
    // an upper bound.
    const long weeks = std::lround(double(count) / ticked);
    const long scan = weeks * 7 + 8;
    std::vector<LessonDate> out;
    for (long i = 0; i < scan && int(out.size()) < count; ++i) {
        const QDate day = start.addDays(i);
        // A day is taken when the flag at its weekday index is "Y"; lessons are numbered 1, 2, …
        // in date order.
        if (weekdays.value(day.dayOfWeek() - 1) != QLatin1String("Y"))
            continue;
        out.push_back({int(out.size()) + 1, Session::dateText(day), weekdayCharacter(day)});
    }
    return out;
}

QString materialLineNumber(int number)
{
    // Only single digits are padded: 7 gives "07", 12 gives "12".
    return number < 10 ? QStringLiteral("0%1").arg(number) : QString::number(number);
}

std::vector<Charge> chargesToGenerate(const std::vector<Period> &periods, const QStringList &chargedDays)
{
    // The set starts with the days already charged and grows as periods are taken, so a day is
    // charged once, whether it repeats in the database or within periods; the first period for a
    // day wins.
    QSet<QString> charged(chargedDays.begin(), chargedDays.end());
    std::vector<Charge> out;
    for (const Period &p : periods) {
        if (charged.contains(p.day))
            continue;
        charged.insert(p.day);
        // A new charge has nothing received yet, so its outstanding amount equals its total.
        const ChargeTotals totals = chargeTotals(p.amounts, 0);
        out.push_back({p, totals.total, totals.outstanding});
    }
    return out;
}

double receivedAmount(const QVariant &received)
{
    const QString text = received.toString().trimmed();
    return text.isEmpty() ? 0 : text.toDouble();
}

ChargeTotals chargeTotals(const std::array<double, 9> &amounts, const QVariant &received)
{
    ChargeTotals t;
    for (double a : amounts)
        t.total += a;
    // Example: nine amounts summing to 1500 with "500" received give a total of 1500 and 1000
    // outstanding.
    t.outstanding = t.total - receivedAmount(received);
    return t;
}

QString codeRefusal(const QString &code)
{
    return code.trimmed().isEmpty() ? QStringLiteral("班級編號不可以為空!") : QString();
}

int attendanceRate(int clockRows, int lessonDates)
{
    // With no lesson dates the rate is 0 instead of a division by zero.
    if (lessonDates <= 0)
        return 0;
    // Example: 7 clock rows over 9 lessons is 77.78, rounded to 78; 12 rows over 10 lessons gives
    // 120.
    return int(std::lround(clockRows * 100.0 / lessonDates));
}

QString arrivalTime(const QString &lessonDate, const std::vector<ClockRow> &memberRows)
{
    // Both dates are compared trimmed; the first matching row wins, so later rows for the same day
    // are ignored.
    for (const ClockRow &r : memberRows)
        if (r.date.trimmed() == lessonDate.trimmed())
            return r.arrival;
    return {};
}

CourseAttendance::CourseAttendance(QStringList lessonDates, const std::vector<ClockRow> &clock)
    : m_lessons(std::move(lessonDates))
{
    // Rows are grouped once by trimmed member, so each of() call is a hash lookup rather than a
    // scan of all clock rows; a member's rows keep the order they came in.
    for (const ClockRow &r : clock)
        m_rows[r.member.trimmed()].push_back(r);
}

MemberAttendance CourseAttendance::of(const QString &member) const
{
    MemberAttendance a;
    const auto it = m_rows.constFind(member.trimmed());
    // A member with no rows uses this local empty vector, which gives rate 0 and one empty arrival
    // per lesson.
    const std::vector<ClockRow> none;
    const std::vector<ClockRow> &rows = it == m_rows.constEnd() ? none : *it;
    a.rate = attendanceRate(int(rows.size()), int(m_lessons.size()));
    a.arrivals.reserve(m_lessons.size());
    for (const QString &lesson : m_lessons)
        a.arrivals << arrivalTime(lesson, rows);
    return a;
}

CourseAttendance readAttendance(const QSqlDatabase &db, const QString &comp, const QString &code)
{
    QStringList lessons;
    // Ordering by date and then rid fixes the order of the arrivals that of() returns.
    QSqlQuery l = exec(db,
                       QStringLiteral("select class_date from class_ar where comp = ? and class_no = ? "
                                      "order by class_date, rid"),
                       {comp, code});
    while (l.next())
        lessons << l.value(0).toString();
    return CourseAttendance(lessons, readClockRows(db, comp, code));
}

std::vector<ClockRow> readClockRows(const QSqlDatabase &db, const QString &comp, const QString &code)
{
    std::vector<ClockRow> clock;
    QSqlQuery c = exec(db,
                       QStringLiteral("select clock_emp, clock_dat2, clock_stime2 from clock where comp = ? and "
                                      "class_no = ?"),
                       {comp, code});
    while (c.next())
        clock.push_back({c.value(0).toString(), c.value(1).toString(), c.value(2).toString()});
    return clock;
}

ParticipantDefaults newParticipant(const QString &today, const QVariant &activityFee, const QString &assemblyPoint)
{
    ParticipantDefaults d;
    d.date = today;
    // The fee is rounded half away from zero, so 299.5 becomes 300; a null or non-numeric fee
    // gives 0.
    d.fee = int(std::lround(activityFee.toDouble()));
    d.area = assemblyPoint.trimmed();
    d.type = QString::fromUtf8(kActivityType);
    return d;
}

bool writeAssemblyPoint(Dataset &participants, const QString &box)
{
    // With no current participant nothing is written and false is reported.
    if (participants.isEmpty())
        return false;
    participants.setValue(QStringLiteral("class_area"), box.trimmed());
    participants.post();
    return true;
}

void moveWaysOfTakingPart(const QSqlDatabase &db)
{
    // SQL reads every right-hand side from the row as it was, so class_way gets the old class_type
    // while class_type becomes the activity type. Rows already typed as course or activity are
    // skipped, so a second run changes nothing, and the exists clause limits the update to classes
    // whose class_m row is an activity.
    exec(db,
         QStringLiteral("update student_class set class_way = class_type, class_type = ? "
                        "where class_type <> ? and class_type <> ? and exists (select 1 from class_m m where "
                        "m.comp = student_class.comp and m.class_no = student_class.class_no and m.class_type = ?)"),
         {QString::fromUtf8(kActivityType), QString::fromUtf8(kCourseType), QString::fromUtf8(kActivityType),
          QString::fromUtf8(kActivityType)});
}

QString courseSaveRefusal(const QSqlDatabase &db, const QString &comp, const QString &code, bool isNew)
{
    if (const QString why = codeRefusal(code); !why.isEmpty())
        return why;
    // The clock, the material lines and the class management know a class by its code alone, so an
    // activity's code is taken as well.
    if (isNew &&
        scalar(db, QStringLiteral("select count(*) from class_m where comp = ? and class_no = ?"), {comp, code})
                .toInt() > 0)
        return QStringLiteral("編號重覆!");
    return {};
}

QString courseDeleteRefusal(const QSqlDatabase &db, const QString &comp, const QString &code)
{
    // Enrolments are checked before material, so a course with both gets the enrolment refusal.
    if (scalar(db, QStringLiteral("select count(*) from student_class where comp = ? and class_no = ?"), {comp, code})
            .toInt() > 0)
        return QStringLiteral("已有報名學員不可刪除!");
    if (scalar(db, QStringLiteral("select count(*) from stock_item where comp = ? and stock_type = ? and stock_no = ?"),
               {comp, QString::fromUtf8(kMaterialType), code})
            .toInt() > 0)
        return QStringLiteral("已有教材使用紀錄不可刪除!");
    return {};
}

QString activityDeleteRefusal(const QSqlDatabase &db, const QString &comp, const QString &code)
{
    if (scalar(db, QStringLiteral("select count(*) from student_class where comp = ? and class_no = ?"), {comp, code})
            .toInt() > 0)
        return QStringLiteral("已有參加人員不可刪除!");
    return {};
}

QString enrolmentRowRefusal(const QString &serNo)
{
    if (serNo.trimmed().isEmpty())
        return {};
    return QStringLiteral("這筆報名屬於報名單 %1, 請在報名作業中修改!").arg(serNo.trimmed());
}

QString chargeDeleteRefusal(const QVariant &received)
{
    return chargeIsOpen(received) ? QString() : QStringLiteral("已有收費紀錄不可刪除!");
}

QString leaveClassRefusal(const QSqlDatabase &db, const QString &comp, const QString &member, const QString &code)
{
    // Charges are checked first; only when there are none does the enrolment document number
    // decide, through enrolmentRowRefusal.
    if (scalar(db,
               QStringLiteral("select count(*) from student_ar where comp = ? and class_userno = ? and class_no = ?"),
               {comp, member, code})
            .toInt() > 0)
        return QStringLiteral("已有收費紀錄不可刪除!");
    // max() picks one document number when the member's rows for the class carry several. With no
    // such row the result is null, toString gives an empty text, and the leave is allowed.
    const QVariant serNo = scalar(db,
                                  QStringLiteral("select max(ser_no) from student_class where comp = ? and "
                                                 "class_userno = ? and class_no = ? and ser_no <> ''"),
                                  {comp, member, code});
    return enrolmentRowRefusal(serNo.toString());
}

QString enrolmentRemovalRefusal(const QSqlDatabase &db, const QString &comp, const QString &serNo,
                                const QVariantList &lineRids)
{
    QString sql = QStringLiteral("select count(*) from student_class s where s.comp = ? and s.ser_no = ? and exists "
                                 "(select 1 from student_ar a where a.comp = s.comp and a.class_userno = "
                                 "s.class_userno and a.class_no = s.class_no)");
    QVariantList values{comp, serNo};
    // Each rid adds one placeholder, and its value follows comp and serNo in the same order: three
    // rids give "s.rid in (?, ?, ?)". With no rids, every line of the document is checked.
    if (!lineRids.isEmpty()) {
        QStringList marks;
        for (const QVariant &rid : lineRids) {
            marks << QStringLiteral("?");
            values << rid;
        }
        sql += QStringLiteral(" and s.rid in (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    return scalar(db, sql, values).toInt() > 0 ? QStringLiteral("已有收費紀錄不可刪除!") : QString();
}

QVariant enrolmentFee(const QVariant &typed)
{
    const QString text = typed.toString().trimmed();
    // A null or blank input stays an empty QVariant, so the fee is left unset instead of becoming
    // 0.
    if (typed.isNull() || text.isEmpty())
        return {};
    bool ok = false;
    const double fee = text.toDouble(&ok);
    if (!ok)
        throw UserError(QStringLiteral("費用必須是數字!"));
    // llround rounds halves away from zero: 12.5 gives 13 and -12.5 gives -13.
    return qint64(std::llround(fee));
}

QString productRefusal(const QSqlDatabase &db, const QString &itemNo)
{
    // Products are looked up by number alone, while members below are looked up within comp.
    if (scalar(db, QStringLiteral("select count(*) from item where item_no = ?"), {itemNo.trimmed()}).toInt() > 0)
        return {};
    return QStringLiteral("產品編號 %1 不存在!").arg(itemNo.trimmed());
}

QString memberRefusal(const QSqlDatabase &db, const QString &comp, const QString &member)
{
    if (scalar(db, QStringLiteral("select count(*) from custom where comp = ? and cus_no = ?"),
               {comp, member.trimmed()})
            .toInt() > 0)
        return {};
    return QStringLiteral("會員編號 %1 不存在!").arg(member.trimmed());
}

} // namespace orl::courses
