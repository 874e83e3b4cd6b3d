#pragma once

#include <QSqlDatabase>

namespace orl {

// Fills a new postal-code database with the street rows shipped with the program (every street
// and number range of every district, with English names) when its schema reaches the given
// version. Runs inside the schema's transaction.
void insertZipcodeRows(const QSqlDatabase &db, int version);

// Brings the postal-code database to the current schema, then replaces the district rows that
// earlier versions shipped with the street rows, but only while the table holds exactly those
// rows: a table an operator has edited is left as it is. True when the rows were replaced.
// Throws DbError.
bool prepareZipcodeDatabase(const QSqlDatabase &db);

} // namespace orl
