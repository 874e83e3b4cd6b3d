// Times the product window on the stock bench data against the raw queries it runs: opening the
// window (20,000 products), moving to a product (picture and stock per warehouse summed from its
// lines), and the movement query of one product among a million lines. Runs on the embedded
// database and, when ORLENTA_TEST_PG names a server, on PostgreSQL too.
//
//   bench_inventory [scale]   scale (default 1) multiplies the data sizes: 0.05 for a quick run.
#include "benchdata.h"
#include "core/migrations.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "inventory/inventoryrules.h"
#include "inventory/titeminput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace orl;

namespace {

// Times one run of work in wall-clock milliseconds, with a fraction.
double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Returns the fastest of the given number of runs. The starting value of 1e18 is always replaced
// by the first run.
double best(int rounds, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < rounds; ++i)
        out = std::min(out, ms(work));
    return out;
}

// The ratio is took divided by raw, so 45 ms against 30 ms prints 1.50x. "ok" needs a time
// strictly below the target, so a time equal to the target prints MISSED.
void line(const char *what, double took, double raw, double target)
{
    std::printf("%-40s %9.1f ms   raw %8.1f ms   %5.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "ok" : "MISSED");
}

// Steps through a query's rows and values: what any reading of them must at least do.
double rawQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // The timed part covers prepare, exec and stepping through the rows. The cells vector is
    // destroyed inside the timed lambda, so freeing the cells counts too. A failed exec throws
    // DbError, which main catches.
    return ms([&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError(), sql);
        std::vector<QVariant> cells;
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                cells.push_back(q.value(i));
    });
}

void run(const QSqlDatabase &db, const bench::StockSizes &sizes)
{
    // The schema is created before the fill, which writes into its tables.
    ensureSchema(db, SchemaSet::Membership);
    const double filled = ms([&] { bench::fillStock(db, sizes); });
    std::printf("%d products, %d vendors, %d documents with %d lines (+%d of another company) written in %.1f s\n",
                sizes.products, sizes.vendors, sizes.documents, sizes.lines, sizes.otherLines, filled / 1000);
    // ANALYZE after the bulk fill gives PostgreSQL's planner statistics for the new rows, so the
    // timed queries run with plans chosen from real table sizes.
    if (db.driverName() == QLatin1String("QPSQL"))
        exec(db, QStringLiteral("analyze"));

    // Set before the window is built and before movementSql, which is given session().company.
    session().company = QStringLiteral("總公司");
    const ModuleContext context{
        QStringLiteral("iteminput"), QStringLiteral("B03"), {}, RightsFlags{true, true, true, true, true, true}, {}};
    // listSql fills values with what its statement binds. The same list is passed again to
    // stockSql and movementSql below, and each of them receives it afresh.
    QVariantList values;
    const QString list = inventoryrules::listSql(QString(), values);
    const double rawOpen = best(3, [&] { rawQuery(db, list, values); });
    std::unique_ptr<Titeminput> w;
    // Each round replaces w, which destroys the window from the round before. The window built in
    // the last round stays in use for all the steps below.
    const double open = best(3, [&] { w = std::make_unique<Titeminput>(nullptr, context); });
    line("open the product window", open, rawOpen, 1000);
    bench::printEngine(open, best(3, [&] { bench::engineQueryMs(db, list, values); }));

    // Move from the middle of the list, where a product has its share of lines.
    for (int i = 0; i < sizes.products / 2; ++i)
        w->Query->next();
    // Each of the five rounds moves to the next product, so the rounds time five different
    // products. The raw stock read in each round uses the key of the product just reached.
    double rawMove = 1e18, move = 1e18;
    for (int i = 0; i < 5; ++i) {
        move = std::min(move, ms([&] { w->toolbarsbnextClick(); }));
        const QString stockSql = inventoryrules::stockSql(w->key(), values);
        rawMove = std::min(rawMove, rawQuery(db, stockSql, values));
    }
    line("move to a product (picture, stock)", move, rawMove, 50);
    // The engine reads are taken for the product on which the five moves ended.
    bench::printEngine(move, best(5, [&] {
                           const QString stockSql = inventoryrules::stockSql(w->key(), values);
                           bench::engineQueryMs(db, stockSql, values);
                       }));

    // Built for the product on which the moves ended, so the raw, window and engine timings all
    // query that one product.
    const QString movementSql =
        inventoryrules::movementSql(session().company, w->key(), QStringLiteral("全部"), {}, {}, values);
    const double rawMovements = best(5, [&] { rawQuery(db, movementSql, values); });
    // After the last click, the window's two queries hold the movement lines and the per-warehouse
    // rows whose counts are printed next.
    const double movements = best(5, [&] { w->queryButtonClick(); });
    std::printf("(product %s: %d movement lines, %d warehouses)\n", qPrintable(w->key()), w->stockQuery->recordCount(),
                w->stockQuery2->recordCount());
    line("movement query of one product", movements, rawMovements, 100);
    bench::printEngine(movements, best(5, [&] { bench::engineQueryMs(db, movementSql, values); }));
}

// Parses ORLENTA_TEST_PG as key=value pairs separated by ';' and skips empty parts. The key is
// trimmed, and the value is everything after the first '=', so "host=db;password=a=b" maps
// password to "a=b".
QHash<QString, QString> pgSettings()
{
    QHash<QString, QString> p;
    for (const QString &part : qEnvironmentVariable("ORLENTA_TEST_PG").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        p.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1));
    return p;
}

QSqlDatabase openPg(const QString &connection, const QString &database)
{
    const auto p = pgSettings();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
    db.setPort(p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
    db.setUserName(p.value(QStringLiteral("user"), QStringLiteral("postgres")));
    db.setPassword(p.value(QStringLiteral("password")));
    db.setDatabaseName(database);
    if (!db.open())
        throw DbError(db.lastError(), QStringLiteral("open ") + database);
    return db;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, so the windows can be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, which fails the check below and ends with a usage
    // message and exit code 2.
    const double scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    if (scale <= 0) {
        std::fprintf(stderr, "usage: bench_inventory [scale > 0]\n");
        return 2;
    }
    const bench::StockSizes sizes = bench::StockSizes().scaled(scale);
    try {
        // The SQLite file lives in this temporary directory, which is removed when main returns.
        QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("CUSConnection1"));
            db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
            if (!db.open())
                throw DbError(db.lastError(), QStringLiteral("open bench.db"));
            std::printf("SQLite\n");
            run(db, sizes);
            db.close();
        }
        // The connection is removed only after its QSqlDatabase has gone out of scope, so that Qt
        // does not warn about a connection still in use. The name is then free for the PostgreSQL
        // run.
        QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
        if (!qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG")) {
            const QString name = QStringLiteral("orlenta_bench_inventory");
            {
                // The admin connection to the postgres database drops and recreates the bench
                // database, so every run fills an empty database.
                QSqlDatabase admin = openPg(QStringLiteral("admin"), QStringLiteral("postgres"));
                exec(admin, QStringLiteral("drop database if exists ") + name);
                exec(admin, QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
            }
            {
                std::printf("\nPostgreSQL\n");
                QSqlDatabase db = openPg(QStringLiteral("CUSConnection1"), name);
                run(db, sizes);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("CUSConnection1"));
            // The admin connection is still registered under its name, so it is fetched again to
            // drop the bench database once the run has closed.
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
            exec(admin, QStringLiteral("drop database if exists ") + name);
        }
    } catch (const DbError &e) {
        // Any DbError from either backend ends the program with its message and exit code 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
