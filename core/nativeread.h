#pragma once

#include "datasetcells.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

namespace orl {

// Reads the rows of a query through the connection's own client library (the SQLite C interface,
// libpq), decoding each column once into the value QSqlQuery would give for it, straight into
// cells. Returns false, having kept nothing, when this way doesn't apply: another driver, a bound
// value or a result type it doesn't decode, a busy connection, or (on SQLite) a statement that
// fails, so that the caller reads through QSqlQuery and reports its error. Throws DbError when a
// PostgreSQL statement fails.
bool readNative(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QStringList &fieldNames,
                DatasetCells &cells);

// The statement with its ? placeholders (outside quoted text) numbered $1, $2 ... as PostgreSQL
// takes them.
QString numberedPlaceholders(const QString &sql);

} // namespace orl
