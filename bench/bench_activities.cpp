// Times the attendance report and the activity window against the raw queries behind them: a course
// of 300 members and 40 lesson dates among 1,000,000 clock rows (query with every rate, moving to
// another member, the print preview), and the activity window over 5,000 activities with 200,000
// participants (opening, moving). Sizes can be set with BENCH_CLOCK_ROWS, BENCH_ACTIVITIES and
// BENCH_PARTICIPANTS. Runs on the embedded database and, when ORLENTA_TEST_PG names a server, on
// PostgreSQL too.
#include "benchdata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "courses/tactive_set.h"
#include "courses/tclasslist1.h"
#include "framework/dialogs.h"
#include "report/reportlayout.h"
#include "report/reportpreview.h"
#include "report/reporttemplate.h"
#include "support/testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

using namespace orl;
using namespace orl::bench;

namespace {

// The measured course is courseCode(0) with 300 enrolments; every one of the 1,000 courses gets
// the same 40 weekly lesson dates, 40,000 class_ar rows in all.
constexpr int kCourseMembers = 300;
constexpr int kLessons = 40;
constexpr int kCourses = 1000; // the clock rows are spread over these

// Takes a size from the environment only when it parses as a positive integer; unset, unparsable,
// zero or negative values keep the fallback, so BENCH_CLOCK_ROWS=0 still writes 1,000,000 clock
// rows.
int sized(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Only a time strictly under the target prints "ok"; a miss is printed but doesn't change the exit
// code, which only exceptions set.
void line(const char *what, double took, double raw, double target)
{
    std::printf("%-34s %9.1f ms   raw %8.1f ms   %6.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

// Five digits, zero-padded: 0 gives "C00000" and 999 gives "C00999".
QString courseCode(int c)
{
    return QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0'));
}

// The index wraps at kMembers, so the spread factors used below (311, 7919) land on members
// fillMembers wrote; memberNo(311) is "M000311" when kMembers exceeds 311.
QString memberNo(int m)
{
    return QStringLiteral("M%1").arg(m % kMembers, 6, 10, QLatin1Char('0'));
}

void fill(const QSqlDatabase &db, const QString &comp, int clockRows, int activities, int participants)
{
    // All rows go in one transaction, committed only after every writeRows call has returned.
    TransactionGuard guard(db);
    writeRows(db, QStringLiteral("class_ar"), {"comp", "class_no", "class_velta", "class_date", "class_day"},
              kCourses * kLessons, [&](int i) {
                  // Row i is lesson i % 40 + 1 of course i / 40, weekly from 2024-01-05: i = 41 is
                  // lesson 2 of C00001 on 2024-01-12.
                  return QVariantList{comp, courseCode(i / kLessons), QString::number(i % kLessons + 1),
                                      Session::dateText(QDate(2024, 1, 5).addDays((i % kLessons) * 7)),
                                      QStringLiteral("五")};
              });
    writeRows(db, QStringLiteral("student_class"),
              {"comp", "class_no", "class_type", "class_date", "class_userno", "class_username"}, kCourseMembers,
              [&](int i) {
                  // All 300 enrolments are in the measured course, their member numbers 311
                  // indexes apart.
                  return QVariantList{comp,         courseCode(0),     QStringLiteral("課程"),
                                      "2024/01/01", memberNo(i * 311), QStringLiteral("會員%1").arg(i)};
              });
    // Each member of the measured course clocks on about 30 of its lessons; the rest go to other courses.
    const int own = kCourseMembers * 30;
    writeRows(db, QStringLiteral("clock"), {"comp", "clock_emp", "class_no", "clock_sn", "clock_dat2", "clock_stime2"},
              clockRows, [&](int i) {
                  // The first 9,000 rows belong to the measured course: row i is member i % 300 at
                  // lesson i / 300, so lessons 0 to 29 each get all 300 members. Later rows go to
                  // courses C00001 to C00999 at lesson i % 40.
                  const bool mine = i < own;
                  const int lesson = mine ? i / kCourseMembers : i % kLessons;
                  const QDate day = QDate(2024, 1, 5).addDays(lesson * 7);
                  return QVariantList{comp,
                                      mine ? memberNo((i % kCourseMembers) * 311) : memberNo(i * 7919),
                                      mine ? courseCode(0) : courseCode(1 + i % (kCourses - 1)),
                                      day.day(),
                                      Session::dateText(day),
                                      QStringLiteral("18:%1").arg(i % 60, 2, 10, QLatin1Char('0'))};
              });
    // Activity codes run T00000 upward; participant i joins activity i % activities, and class_num
    // holds the whole share participants / activities, 40 with the defaults.
    const auto activity = [](int a) { return QStringLiteral("T%1").arg(a, 5, 10, QLatin1Char('0')); };
    writeRows(db, QStringLiteral("class_m"),
              {"comp", "class_no", "class_name", "class_type", "class_state", "class_date", "class_mon1", "class_room",
               "class_num"},
              activities, [&](int a) {
                  // Every fourth activity (a % 4 == 0) gets class_state "是", which the window's
                  // list query leaves out.
                  return QVariantList{comp,
                                      activity(a),
                                      QStringLiteral("活動%1").arg(a),
                                      QStringLiteral("活動"),
                                      a % 4 ? QStringLiteral("否") : QStringLiteral("是"),
                                      QStringLiteral("2024/04/20"),
                                      500,
                                      QStringLiteral("陽明山"),
                                      participants / activities};
              });
    writeRows(db, QStringLiteral("student_class"),
              {"comp", "class_no", "class_type", "class_date", "class_userno", "class_username", "class_num",
               "class_way", "class_area"},
              participants, [&](int i) {
                  return QVariantList{comp,
                                      activity(i % activities),
                                      QStringLiteral("活動"),
                                      "2024/04/01",
                                      memberNo(i * 7919),
                                      QStringLiteral("會員%1").arg(i),
                                      1 + i % 3,
                                      i % 2 ? QStringLiteral("搭車") : QStringLiteral("自行前往"),
                                      QStringLiteral("集合點%1").arg(i % 5)};
              });
    guard.commit();
}

int run(const char *backend)
{
    // The backend is picked through the environment before FreshDatabase is built; if building it
    // throws, this backend ends with 1.
    qputenv("ORLENTA_TEST_BACKEND", backend);
    std::printf("== %s\n", backend);
    std::unique_ptr<test::FreshDatabase> fresh;
    try {
        fresh = std::make_unique<test::FreshDatabase>();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const QSqlDatabase db = fresh->db();
    const int clockRows = sized("BENCH_CLOCK_ROWS", 1000000);
    const int activities = sized("BENCH_ACTIVITIES", 5000);
    const int participants = sized("BENCH_PARTICIPANTS", 200000);
    try {
        // The rows and the session carry one company name, so the windows below work on the rows
        // written here.
        const QString comp = QStringLiteral("總公司");
        session().company = comp;
        const double written = timedMs([&] {
            fillMembers(db);
            fill(db, comp, clockRows, activities, participants);
        });
        std::printf("%d clock rows, %d activities, %d participants written in %.1f s\n", clockRows, activities,
                    participants, written / 1000);
        const RightsFlags all{true, true, true, true, true, true};
        ScriptedDialogs dialogs; // the print question answers No

        const QString course = courseCode(0);
        // The raw baseline for the query is the sum of three reads: the course's enrolments, its
        // lesson dates and its clock rows.
        const double rawQuery =
            rawQueryMs(db,
                       QStringLiteral("select * from student_class where comp = ? and class_no = ? and class_type = ? "
                                      "order by class_userno, rid"),
                       {comp, course, QStringLiteral("課程")}) +
            rawQueryMs(
                db, QStringLiteral("select * from class_ar where comp = ? and class_no = ? order by class_date, rid"),
                {comp, course}) +
            rawQueryMs(db,
                       QStringLiteral("select clock_emp, clock_dat2, clock_stime2 from clock where comp = ? and "
                                      "class_no = ?"),
                       {comp, course});
        Tclasslist1 report(nullptr, ModuleContext{{}, {}, {}, all, {}});
        report.Edit1->setText(course);
        // Best of three presses of the query button, with a 500 ms target.
        const double query = bestMs(3, [&] { report.queryButtonClick(); });
        line("attendance: query with rates", query, rawQuery, 500);
        // What one move would read if it went to the database: the member's clock rows.
        const double rawMove =
            rawQueryMs(db, QStringLiteral("select * from clock where class_no = ? and clock_emp = ? and comp = ?"),
                       {course, memberNo(311), comp});
        // A round is next then prior, so half the best of ten rounds is one move, and each round
        // ends on the member it began on.
        const double move = bestMs(10,
                                   [&] {
                                       report.toolbarsbnextClick();
                                       report.toolbarsbpriorClick();
                                   }) /
                            2;
        line("attendance: move", move, rawMove, 30);
        ReportTemplate t;
        QString error;
        // The template path is the source folder pasted in at compile time; a template that fails
        // to load throws UserError with the load error.
        if (!t.load(QStringLiteral(ORLENTA_SOURCE_DIR "/rep/clist1.fr3"), &error))
            throw UserError(error);
        // The preview time covers laying out the report data and handing it to a preview, against
        // the query's raw reads with a 3 s target.
        const double preview = timedMs([&] {
            TReportPreview p;
            p.setDocument(layoutReport(t, report.reportData()));
        });
        line("attendance: print preview", preview, rawQuery, 3000);

        const QString listSql = QStringLiteral(
            "select * from class_m where comp = ? and class_type = ? and class_state <> ? order by class_no");
        // One activity's participants, read in the order the activity window pages them.
        const auto pages = [&](const QString &code) {
            return rawQueryMs(db,
                              QStringLiteral("select * from student_class where comp = ? and class_no = ? and "
                                             "class_type = ? order by class_no, class_date, rid"),
                              {comp, code, QStringLiteral("活動")});
        };
        // Opening is measured against listing the open activities plus T00001's participants; a
        // move against T00002's participants.
        const double rawOpen =
            rawQueryMs(db, listSql, {comp, QStringLiteral("活動"), QStringLiteral("是")}) + pages("T00001");
        std::unique_ptr<Tactive_set> set;
        // Only construction is timed; the window is kept for the moves that follow.
        const double open = timedMs([&] {
            set = std::make_unique<Tactive_set>(nullptr, ModuleContext{{}, {}, {}, all, {}});
        });
        line("activity window: open", open, rawOpen, 1000);
        const double setMove = bestMs(10,
                                      [&] {
                                          set->toolbarsbnextClick();
                                          set->toolbarsbpriorClick();
                                      }) /
                               2;
        line("activity window: move", setMove, pages("T00002"), 50);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the windows be built with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int failed = run("sqlite");
    // PostgreSQL runs only when ORLENTA_TEST_PG is set; the two results are OR-ed, so a failure in
    // either gives exit code 1.
    if (!qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG"))
        failed |= run("postgres");
    return failed;
}
