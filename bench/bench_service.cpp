// Times the enrolment window and the attendance clock against the raw database work, on the charging
// bench data (100,000 members, 300,000 service documents of which every second one is an enrolment
// with two course lines) plus 1,000,000 clock rows: opening the enrolment window, moving to another
// document, opening the clock and one quick clocking by member number and by card number. On the
// embedded database, and on PostgreSQL when ORLENTA_TEST_PG names a server. ORLENTA_BENCH_DOCUMENTS
// sets the number of documents for a quick run.
#include "benchdata.h"
#include "core/attendanceclock.h"
#include "core/migrations.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "courses/tclock.h"
#include "courses/tservice.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace orl;
using namespace orl::bench;

namespace {

// Clock row r falls on day r / kMembers after 2024/05/01, so with 100,000 members the million rows
// cover ten days with one row per member per day.
constexpr int kClockRows = 1000000;
// Number of courses written to class_m; clock rows cycle their class_no through C0001 to C0200.
constexpr int kCourses = 200;

void line(const char *what, double took, double raw, double target)
{
    std::printf("%-44s %9.1f ms   raw %8.1f ms   %6.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

// The three pages one document shows, each selected by company, document number and document type,
// in that placeholder order.
const char *const kPages[] = {
    "select * from student_class where comp = ? and ser_no = ? and ser_type = ? order by sn, rid",
    "select * from service_ar where comp = ? and ser_no = ? and ser_type = ? order by sn, rid",
    "select * from service_par where comp = ? and ser_no = ? and ser_type = ? order by sn, rid"};

// Sums the three page queries for one enrolment (type 報名), the raw cost of showing a document.
double rawPages(const QSqlDatabase &db, const QString &company, const QString &no)
{
    double ms = 0;
    for (const char *sql : kPages)
        ms += rawQueryMs(db, QLatin1String(sql), {company, no, QStringLiteral("報名")});
    return ms;
}

// Any index maps to an existing member: i = 42 gives "M000042", and indexes past kMembers wrap
// around.
QString memberNo(int i)
{
    return QStringLiteral("M%1").arg(i % kMembers, 6, 10, QLatin1Char('0'));
}

// Every second charge document becomes an enrolment whose two lines are courses; the courses, the
// members' card numbers and ten days of clock rows for every member.
void fillCourses(const QSqlDatabase &db)
{
    const QString company = QStringLiteral("總公司");
    TransactionGuard guard(db);
    const QString enrolment = QStringLiteral("報名");
    // Every document with an even rid becomes an enrolment.
    exec(db, QStringLiteral("update service_m set ser_type = ? where comp = ? and rid % 2 = 0"), {enrolment, company});
    // Lines of the enrolments are copied into student_class before they are deleted below; line
    // "01" of each becomes course C0001 and any other line C0002, with the header's ser_ip,
    // ser_att and date.
    exec(db,
         QStringLiteral("insert into student_class (comp, ser_no, ser_type, sn, class_type, class_no, class_name, "
                        "class_p, class_userno, class_username, class_date) select i.comp, i.ser_no, ?, i.sn, "
                        "?, case when i.sn = ? then ? else ? end, i.item_name, i.item_p, "
                        "m.ser_ip, m.ser_att, m.ser_date from service_item i join service_m m on m.comp = i.comp "
                        "and m.ser_no = i.ser_no where m.ser_type = ?"),
         {enrolment, QStringLiteral("課程"), QStringLiteral("01"), QStringLiteral("C0001"), QStringLiteral("C0002"),
          enrolment});
    // After the copy the enrolments' lines live only in student_class.
    exec(db,
         QStringLiteral("delete from service_item where ser_no in (select ser_no from service_m where ser_type = ?)"),
         {enrolment});
    // Their prepayment rows take the enrolment type too, so the service_ar page query finds them.
    exec(db,
         QStringLiteral("update service_ar set ser_type = ? where ser_no in (select ser_no from service_m "
                        "where ser_type = ?)"),
         {enrolment, enrolment});
    // Card number is "K" followed by the member number, so M000042 has card KM000042; the card
    // clocking below relies on this prefix.
    exec(db, QStringLiteral("update custom set cus_cardno = ? || cus_no where comp = ?"),
         {QStringLiteral("K"), company});
    writeRows(db, QStringLiteral("class_m"),
              {QStringLiteral("comp"), QStringLiteral("class_type"), QStringLiteral("class_no"),
               QStringLiteral("class_name"), QStringLiteral("class_mon1"), QStringLiteral("class_state")},
              kCourses, [&](int r) {
                  // One course in four (r % 4 == 0) is an activity, and one in five has
                  // class_state 是, which the clock's course list leaves out.
                  return QVariantList{company,
                                      r % 4 ? QStringLiteral("課程") : QStringLiteral("活動"),
                                      QStringLiteral("C%1").arg(r + 1, 4, 10, QLatin1Char('0')),
                                      QStringLiteral("課程%1").arg(r % 150),
                                      1000,
                                      r % 5 ? "否" : "是"};
              });
    const QDate start(2024, 5, 1);
    writeRows(db, QStringLiteral("clock"),
              {QStringLiteral("comp"), QStringLiteral("clock_emp"), QStringLiteral("clock_dat2"),
               QStringLiteral("clock_sn"), QStringLiteral("class_no"), QStringLiteral("clock_stime2"),
               QStringLiteral("clock_etime2")},
              kClockRows, [&](int r) {
                  // The row's member is memberNo(r) and clock_sn is the day of the month.
                  const QDate day = start.addDays(r / kMembers);
                  return QVariantList{company,
                                      memberNo(r),
                                      day.toString(QStringLiteral("yyyy/MM/dd")),
                                      day.day(),
                                      QStringLiteral("C%1").arg(r % kCourses + 1, 4, 10, QLatin1Char('0')),
                                      QStringLiteral("08:00"),
                                      QStringLiteral("10:00")};
              });
    guard.commit();
}

void run(const QSqlDatabase &db, const char *backend)
{
    std::printf("--- %s\n", backend);
    // An unset, non-numeric or non-positive value falls back to kServiceDocuments.
    const int documents = qEnvironmentVariableIntValue("ORLENTA_BENCH_DOCUMENTS") > 0
                              ? qEnvironmentVariableIntValue("ORLENTA_BENCH_DOCUMENTS")
                              : kServiceDocuments;
    QElapsedTimer fill;
    fill.start();
    // fillCourses reworks the documents and members written first, so this order is required.
    fillServiceDocuments(db, documents);
    fillPrepayments(db);
    fillCourses(db);
    exec(db, QStringLiteral("analyze"));
    std::printf("%d service documents (half enrolments), %d clock rows written in %.1f s\n", documents, kClockRows,
                fill.nsecsElapsed() / 1e9);
    session().company = QStringLiteral("總公司");
    session().userName = QStringLiteral("王小明");
    const QString company = session().company;

    // All six rights flags are set so no toolbar action is refused.
    const ModuleContext context{
        QStringLiteral("service"), QStringLiteral("C04"), {}, RightsFlags{true, true, true, true, true, true}, {}};
    std::unique_ptr<Tservice> w;
    // Each round first destroys the window built by the previous round, so later rounds include
    // that teardown.
    const double open = bestMs(3, [&] {
        w.reset();
        w = std::make_unique<Tservice>(nullptr, context);
    });
    // The raw open reads the list and the pages of the document the opened window shows.
    const double rawOpen = bestMs(3, [&] {
        rawQueryMs(db,
                   QStringLiteral("select rid, ser_no from service_m where comp = ? and ser_type = ? order by ser_no "
                                  "desc"),
                   {company, QStringLiteral("報名")});
        rawPages(db, company, w->number());
    });
    line("open the enrolment window", open, rawOpen, 1000);

    // Starting mid-list gives both a next and a prior document to move to.
    w->list()->moveTo(w->list()->recordCount() / 2);
    // Each round moves twice, forward and back, so the best round is halved to give one move.
    const double move = bestMs(20,
                               [&] {
                                   w->toolbarsbnextClick();
                                   w->toolbarsbpriorClick();
                               }) /
                        2;
    const double rawMove = bestMs(20, [&] { rawPages(db, company, w->number()); });
    line("move to another document (its pages)", move, rawMove, 50);
    w.reset();

    std::unique_ptr<TClock> clock;
    const double openClock = bestMs(3, [&] {
        clock.reset();
        clock = std::make_unique<TClock>();
    });
    const double rawOpenClock = bestMs(3, [&] {
        rawQueryMs(db,
                   QStringLiteral("select class_no, class_name from class_m where comp = ? and "
                                  "coalesce(class_state, '') <> ? order by rid"),
                   {company, QStringLiteral("是")});
        rawQueryMs(db, QStringLiteral("select cus_no from custom where comp = ? order by cus_no"), {company});
    });
    line("open the clock", openClock, rawOpenClock, 1000);

    // The clock is fixed at 2024/05/05 09:00, inside the ten clock days written from 2024/05/01,
    // so each member already has a row for that day.
    clock->setClock([] { return QDateTime(QDate(2024, 5, 5), QTime(9, 0)); });
    clock->chooseCourse(QStringLiteral("C0002"));
    clock->ComboBox3->setCurrentText(QStringLiteral("報到"));
    int n = 0;
    // n is shared by both quick runs and the raw run, so every clocking uses a fresh member: 7919
    // shares no factor with 100,000, so n = 1, 2 give M007919, M015838 and no member repeats for a
    // long run of n.
    const auto quick = [&](const QString &prefix) {
        return bestMs(20, [&] {
            clock->MaskEdit1->setText(prefix + memberNo(7919 * ++n));
            clock->MaskEdit1Enter();
        });
    };
    const double byNumber = quick(QString());
    const double byCard = quick(QStringLiteral("K"));
    // Only the last clocking's outcome is checked; the refusal text is read from Label1.
    if (clock->lastWasRefused())
        std::printf("refused: %s\n", qPrintable(clock->Label1->text()));
    // The raw clocking is one transaction: look the member up, then update that member's row for
    // 2024/05/05.
    const double rawClock = bestMs(20, [&] {
        const QString member = memberNo(7919 * ++n);
        TransactionGuard guard(db);
        rawQueryMs(db, QStringLiteral("select cus_no, cus_name from custom where comp = ? and cus_no = ?"),
                   {company, member});
        exec(db,
             QStringLiteral("update clock set class_no = ?, clock_stime2 = ? where comp = ? and clock_emp = ? and "
                            "clock_dat2 = ?"),
             {QStringLiteral("C0002"), QStringLiteral("09:00"), company, member, QStringLiteral("2024/05/05")});
        guard.commit();
    });
    line("quick clocking by member number", byNumber, rawClock, 50);
    line("quick clocking by card number", byCard, rawClock, 50);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        {
            QSqlDatabase db = createBenchDatabase(QStringLiteral("CUSConnection1"), dir.filePath("bench.db"));
            if (!db.isOpen())
                return 1;
            run(db, "SQLite");
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        if (!qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG")) {
            {
                QSqlDatabase db =
                    createBenchPostgres(QStringLiteral("CUSConnection1"), QStringLiteral("orl_bench_service"));
                if (!db.isOpen())
                    return 1;
                fillMembers(db);
                run(db, "PostgreSQL");
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
