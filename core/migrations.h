#pragma once

#include "schema.h"

#include <QSqlDatabase>

namespace orl {

enum class SchemaSet { Membership, Zipcode };

// Brings the database up to the declarative schema: creates what is missing and applies the
// numbered steps after the stored version, all in one transaction. Throws DbError.
void ensureSchema(const QSqlDatabase &db, SchemaSet set);

int storedSchemaVersion(const QSqlDatabase &db); // 0 when the database is empty

} // namespace orl
