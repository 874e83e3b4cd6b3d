#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QTableView;

namespace orl {

// What an export writes: the visible columns of a grid in their on-screen order, as displayed.
struct ExportTable {
    QStringList captions;
    std::vector<bool> leftAligned;
    std::vector<QStringList> rows;
};

ExportTable exportTableOf(const QTableView &view);

// Header line and one line per row, every value followed by "," with its own commas removed.
// UTF-8 with a byte-order mark, so spreadsheet programs read the Chinese text. False with a reason on failure.
bool writeCsv(const QString &path, const ExportTable &table, QString *error);
// A workbook with the captions in row 1 and the rows below; left-aligned columns are text-formatted
// so numbers keep their leading zeros, other columns store numbers as numbers.
bool writeXlsx(const QString &path, const ExportTable &table, QString *error);

} // namespace orl
