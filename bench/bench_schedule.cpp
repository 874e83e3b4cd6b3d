// Times the member chart's count (by school and by sex over 100,000 members of one company and
// 20,000 of another, 2,000 distinct schools) and today's to-do list over 200,000 entries, each
// against the raw query, on the embedded database and, when ORLENTA_TEST_PG names a server, on
// PostgreSQL.
#include "benchdata.h"
#include "core/memberchart.h"
#include "core/migrations.h"
#include "core/schedulerules.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/transaction.h"
#include "members/ttodosch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace orl;

namespace {

// Runs the work the given number of times and keeps the fastest run in milliseconds (nanoseconds /
// 1e6); starting from 1e18 means the first run always replaces it, and zero rounds return 1e18.
double best(int rounds, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        out = std::min(out, t.nsecsElapsed() / 1e6);
    }
    return out;
}

// The ratio column is the measured time over the raw time, so 2.00x means twice the raw work; "ok"
// needs only the measured time to be under the target.
void line(const char *what, double took, double raw, double target)
{
    std::printf("%-34s %9.1f ms   raw %8.1f ms   %5.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

// Reads the first column of every row so the raw time includes fetching the whole result, not just
// starting the query.
void stepAll(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    while (q.next())
        q.value(0);
}

// Schools and sexes spread over the members; 200,000 to-dos with 40 of them today.
void fillBenchRows(const QSqlDatabase &db)
{
    QElapsedTimer t;
    t.start();
    // rid % 2000 gives 2,000 distinct schools (rid 4001 becomes 'S1'), and every third rid is
    // marked 女, the rest 男.
    exec(db, QStringLiteral("update custom set cus_school = 'S' || cast(rid % 2000 as varchar(10)),"
                            " cus_sex = case when rid % 3 = 0 then '女' else '男' end"));
    // The 200,000 inserts share one prepared statement and are committed together at the end.
    TransactionGuard guard(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into schedule (comp, sch_date, sch_time, sch_title, sch_hit) values (?,?,?,?,?)"));
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 200000; ++i) {
        // Every 5,000th entry falls on today; the others spread from 1,500 days before today to
        // 1,499 days after it.
        const QDate day = i % 5000 == 0 ? today : today.addDays(i % 3000 - 1500);
        // Five of every six entries belong to 總公司; an index divisible by 6, such as 0 or 6, goes
        // to 分公司.
        q.addBindValue(i % 6 ? QStringLiteral("總公司") : QStringLiteral("分公司"));
        q.addBindValue(Session::dateText(day));
        // Hour 8 to 17 and minute 0 to 59, zero padded: entry 13 gets "11:13".
        q.addBindValue(
            QStringLiteral("%1:%2").arg(8 + i % 10, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("待辦 %1").arg(i));
        q.addBindValue(QStringLiteral("N"));
        // A failed insert stops the fill with the driver's error and the query text.
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
    }
    guard.commit();
    std::printf("schools, sexes and 200000 to-dos written in %.1f s\n", t.nsecsElapsed() / 1e9);
}

void run(const QSqlDatabase &db, const char *backend)
{
    std::printf("\n== %s ==\n", backend);
    fillBenchRows(db);
    const QString comp = QStringLiteral("總公司");
    // Each chart caption is paired with its own target: 1,000 ms for schools, 200 ms for sexes.
    for (const auto &[caption, target] : {std::pair{QStringLiteral("學校"), 1000.0}, {QStringLiteral("性別"), 200.0}}) {
        const QString column = chartColumn(caption);
        const double took = best(3, [&] { countMembers(db, comp, caption); });
        // The raw baseline is the two queries the count is compared against: the distinct values
        // over the whole table, then the grouped count for the company.
        const double raw = best(3, [&] {
            stepAll(db, QStringLiteral("select distinct %1 from custom").arg(column), {});
            stepAll(db, QStringLiteral("select %1, count(*) from custom where comp = ? group by %1").arg(column),
                    {comp});
        });
        line(qPrintable(QStringLiteral("count by ") + caption), took, raw, target);
        // printEngine receives the chart's time and the best engine-side time of the same two
        // queries.
        bench::printEngine(
            took, best(3, [&] {
                bench::engineQueryMs(db, QStringLiteral("select distinct %1 from custom").arg(column), {});
                bench::engineQueryMs(
                    db, QStringLiteral("select %1, count(*) from custom where comp = ? group by %1").arg(column),
                    {comp});
            }));
    }
    // The dialog is built with only a parent, so the company it lists is taken from the session
    // set here.
    session().company = comp;
    const ScheduleQuery q = scheduleDayQuery(comp, QDate::currentDate());
    // Building the dialog is the timed work; it is destroyed at the end of each round, so its
    // teardown is timed too.
    const double took = best(5, [&] { Ttodosch dialog(nullptr); });
    const double raw = best(5, [&] { stepAll(db, q.sql, q.values); });
    line("today's to-dos (dialog)", took, raw, 50);
    bench::printEngine(took, best(5, [&] { bench::engineQueryMs(db, q.sql, q.values); }));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The temporary directory, and the database file in it, is removed when main returns.
    QTemporaryDir dir;
    {
        // The handle lives in this block so that no copy of the connection remains when
        // removeDatabase runs below.
        QSqlDatabase db =
            bench::createBenchDatabase(QStringLiteral("CUSConnection1"), dir.filePath(QStringLiteral("bench.db")));
        if (!db.isOpen())
            return 1;
        try {
            // A database error ends the run with exit code 1 after printing the message.
            run(db, "SQLite");
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));

    const QString pg = qEnvironmentVariable("ORLENTA_TEST_PG");
    if (pg.isEmpty())
        return 0;
    QMap<QString, QString> p;
    for (const QString &part : pg.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        p.insert(part.section(QLatin1Char('='), 0, 0), part.section(QLatin1Char('='), 1));
    const QString name = QStringLiteral("orlenta_bench_schedule");
    auto connect = [&](const QString &connection, const QString &database) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
        db.setPort(p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        db.setUserName(p.value(QStringLiteral("user"), QStringLiteral("postgres")));
        db.setPassword(p.value(QStringLiteral("password")));
        db.setDatabaseName(database);
        return db;
    };
    {
        // The admin connection uses the postgres database so the bench database can be dropped and
        // created from outside it.
        QSqlDatabase admin = connect(QStringLiteral("admin"), QStringLiteral("postgres"));
        if (!admin.open())
            return 1;
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists ") + name);
        // Built from template0 so the UTF8 encoding can be chosen whatever template1 uses.
        QSqlQuery(admin).exec(QStringLiteral("create database ") + name +
                              QStringLiteral(" encoding 'UTF8' template template0"));
        {
            // The connection name is reused; the SQLite connection under it was removed above.
            QSqlDatabase db = connect(QStringLiteral("CUSConnection1"), name);
            try {
                if (!db.open())
                    throw DbError(db.lastError(), QString());
                // The schema and members are created here; the SQLite run gets its database from
                // createBenchDatabase instead.
                ensureSchema(db, SchemaSet::Membership);
                bench::fillMembers(db);
                run(db, "PostgreSQL");
            } catch (const DbError &e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        // Dropped only after its connection is closed and removed, since PostgreSQL will not drop
        // a database that has open connections.
        QSqlQuery(admin).exec(QStringLiteral("drop database if exists ") + name);
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return 0;
}
