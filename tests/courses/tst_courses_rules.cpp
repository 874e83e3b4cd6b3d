/*
 * Unit tests of the orl::courses rule functions, called directly with no window or database. They
 * cover lesson date generation and its refusals, which periods get charges, charge totals and
 * locks, material line numbers, attendance rates and new-participant defaults. Data-driven slots
 * pair a _data table with a body that fetches the columns by name and compares results. Refusals
 * are caught as UserError and only their message is compared. The week helper builds the
 * seven-entry Y/N weekday mask that the lesson generator takes.
 */
#include "core/courses.h"
#include "core/usererror.h"

#include <QtTest>

using namespace orl;
using namespace orl::courses;

namespace {

// Weekday flags from the ticked days, Monday = 1.
QStringList week(std::initializer_list<int> ticked)
{
    // Every day starts as "N" and each ticked number d marks index d - 1, so week({1, 3}) gives Y,
    // N, Y, N, N, N, N. Callers pass only 1 to 7, because d - 1 is used directly as the list
    // index.
    QStringList out(7, QStringLiteral("N"));
    for (int d : ticked)
        out[d - 1] = QStringLiteral("Y");
    return out;
}

} // namespace

// The course rules on their own: lesson dates, material lines, charges and their totals.
class TestCoursesRules : public QObject
{
    Q_OBJECT

private slots:
    void lessonDates_data();
    void lessonDates();
    void lessonRefusals_data();
    void lessonRefusals();
    void chargesSkipChargedDays();
    void totalsAndLocks();
    void materialLines();
    void attendance_data();
    void attendance();
    void participantDefaults();
};

// Columns are the start date and lesson count as typed text, the weekday mask, the expected dates,
// and the day characters of all lessons joined into one string. Since 2024/01/01 is a Monday, the
// Monday/Wednesday row alternates 01/01, 01/03, 01/08 and so on until ten lessons are made.
void TestCoursesRules::lessonDates_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("lessons");
    QTest::addColumn<QStringList>("weekdays");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("days");
    // 2024/01/01 is a Monday.
    QTest::newRow("10 on Mon and Wed") << "2024/01/01"
                                       << "10" << week({1, 3})
                                       << QStringList{"2024/01/01", "2024/01/03", "2024/01/08", "2024/01/10",
                                                      "2024/01/15", "2024/01/17", "2024/01/22", "2024/01/24",
                                                      "2024/01/29", "2024/01/31"}
                                       << "一三一三一三一三一三";
    // Three ticked days give five lessons over two weeks, and the count stops the list on
    // Wednesday 01/10 rather than at a week's end.
    QTest::newRow("5 on Mon Wed Fri") << "2024/01/01"
                                      << "5" << week({1, 3, 5})
                                      << QStringList{"2024/01/01", "2024/01/03", "2024/01/05", "2024/01/08",
                                                     "2024/01/10"}
                                      << "一三五一三";
    // 2024/01/06 is a Saturday, so the start itself is no lesson; the first Monday after it,
    // 01/08, is lesson one and 01/15 is lesson two.
    QTest::newRow("Saturday start, Monday only")
        << "2024/01/06"
        << "2" << week({1}) << QStringList{"2024/01/08", "2024/01/15"} << "一一";
    // 1 ÷ 7 rounds to 0 weeks: 8 days are scanned, which hold one lesson.
    QTest::newRow("every day, one lesson") << "2024/01/03"
                                           << "1" << week({1, 2, 3, 4, 5, 6, 7}) << QStringList{"2024/01/03"} << "三";
    // Seven lessons on Monday and Tuesday end on Monday 01/22: the count, not a whole week,
    // decides the last date.
    QTest::newRow("odd count on two days")
        << "2024/01/01"
        << "7" << week({1, 2})
        << QStringList{"2024/01/01", "2024/01/02", "2024/01/08", "2024/01/09", "2024/01/15", "2024/01/16", "2024/01/22"}
        << "一二一二一二一";
}

// Each generated lesson must carry number i + 1 in list order. Dates and day characters are then
// compared in one go, so a missing, extra or shifted lesson shows up as a whole-list mismatch.
void TestCoursesRules::lessonDates()
{
    QFETCH(QString, start);
    QFETCH(QString, lessons);
    QFETCH(QStringList, weekdays);
    QFETCH(QStringList, dates);
    QFETCH(QString, days);
    const auto made = courses::lessonDates(start, lessons, weekdays);
    QStringList gotDates;
    QString gotDays;
    for (size_t i = 0; i < made.size(); ++i) {
        QCOMPARE(made[i].number, int(i) + 1);
        gotDates << made[i].date;
        gotDays += made[i].day;
    }
    QCOMPARE(gotDates, dates);
    QCOMPARE(gotDays, days);
}

// existing is the number of lessons already generated for the course. The first row has valid
// input and is refused only because existing is 3.
void TestCoursesRules::lessonRefusals_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("lessons");
    QTest::addColumn<QStringList>("weekdays");
    QTest::addColumn<int>("existing");
    QTest::addColumn<QString>("message");
    // One date message covers three kinds of bad start: a day that does not exist (February 30),
    // the blank input mask, and a month or day not padded to two digits.
    const QString date = QStringLiteral("開課日期不是正確的日期, 無法產生上課日期!");
    // One count message covers an empty count, zero, a fraction and non-digit text; only whole
    // numbers of 1 or more are accepted.
    const QString count = QStringLiteral("堂數必須是 1 以上的整數!");
    QTest::newRow("generated already") << "2024/01/01"
                                       << "3" << week({1}) << 3 << "已產生不可重複產生!";
    QTest::newRow("no such day") << "2024/02/30"
                                 << "3" << week({1}) << 0 << date;
    QTest::newRow("blank mask") << "    /  /  "
                                << "3" << week({1}) << 0 << date;
    QTest::newRow("short date") << "2024/1/1"
                                << "3" << week({1}) << 0 << date;
    QTest::newRow("empty count") << "2024/01/01"
                                 << "" << week({1}) << 0 << count;
    QTest::newRow("zero") << "2024/01/01"
                          << "0" << week({1}) << 0 << count;
    QTest::newRow("fraction") << "2024/01/01"
                              << "1.5" << week({1}) << 0 << count;
    QTest::newRow("text") << "2024/01/01"
                          << "十" << week({1}) << 0 << count;
    QTest::newRow("no weekday") << "2024/01/01"
                                << "3" << week({}) << 0 << "請勾選每週上課的日子!";
}

// The call must throw; reaching QFAIL means generation returned normally. Only UserError is
// caught, so any other exception escapes and fails the row.
void TestCoursesRules::lessonRefusals()
{
    QFETCH(QString, start);
    QFETCH(QString, lessons);
    QFETCH(QStringList, weekdays);
    QFETCH(int, existing);
    QFETCH(QString, message);
    try {
        courses::lessonDates(start, lessons, weekdays, existing);
        QFAIL("generated");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestCoursesRules::chargesSkipChargedDays()
{
    // Only day and amounts vary between periods; the date is fixed. Brace-initialising the
    // nine-slot array zero-fills the rest, so {100, 50} totals 150 and {} totals 0.
    auto period = [](const QString &day, std::array<double, 9> amounts) {
        Period p;
        p.day = day;
        p.date = QStringLiteral("2024/01/01");
        p.amounts = amounts;
        return p;
    };
    const std::vector<Period> periods{period("2024/01", {100, 50}), period("2024/02", {100}), period("2024/01", {999}),
                                      period("2024/03", {})};
    // 2024/02 is charged already; the second 2024/01 repeats one of this run.
    const auto charges = chargesToGenerate(periods, {QStringLiteral("2024/02")});
    // Two of the four periods survive: the first 2024/01, with 100 + 50 = 150 and all of it
    // outstanding, and 2024/03 with a zero total. The 999 repeat of 2024/01 loses to the earlier
    // one, and the results keep input order.
    QCOMPARE(int(charges.size()), 2);
    QCOMPARE(charges[0].period.day, QStringLiteral("2024/01"));
    QCOMPARE(charges[0].total, 150.0);
    QCOMPARE(charges[0].outstanding, 150.0);
    QCOMPARE(charges[1].period.day, QStringLiteral("2024/03"));
    QCOMPARE(charges[1].total, 0.0);
    // Charged the same days again, nothing is added.
    QVERIFY(chargesToGenerate(periods, {"2024/01", "2024/02", "2024/03"}).empty());
}

void TestCoursesRules::totalsAndLocks()
{
    // The nine amounts sum to 100 + 200 + 50 = 350. A null or empty received value leaves all 350
    // outstanding, and 100 received leaves 250.
    const std::array<double, 9> amounts{100, 200, 0, 0, 0, 0, 0, 0, 50};
    QCOMPARE(chargeTotals(amounts, QVariant()).total, 350.0);
    QCOMPARE(chargeTotals(amounts, QVariant()).outstanding, 350.0);
    QCOMPARE(chargeTotals(amounts, QStringLiteral("")).outstanding, 350.0);
    QCOMPARE(chargeTotals(amounts, 100).outstanding, 250.0);
    // An empty amount received counts as nothing received: the charge is open.
    QVERIFY(chargeIsOpen(QVariant()));
    QVERIFY(chargeIsOpen(QStringLiteral("")));
    QVERIFY(chargeIsOpen(0));
    QVERIFY(!chargeIsOpen(100));
    // A null received value allows deletion, shown by an empty refusal string, while any received
    // amount yields the refusal text.
    QCOMPARE(chargeDeleteRefusal(QVariant()), QString());
    QCOMPARE(chargeDeleteRefusal(1), QStringLiteral("已有收費紀錄不可刪除!"));
    // An enrolment row without a document number may be changed; with one, the refusal text must
    // name that number so the operator can find the document.
    QCOMPARE(enrolmentRowRefusal(QString()), QString());
    QVERIFY(enrolmentRowRefusal(QStringLiteral("C24010101")).contains(QStringLiteral("C24010101")));
}

void TestCoursesRules::materialLines()
{
    // Line numbers are padded to at least two digits (1 becomes "01") and longer numbers are left
    // as they are. stockChange negates the issued quantity, so issuing 12 moves stock by -12.
    QCOMPARE(materialLineNumber(1), QStringLiteral("01"));
    QCOMPARE(materialLineNumber(9), QStringLiteral("09"));
    QCOMPARE(materialLineNumber(10), QStringLiteral("10"));
    QCOMPARE(materialLineNumber(123), QStringLiteral("123"));
    QCOMPARE(stockChange(12), -12);
}

void TestCoursesRules::attendance_data()
{
    // lessons says how many of the eight Friday dates are used as lesson dates. rate is a whole
    // percent. arrivals holds one clock time per lesson, or an empty string for a lesson with no
    // clock row.
    QTest::addColumn<int>("lessons");
    QTest::addColumn<QStringList>("clocked"); // the member's clock dates
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("arrivals");
    const QStringList eight{"2024/03/01", "2024/03/08", "2024/03/15", "2024/03/22",
                            "2024/03/29", "2024/04/05", "2024/04/12", "2024/04/19"};
    // 6 of 8 is exactly 75 percent.
    QTest::newRow("6 of 8") << 8 << eight.mid(0, 6) << 75
                            << QStringList{"09:01", "09:02", "09:03", "09:04", "09:05", "09:06", "", ""};
    // 3 of 8 is 37.5 percent, rounded half up to 38. The three clock rows fall on lessons three to
    // five, so only those slots hold times.
    QTest::newRow("3 of 8, half up") << 8 << eight.mid(2, 3) << 38
                                     << QStringList{"", "", "09:01", "09:02", "09:03", "", "", ""};
    // With no lessons there are no arrivals and the rate is 0 rather than a division by zero.
    QTest::newRow("no lessons") << 0 << eight.mid(0, 2) << 0 << QStringList{};
    QTest::newRow("never clocked") << 8 << QStringList{} << 0 << QStringList(8, QString());
    // Rows off the lesson dates count, so the rate passes 100.
    QTest::newRow("off the lessons") << 2 << QStringList{"2024/03/01", "2024/03/02", "2024/03/03"} << 150
                                     << QStringList{"09:01", ""};
}

// Clock row i gets the time 09:(i + 1) padded to two digits, so each expected arrival names the
// position of that date in clocked.
void TestCoursesRules::attendance()
{
    QFETCH(int, lessons);
    QFETCH(QStringList, clocked);
    QFETCH(int, rate);
    QFETCH(QStringList, arrivals);
    const QStringList eight{"2024/03/01", "2024/03/08", "2024/03/15", "2024/03/22",
                            "2024/03/29", "2024/04/05", "2024/04/12", "2024/04/19"};
    std::vector<ClockRow> clock;
    for (int i = 0; i < clocked.size(); ++i)
        clock.push_back({"M001", clocked[i], QStringLiteral("09:%1").arg(i + 1, 2, 10, QLatin1Char('0'))});
    // Another member's rows are no part of it.
    clock.push_back({"M002", eight[0], "08:00"});
    const CourseAttendance course(eight.mid(0, lessons), clock);
    // The member number is passed with spaces around it and must still match M001's rows. The M002
    // row at 08:00 on the first lesson date must not appear in the arrivals.
    const MemberAttendance a = course.of(" M001 ");
    QCOMPARE(a.rate, rate);
    QCOMPARE(a.arrivals, arrivals);
    // attendanceRate takes the member's raw row count, which includes rows off the lesson dates,
    // and must agree with the rate that course.of gives.
    QCOMPARE(attendanceRate(int(clocked.size()), lessons), rate);
}

void TestCoursesRules::participantDefaults()
{
    // A fee of 1234.5 comes back as the whole number 1235. The area is trimmed, persons starts at
    // 1 and the type is always the same fixed value.
    const ParticipantDefaults d = newParticipant("2024/05/06", 1234.5, " 台北車站 ");
    QCOMPARE(d.date, QStringLiteral("2024/05/06"));
    QCOMPARE(d.persons, 1);
    QCOMPARE(d.fee, 1235);
    QCOMPARE(d.area, QStringLiteral("台北車站"));
    QCOMPARE(d.type, QStringLiteral("活動"));
    // A null fee becomes 0.
    QCOMPARE(newParticipant("2024/05/06", QVariant(), QString()).fee, 0);
}

// A GUI-less main is enough because these rules need no widgets.
QTEST_GUILESS_MAIN(TestCoursesRules)
#include "tst_courses_rules.moc"
