#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace orl {

enum class ColumnType { Text, Memo, Integer, Float };

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int width = 0;   // characters, Text only
    int since = 1;   // schema version that added the column
    int widened = 0; // schema version that gave a text column its present width, 0: none
};

struct IndexDef {
    QStringList columns;
    int since = 1; // schema version that added the index
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> uniqueKeys;
    std::vector<IndexDef> indexes;
    int since = 1;
    // How a message names one row: a caption and the columns that tell rows apart for an operator.
    QString caption;
    QStringList nameColumns;

    const ColumnDef *column(const QString &name) const;
    QStringList columnNames() const;
};

// Every table carries this hidden surrogate key; datasets write rows back by it.
inline constexpr const char *kRowIdColumn = "rid";

// Tables of the membership database, in their documented column order.
const std::vector<TableDef> &membershipTables();
// The postal-code database.
const std::vector<TableDef> &zipcodeTables();

const TableDef *findTable(const QString &name);

// Highest version the declarative schema describes.
int currentSchemaVersion();

} // namespace orl
