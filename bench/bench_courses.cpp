// Times the course windows on 100,000 members, 2,000 courses, 80,000 lesson dates and 300,000
// enrolments of one company against the raw queries behind them: opening the course window and
// moving between courses, opening the student window, moving between members and searching. Runs
// on the embedded database and, when ORLENTA_TEST_PG names a server, on PostgreSQL too.
#include "benchdata.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "courses/tclass_set.h"
#include "courses/tclass_student.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>

using namespace orl;

namespace {

// Each course gets 40 weekly lessons and 150 enrolments, and every fourth course (c % 4 == 0) is
// closed with class_state "是".
constexpr int kCourses = 2000;
constexpr int kLessonsPerCourse = 40;     // 80,000 lesson dates
constexpr int kEnrolmentsPerCourse = 150; // 300,000 enrolments

// Wall time of one call in milliseconds, read from the nanosecond timer.
double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Keeps the smallest of the timings, so one slow run doesn't count; with rounds = 0 it returns
// 1e18.
double best(int rounds, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < rounds; ++i)
        out = std::min(out, ms(work));
    return out;
}

// The engine's own time for the raw reads since the last line.
double engineSum = 0;

// Prints a row, then the engine time rawQuery gathered since the last row, and clears that sum so
// each row reports only its own raw reads; "not met" doesn't change the exit code.
void line(const char *what, double took, double raw, double target)
{
    std::printf("%-34s %9.1f ms   raw %8.1f ms   %5.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "met" : "not met");
    bench::printEngine(took, engineSum);
    engineSum = 0;
}

// Adds the engine's own timing to engineSum, then times the same query through Qt: forward-only,
// every value bound, every cell of every row copied into a vector so reading is counted. The query
// runs twice, and only the Qt run is returned.
double rawQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    engineSum += bench::engineQueryMs(db, sql, values);
    return ms([&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        std::vector<QVariant> cells;
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                cells.push_back(q.value(i));
    });
}

// Rows written many to a statement, every value bound, all in the caller's transaction.
void insertMany(const QSqlDatabase &db, const QString &table, const QStringList &columns, int rows,
                const std::function<QVariantList(int)> &row)
{
    // 200 rows a statement: with the ten class_m columns that is 2,000 placeholders.
    const int perStatement = 200;
    // One row's placeholder group, "(?,?,?)" for three columns. The last statement takes only what
    // is left: 450 rows make statements of 200, 200 and 50.
    const QString one = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(',') + ')';
    for (int start = 0; start < rows; start += perStatement) {
        const int n = std::min(perStatement, rows - start);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into %1 (%2) values %3")
                      .arg(table, columns.join(','), QStringList(n, one).join(',')));
        for (int i = start; i < start + n; ++i)
            for (const QVariant &v : row(i))
                q.addBindValue(v);
        // The first failing statement throws DbError with the driver error and the SQL, leaving
        // the caller's transaction uncommitted.
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
    }
}

void fillCourses(const QSqlDatabase &db, const QString &comp)
{
    // The courses, their lessons and their enrolments are written in one transaction, committed
    // only once all three are in.
    TransactionGuard guard(db);
    auto code = [](int c) { return QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0')); };
    insertMany(db, QStringLiteral("class_m"),
               {"comp", "class_no", "class_name", "class_type", "class_state", "class_date", "class_time",
                "class_tech1", "class_room", "class_num"},
               kCourses, [&](int c) {
                   return QVariantList{comp,
                                       code(c),
                                       QStringLiteral("課程%1").arg(c),
                                       QStringLiteral("課程"),
                                       c % 4 ? QStringLiteral("否") : QStringLiteral("是"),
                                       QStringLiteral("2024/01/01"),
                                       QStringLiteral("40"),
                                       QStringLiteral("林老師"),
                                       QStringLiteral("教室%1").arg(c % 9),
                                       kEnrolmentsPerCourse};
               });
    insertMany(db, QStringLiteral("class_ar"),
               {"comp", "class_no", "class_name", "class_type", "class_velta", "class_date", "class_day"},
               kCourses * kLessonsPerCourse, [&](int i) {
                   // Row i is lesson i % 40 + 1 of course i / 40, weekly from 2024-01-01: i = 81
                   // is lesson 2 of C00002 on 2024-01-08.
                   const int c = i / kLessonsPerCourse;
                   const int l = i % kLessonsPerCourse;
                   return QVariantList{comp,
                                       code(c),
                                       QStringLiteral("課程%1").arg(c),
                                       QStringLiteral("課程"),
                                       QString::number(l + 1),
                                       Session::dateText(QDate(2024, 1, 1).addDays(l * 7)),
                                       QStringLiteral("一")};
               });
    insertMany(db, QStringLiteral("student_class"),
               {"comp", "class_no", "class_name", "class_type", "class_date", "class_userno", "class_username"},
               kCourses * kEnrolmentsPerCourse, [&](int i) {
                   const int c = i / kEnrolmentsPerCourse;
                   // Enrolment i belongs to course i / 150; its member index is i times 7919
                   // modulo bench::kMembers, written as six zero-padded digits.
                   const int m = (i * 7919) % bench::kMembers;
                   return QVariantList{comp,
                                       code(c),
                                       QStringLiteral("課程%1").arg(c),
                                       QStringLiteral("課程"),
                                       QStringLiteral("2024/01/01"),
                                       QStringLiteral("M%1").arg(m, 6, 10, QLatin1Char('0')),
                                       QStringLiteral("會員%1").arg(m)};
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
    try {
        const QString comp = QStringLiteral("總公司");
        session().company = comp;
        const double written = ms([&] {
            bench::fillMembers(db);
            fillCourses(db, comp);
        });
        std::printf("data written in %.1f s\n", written / 1000);
        const RightsFlags all{true, true, true, true, true, true};

        // C00000 is closed (0 % 4 == 0), so C00001 is the first course the list query returns, and
        // its pages join the list in the raw baseline for opening.
        const QString course = QStringLiteral("C00001");
        auto coursePages = [&](const QString &code) {
            return rawQuery(db,
                            QStringLiteral("select * from student_class where comp = ? and class_no = ? and "
                                           "class_type = ? order by class_no, class_date, rid"),
                            {comp, code, QStringLiteral("課程")}) +
                   rawQuery(db,
                            QStringLiteral("select * from class_ar where comp = ? and class_no = ? order by "
                                           "class_date, rid"),
                            {comp, code});
        };
        const double rawOpen =
            rawQuery(db,
                     QStringLiteral("select * from class_m where comp = ? and class_type = ? and class_state <> ? "
                                    "order by class_no"),
                     {comp, QStringLiteral("課程"), QStringLiteral("是")}) +
            coursePages(course);
        std::unique_ptr<Tclass_set> set;
        // Only construction is timed; the window is kept for the moves that follow.
        const double open = ms([&] {
            set = std::make_unique<Tclass_set>(nullptr, ModuleContext{{}, {}, {}, all, {}});
        });
        line("course window: open", open, rawOpen, 1000);
        // C00002 is open and follows C00001 in the list, so its pages are the raw baseline for one
        // move.
        const double rawMove = coursePages(QStringLiteral("C00002"));
        // A round is next then prior, so half the best of ten rounds is one move.
        const double move = best(10,
                                 [&] {
                                     set->toolbarsbnextClick();
                                     set->toolbarsbpriorClick();
                                 }) /
                            2;
        line("course window: move", move, rawMove, 50);
        // The course window is destroyed before the student window is built and timed.
        set.reset();

        const QString member = QStringLiteral("M000001");
        // The student window's raw baseline for opening is the company's member list, ordered by
        // member number.
        const double rawStudentOpen =
            rawQuery(db,
                     QStringLiteral("select rid, comp, cus_no, cus_name, cus_school, cus_tel1, cus_tel2 from custom "
                                    "where comp = ? order by cus_no"),
                     {comp});
        std::unique_ptr<Tclass_student> student;
        const double studentOpen = ms([&] {
            student = std::make_unique<Tclass_student>(nullptr, ModuleContext{{}, {}, {}, all, {}});
        });
        line("student window: open", studentOpen, rawStudentOpen, 1000);
        // A student move is measured against that member's enrolments, their student_ar rows for
        // the course and the course's lesson dates.
        const double rawStudentMove =
            rawQuery(db, QStringLiteral("select * from student_class where class_userno = ? and comp = ?"),
                     {member, comp}) +
            rawQuery(db,
                     QStringLiteral("select * from student_ar where class_userno = ? and class_no = ? and comp = ?"),
                     {member, course, comp}) +
            rawQuery(db, QStringLiteral("select * from class_ar where class_no = ? and comp = ?"), {course, comp});
        const double studentMove = best(10,
                                        [&] {
                                            student->toolbarsbnextClick();
                                            student->toolbarsbpriorClick();
                                        }) /
                                   2;
        line("student window: move", studentMove, rawStudentMove, 50);
        const QString text = QStringLiteral("陳志明1");
        QVariantList searchValues{comp};
        // Each of the six like conditions takes its own bound pattern from likeContains, so six
        // copies follow the company.
        for (int i = 0; i < 6; ++i)
            searchValues << likeContains(text);
        // Each %1 puts kLikeEscape after a like, so every pattern is read with the same escape
        // clause.
        const double rawSearch = rawQuery(
            db,
            QStringLiteral("select rid, comp, cus_no, cus_name, cus_school, cus_tel1, cus_tel2 from custom where comp "
                           "= ? and (cus_no like ?%1 or cus_name like ?%1 or cus_birth like ?%1 or cus_tel1 like ?%1 "
                           "or cus_add like ?%1 or cus_ename like ?%1) order by cus_no")
                .arg(QLatin1String(kLikeEscape)),
            searchValues);
        // The window searches for the same text typed into its toolbar box; best of three
        // searches, with a 100 ms target.
        student->toolbar->Edit1->setText(text);
        const double search = best(3, [&] { student->toolbarSpeedButton10Click(); });
        line("student window: search", search, rawSearch, 100);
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
