#pragma once

#include <QSqlDatabase>

namespace orl {

// Fills a new postal-code database with the codes shipped with the program (one row per city and
// district, English names included) when its schema reaches the given version.
void insertZipcodeRows(const QSqlDatabase &db, int version);

} // namespace orl
