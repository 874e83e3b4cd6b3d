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

} // namespace orl::bench
