#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orl {

// A workbook that can't be read as asked: not a workbook, no such sheet, a damaged part.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A row of a worksheet: its number as the spreadsheet shows it (the first row is 1) and its cells.
struct SheetRow {
    int number = 0;
    QStringList cells;
};

// One worksheet as text: the first row gives the column headings, the other rows follow in order.
// Rows without any value are left out.
struct SheetTable {
    QStringList headings;
    std::vector<SheetRow> rows;

    // Index of the heading, -1 when absent. Blanks around a heading and the case of its letters
    // don't count: people type "Mail " for "mail".
    int column(const QString &heading) const;
    // The cell of a row under a column index; empty beyond the row's end or for -1.
    static QString cell(const SheetRow &row, int column)
    {
        return column >= 0 && column < row.cells.size() ? row.cells[column] : QString();
    }
};

// Reads the named sheet of an Excel 97-2003 (.xls) or Excel 2007+ (.xlsx) workbook, told apart
// by their content; small .xls workbooks, kept in their compound file's mini stream, included. Numbers come as plain
// text ("12", "3.5"); dates of .xls files as "yyyy/mm/dd". Throws SheetError.
SheetTable readSheet(const QString &path, const QString &sheetName);

// The sheet names of a workbook, in order. Throws SheetError.
QStringList sheetNames(const QString &path);

} // namespace orl
