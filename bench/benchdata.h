#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace orl::bench {

inline constexpr int kMembers = 100000; // members of the company the benches work in ("總公司")
inline constexpr int kOthers = 20000;   // another company's members, which the queries must pass over

// A new embedded database file under the connection name, with the schema and the bench members; prints
// how long writing took. Not open (and a message printed) when it can't be made.
QSqlDatabase createBenchDatabase(const QString &connection, const QString &file);

// Writes the bench members into a database that has the membership schema; throws DbError.
void fillMembers(const QSqlDatabase &db);

// The stock bench data: products, vendors, three warehouses per company, and purchases, returns
// and adjustments over five years in the company the benches work in ("總公司"), with a share of
// lines in another company that the queries must pass over.
struct StockSizes {
    int products = 20000;
    int vendors = 50;
    int documents = 50000;   // of "總公司"
    int lines = 1000000;     // of "總公司"
    int otherLines = 200000; // of "分公司"

    // Every count times the factor (at least one of each), for a quick run.
    StockSizes scaled(double factor) const;
};

// Writes the stock bench data in one transaction, many rows per bound statement; throws DbError.
void fillStock(const QSqlDatabase &db, const StockSizes &sizes);

} // namespace orl::bench

namespace orl::bench {

inline constexpr int kPrepayments = 50000; // prepayments of the bench company
inline constexpr int kUsageRows = 150000;  // portions taken from them, three each

// Milliseconds of wall time one run of work takes, and the best of a few runs.
double timedMs(const std::function<void()> &work);
double bestMs(int rounds, const std::function<void()> &work);
// Runs a statement with its bound values and steps every value of every row into memory: the least
// any reading of those rows does. Milliseconds.
double rawQueryMs(const QSqlDatabase &db, const QString &sql, const QVariantList &values);

// A fresh PostgreSQL database of the given name with the membership schema, on the server that
// ORLENTA_TEST_PG names ("host=..;port=..;user=..;password=.."). Not open (and a message printed) when
// it can't be made. Without withSchema the database is left empty.
QSqlDatabase createBenchPostgres(const QString &connection, const QString &name, bool withSchema = true);

// Writes the bench prepayments of "總公司" with their usage rows (the balances agree), in one
// transaction with multi-row inserts; throws DbError.
void fillPrepayments(const QSqlDatabase &db);

inline constexpr int kServiceDocuments = 300000; // charge documents of the bench company

// Writes charge documents of "總公司" (two lines and a receipt each, fully paid, 90 a day from
// 2015/01/01, members M000000 on) in one transaction with multi-row inserts; throws DbError. Another
// company given writes the same numbers there.
void fillServiceDocuments(const QSqlDatabase &db, int documents = kServiceDocuments,
                          const QString &company = QStringLiteral("總公司"));

// Writes rows many to a statement with every value bound, in the caller's transaction; throws DbError.
void writeRows(const QSqlDatabase &db, const QString &table, const QStringList &columns, int rows,
               const std::function<QVariantList(int row)> &values);

} // namespace orl::bench

namespace orl::bench {

// One timing as the benches print it: took, the raw queries' time, the ratio and the target; then, when
// the raw reads went through rawQueryMs, the engine's own time for them and the ratio to it.
void printTiming(const char *what, double took, double raw, double target);

// The same statement through the engine's own client library (the SQLite C interface, libpq), every
// value of every row stepped over as text: the least the database itself does. Milliseconds; 0 for
// another driver. rawQueryMs does this beside its own read; the best round of bestMs is kept for
// takeEngineMs (then forgotten).
double engineQueryMs(const QSqlDatabase &db, const QString &sql, const QVariantList &values);
double takeEngineMs();
// A line under a timing: the engine's time and the ratio to it, and, with a target ratio, whether it
// is met.
void printEngine(double took, double engine, double targetRatio = 0);

// Runs the bench on a fresh embedded database and then, when ORLENTA_TEST_PG names a server, on a
// fresh PostgreSQL database of that name, both with the membership schema as "CUSConnection1".
// Returns the exit code: 1 when a database can't be made or the bench throws.
int runOnBothBackends(const QString &pgDatabase,
                      const std::function<void(const QSqlDatabase &db, const char *backend)> &bench);

} // namespace orl::bench
