// Times moving the whole database between the embedded file and PostgreSQL, copy and verification
// together, on 100,000 members with 200,000 phone visits, 300,000 fee bills, the stock data
// (1,000,000 lines of the bench company, 200,000 of another) and a few rows in every other table.
// Prints rows per second and, against the server, the ratio to pg_dump plus pg_restore of the
// same data. Without ORLENTA_TEST_PG only file to file is timed. BENCH_SCALE shrinks the data.
#include "benchdata.h"
#include "core/databasetransfer.h"
#include "core/migrations.h"
#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

using namespace orl;
using namespace orl::bench;

namespace {

// Reads BENCH_SCALE. Only a number in (0, 1] is used; unset, unreadable or out-of-range values
// give 1. So 0.1 stays 0.1, but 2 gives 1: the variable can shrink the data, never grow it.
double scale()
{
    bool ok = false;
    const double f = qEnvironmentVariable("BENCH_SCALE").toDouble(&ok);
    return ok && f > 0 && f <= 1 ? f : 1.0;
}

void fillRest(const QSqlDatabase &db, double factor)
{
    // Visits, bills and the filler rows are written in one transaction, committed once at the end.
    TransactionGuard guard(db);
    // Each count keeps a floor of 1. At factor 0.01, the visits become 2,000.
    const int visits = std::max(1, int(200000 * factor));
    writeRows(db, QStringLiteral("cushis"), {"comp", "cus_no", "his_date", "his_att", "his_memo"}, visits, [](int i) {
        // The member number is i / 2, so each member number gets two visits: rows 0 and 1 both go
        // to M000000. The day of month cycles 1 to 28.
        return QVariantList{QStringLiteral("總公司"), QStringLiteral("M%1").arg(i / 2, 6, 10, QLatin1Char('0')),
                            QStringLiteral("2024/05/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            QStringLiteral("家長"), QStringLiteral("詢問課程時間與費用")};
    });
    const int bills = std::max(1, int(300000 * factor));
    writeRows(db, QStringLiteral("stock_m"),
              {"comp", "stock_type", "stock_no", "stock_date", "stock_ip", "stock_name", "stock_total", "stock_sum",
               "stock_text", "stock_ar", "acct_no"},
              bills, [](int i) {
                  // Bills go round the members by i % kMembers. Every third bill, those with i % 3
                  // == 0, keeps stock_ar 1050 and acct_no "未結". The others have stock_ar 0 and
                  // acct_no "A" plus i, so i = 4 gives "A4".
                  return QVariantList{
                      QStringLiteral("總公司"),
                      QStringLiteral("會費"),
                      QStringLiteral("F%1").arg(i, 8, 10, QLatin1Char('0')),
                      QStringLiteral("20%1/%2/01").arg(15 + i % 10).arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                      QStringLiteral("M%1").arg(i % kMembers, 6, 10, QLatin1Char('0')),
                      QStringLiteral("會員%1").arg(i % kMembers),
                      1050,
                      1000,
                      50,
                      i % 3 ? 0 : 1050,
                      i % 3 ? QStringLiteral("A%1").arg(i) : QStringLiteral("未結")};
              });
    // A few rows in every table still empty.
    for (const TableDef &t : membershipTables()) {
        // Tables that already hold rows, such as members, stock and bills, get no filler rows.
        if (scalar(db, QStringLiteral("select count(*) from %1").arg(t.name)).toLongLong() > 0)
            continue;
        // Five rows numbered r = 0 to 4. Integer columns get r, float columns get r + 0.5, and
        // text columns get r + 1 as text, cut to the rightmost width characters and never fewer
        // than one.
        writeRows(db, t.name, t.columnNames(), 5, [&t](int r) {
            QVariantList v;
            for (const ColumnDef &c : t.columns)
                v << (c.type == ColumnType::Integer ? QVariant(r)
                      : c.type == ColumnType::Float ? QVariant(r + 0.5)
                                                    : QVariant(QString::number(r + 1).right(std::max(1, c.width))));
            return v;
        });
    }
    guard.commit();
}

// The total row count of all membership tables, used as the rows-per-second numerator for every
// direction.
qint64 allRows(const QSqlDatabase &db)
{
    qint64 n = 0;
    for (const TableDef &t : membershipTables())
        n += scalar(db, QStringLiteral("select count(*) from %1").arg(t.name)).toLongLong();
    return n;
}

double copyMs(const QSqlDatabase &from, const QSqlDatabase &to)
{
    // The timed span includes constructing the DatabaseTransfer and its run. A positive
    // BENCH_BATCH replaces batchRows; zero or unset leaves the default.
    return timedMs([&] {
        DatabaseTransfer transfer(from, to);
        if (const int rows = qEnvironmentVariableIntValue("BENCH_BATCH"); rows > 0)
            transfer.batchRows = rows;
        transfer.run(false);
    });
}

void report(const char *what, double ms, qint64 rows, double target)
{
    // Rows per second is rows over seconds: 1,600,000 rows in 40 s gives 40,000 rows/s. The target
    // is in milliseconds, and "ok" needs a strictly shorter time.
    std::printf("%-36s %9.1f s   %9.0f rows/s   target < %.0f s %s\n", what, ms / 1000, rows / (ms / 1000),
                target / 1000, ms < target ? "ok" : "MISSED");
}

// pg_dump of one database and pg_restore of it into another: the server's own way of moving it.
double dumpRestoreMs(const QString &from, const QString &to, const QString &file)
{
    QHash<QString, QString> p;
    // ORLENTA_TEST_PG holds key=value pairs separated by ';'. Each key is trimmed, and its value
    // is everything after the first '='. So "host=db;port=5433" gives host db and port 5433, and
    // the defaults fill any key left out.
    for (const QString &part : qEnvironmentVariable("ORLENTA_TEST_PG").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        p.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1));
    const QString dump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    const QString restore = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    // -1 when either tool is not on the path. main prints the comparison only for a positive time.
    if (dump.isEmpty() || restore.isEmpty())
        return -1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through PGPASSWORD because pg_dump and pg_restore take no password
    // argument.
    env.insert(QStringLiteral("PGPASSWORD"), p.value(QStringLiteral("password")));
    const QStringList conn{QStringLiteral("--host=") + p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")),
                           QStringLiteral("--port=") + p.value(QStringLiteral("port"), QStringLiteral("5432")),
                           QStringLiteral("--username=") + p.value(QStringLiteral("user"), QStringLiteral("postgres"))};
    // Each tool runs to completion with no time limit. A non-zero exit prints its error output,
    // but the timing still counts the failed run.
    const auto run = [&](const QString &program, const QStringList &args) {
        QProcess proc;
        proc.setProcessEnvironment(env);
        proc.start(program, conn + args);
        proc.waitForFinished(-1);
        if (proc.exitCode() != 0)
            std::fprintf(stderr, "%s\n", proc.readAllStandardError().constData());
    };
    return timedMs([&] {
        // The custom format is used because pg_restore does not read plain SQL dumps.
        run(dump,
            {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file, QStringLiteral("--dbname=") + from});
        run(restore, {QStringLiteral("--dbname=") + to, file});
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The temporary directory holds the source, both copies and the dump file, and is removed when
    // main returns.
    QTemporaryDir dir;
    const double factor = scale();
    QSqlDatabase file = createBenchDatabase(QStringLiteral("file"), dir.filePath(QStringLiteral("source.db")));
    if (!file.isOpen())
        return 1;
    try {
        const double filled = timedMs([&] {
            StockSizes sizes;
            // Below factor 1 the stock sizes are scaled; otherwise the defaults are used.
            fillStock(file, factor < 1 ? sizes.scaled(factor) : sizes);
            fillRest(file, factor);
        });
        const qint64 rows = allRows(file);
        std::printf("%lld rows in %zu tables written in %.1f s\n", rows, membershipTables().size(), filled / 1000);

        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        copy.setDatabaseName(dir.filePath(QStringLiteral("copy.db")));
        copy.open();
        report("embedded -> embedded", copyMs(file, copy), rows, 60000);

        if (qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG")) {
            std::printf("ORLENTA_TEST_PG not set: the server directions were not timed\n");
            return 0;
        }
        // The server database is dropped, recreated and left without the schema, so the copy
        // starts from a bare database.
        QSqlDatabase server = createBenchPostgres(QStringLiteral("server"), QStringLiteral("orl_bench_xfer"), false);
        if (!server.isOpen())
            return 1;
        const double toServer = copyMs(file, server);
        report("embedded -> PostgreSQL", toServer, rows, 60000);

        QSqlDatabase back = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("back"));
        back.setDatabaseName(dir.filePath(QStringLiteral("back.db")));
        back.open();
        report("PostgreSQL -> embedded", copyMs(server, back), rows, 60000);

        QSqlDatabase restored =
            createBenchPostgres(QStringLiteral("restored"), QStringLiteral("orl_bench_xfer2"), false);
        restored.close();
        const double native = dumpRestoreMs(QStringLiteral("orl_bench_xfer"), QStringLiteral("orl_bench_xfer2"),
                                            dir.filePath(QStringLiteral("x.dump")));
        // The ratio is the transfer time over the native time: 30 s against 20 s prints 1.50x.
        if (native > 0)
            std::printf("pg_dump + pg_restore of the same data %9.1f s   embedded -> PostgreSQL is %.2fx that\n",
                        native / 1000, toServer / native);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
