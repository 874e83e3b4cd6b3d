// Times the member query (an empty panel, painted, and a name fragment), the hand-off of every listed
// member to the SMS wizard, the phone-visit statistics of one month over 500,000 visits and the wizard
// reading 10,000 hand-off lines, each against the raw work, on the embedded database and, when
// ORLENTA_TEST_PG names a server, on PostgreSQL.
#include "benchdata.h"
#include "core/memberquery.h"
#include "core/session.h"
#include "core/smshandoff.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "framework/dbwidgets.h"
#include "framework/desktop.h"
#include "framework/dialogs.h"
#include "framework/frmcolordbgrid.h"
#include "members/tcushis.h"
#include "members/tmemlist.h"
#include "smswizard/tsend_sms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

using namespace orl;

namespace {

// Number of visits fillVisits writes. Spread over 1800 generated days, that is about 278 visits a
// day.
constexpr int kVisits = 500000;
// Number of hand-off entries written to the file that the wizard reads back.
constexpr int kLines = 10000;

// The raw query, best of three like the timings it is set against.
double rawMs(const QSqlDatabase &db, const BoundQuery &q)
{
    // Starts far above any real timing, so the first of the three runs always replaces it; the
    // smallest of the three is returned.
    double best = 1e18;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, bench::rawQueryMs(db, q.sql, q.values));
    return best;
}

void line(const char *what, double took, double raw, double target)
{
    // The ratio divides the window's time by the raw time. The verdict is "ok" only when the time
    // is strictly below the target, so 1200 ms against a 1000 ms target prints MISSED.
    std::printf("%-36s %9.1f ms   raw %8.1f ms   %5.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

// Contact names, mobiles and categories on the bench members, and 500,000 visits over five years
// (one in ten of another company).
void fillVisits(const QSqlDatabase &db)
{
    const double took = bench::timedMs([&] {
        // Copies each member's name into the contact column and the first phone into the second
        // one, and puts every fourth member by rid in the VIP category, so these columns have
        // values to show.
        exec(db, QStringLiteral("update custom set cus_att = cus_name, cus_tel2 = cus_tel1,"
                                " cus_type = case when rid % 4 = 0 then 'VIP' else '一般' end"));
        // All 500,000 rows go in under one transaction, which is committed only after the last row
        // is written.
        TransactionGuard guard(db);
        bench::writeRows(db, QStringLiteral("cushis"), {"comp", "cus_no", "his_date", "his_type", "his_memo"}, kVisits,
                         [](int i) -> QVariantList {
                             // Days run on a calendar of 30-day months and 360-day years, so 1800
                             // days cover 2020 to 2024. i = 1234 gives year 2020 + 3, 1234 % 360 =
                             // 154, month 1 + 5 = 06 and day 1 + 4 = 05, written "2023/06/05".
                             const int day = i % 1800;
                             // Rows whose i is a multiple of ten go to the second company and all
                             // others to the company the session uses. The member number is (i *
                             // 7919) modulo the member count, padded to six digits. Rows with i
                             // divisible by three get the second visit type.
                             return {i % 10 ? QStringLiteral("總公司") : QStringLiteral("分公司"),
                                     QStringLiteral("M%1").arg((i * 7919) % bench::kMembers, 6, 10, QLatin1Char('0')),
                                     QStringLiteral("%1/%2/%3")
                                         .arg(2020 + day / 360)
                                         .arg(1 + day % 360 / 30, 2, 10, QLatin1Char('0'))
                                         .arg(1 + day % 30, 2, 10, QLatin1Char('0')),
                                     i % 3 ? QStringLiteral("電話") : QStringLiteral("來訪"),
                                     QStringLiteral("電訪記事 %1").arg(i)};
                         });
        guard.commit();
    });
    std::printf("contacts and %d visits written in %.1f s\n", kVisits, took / 1000);
}

void run(const QSqlDatabase &db, const char *backend, const QString &folder)
{
    std::printf("\n== %s ==\n", backend);
    fillVisits(db);
    // The company and program folder are set before the windows are built and before the raw
    // queries are formed, so both sides ask for the same company.
    session().company = QStringLiteral("總公司");
    session().programFolder = folder;
    ScriptedDialogs quiet;
    // The program starter is replaced by one that reports success without starting anything, so
    // the SMS hand-off can repeat; run clears it again at the end.
    setProgramStarter([](const QString &, const QString &) { return true; });

    Tmemlist list(nullptr, {});
    list.resize(1200, 700);
    list.show();
    // The window is shown and its pending events handled before timing starts, so the first timed
    // search does not also pay for the first layout.
    QApplication::processEvents();
    // The raw reference is the query an empty panel builds: no criteria, with the window's year.
    const BoundQuery all = memberQuery(session().company, {}, list.year());
    const double rawAll = rawMs(db, all);
    const double took = bench::bestMs(3, [&] {
        list.searchButtonClick();
        // Repainting the grid's viewport inside the timed block puts the painting of the fetched
        // rows into the figure.
        list.TfrmColorDBGrid1->DBGrid1->viewport()->repaint();
    });
    line("member query, empty panel, painted", took, rawAll, 1000);

    list.nameEdit->setText(QStringLiteral("志明"));
    // Built after the name is typed, so the raw query carries the same fragment as the window's
    // search.
    const BoundQuery name = memberQuery(session().company, list.criteriaOfPanel(), list.year());
    const double rawName = rawMs(db, name);
    line("member query, name fragment",
         bench::bestMs(3,
                       [&] {
                           list.searchButtonClick();
                           list.TfrmColorDBGrid1->DBGrid1->viewport()->repaint();
                       }),
         rawName, 200);

    // Clearing the name and searching again lists every member, which is why the hand-off is set
    // against the raw time of the full query.
    list.nameEdit->clear();
    list.searchButtonClick();
    line("發送簡訊 for all listed", bench::bestMs(3, [&] { list.smsButtonClick(); }), rawAll, 1000);

    Tcushis visits(nullptr, {});
    visits.resize(1200, 700);
    visits.show();
    // The generator never writes day 31, so this range covers all 30 generated days of May 2023.
    visits.dateFrom->setText(QStringLiteral("2023/05/01"));
    visits.dateTo->setText(QStringLiteral("2023/05/30"));
    const BoundQuery month = visitQuery(session().company, visits.criteriaOfPanel());
    const double rawMonth = rawMs(db, month);
    line("phone visits, one month, painted",
         bench::bestMs(3,
                       [&] {
                           visits.searchButtonClick();
                           visits.TfrmColorDBGrid1->DBGrid1->viewport()->repaint();
                       }),
         rawMonth, 300);
    std::printf("  (%d visits in the month)\n", visits.Query1->recordCount());

    QList<HandoffEntry> entries;
    for (int i = 0; i < kLines; ++i)
        entries << HandoffEntry{QStringLiteral("會員%1").arg(i), QStringLiteral("09%1").arg(i, 8, 10, QLatin1Char('0')),
                                QString()};
    const QString path = QDir(folder).filePath(QStringLiteral("lines.txt"));
    QString error;
    writeHandoff(path, entries, &error);
    QFile file(path);
    // The file is read into memory once. The raw figure parses those bytes, while the timed part
    // has the wizard read the file from disk.
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const double rawRead = bench::bestMs(3, [&] { parseHandoff(bytes); });
    line("wizard reading 10,000 lines",
         bench::bestMs(3,
                       [&] {
                           // A new wizard is built in every round, so its creation, setup and
                           // showing count toward the time.
                           Tsend_sms wizard(SmsSettings{});
                           wizard.FormCreate();
                           wizard.show();
                           wizard.readHandoffFile(path);
                           QApplication::processEvents();
                       }),
         rawRead, 1000);
    setProgramStarter({});
}

} // namespace

int main(int argc, char **argv)
{
    // Forces the offscreen platform so the windows can be built and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    {
        // The handle lives in its own block so it is destroyed before removeDatabase releases the
        // connection name, as Qt expects.
        QSqlDatabase db =
            bench::createBenchDatabase(QStringLiteral("CUSConnection1"), dir.filePath(QStringLiteral("bench.db")));
        if (!db.isOpen())
            return 1;
        try {
            run(db, "SQLite", dir.path());
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
    // The PostgreSQL round runs only when ORLENTA_TEST_PG is set; otherwise the program ends with
    // success after SQLite.
    if (qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG"))
        return 0;
    {
        QSqlDatabase db =
            bench::createBenchPostgres(QStringLiteral("CUSConnection1"), QStringLiteral("orlenta_bench_memlist"));
        if (!db.isOpen())
            return 1;
        try {
            // On PostgreSQL the members are written here first; run then adds contacts and visits
            // on top of them.
            bench::fillMembers(db);
            run(db, "PostgreSQL", dir.path());
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
    return 0;
}
