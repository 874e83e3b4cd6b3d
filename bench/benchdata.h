#pragma once

#include <QSqlDatabase>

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
