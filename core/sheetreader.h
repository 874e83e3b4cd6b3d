#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace orl {

// A workbook that can't be read as asked: not a workbook, no such sheet, a damaged part, more
// than a limit allows.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What a workbook may hold. Each is checked before the memory it guards is taken, so a hostile
// file is refused and never exhausts the program.
struct SheetLimits {
    int rows = 1048576;             // Excel's own last row
    int columns = 16384;            // A to XFD
    qsizetype cells = 2000000;      // cells with a value in one sheet; also the strings an .xls shares
    qint64 fileBytes = 100LL << 20; // an .xls workbook, which is read whole
    qint64 partBytes = 100LL << 20; // one part of an .xlsx workbook, inflated
    int ratio = 200;                // inflated to compressed, for parts above ratioFloor
    qint64 ratioFloor = 1LL << 20;
};

struct SheetCell {
    int column = 0; // the first column is 0
    QString text;
};

// A row of a worksheet: its number as the spreadsheet shows it (the first row is 1) and its cells
// that have a value, in column order. Blank cells take no room, so a row with one value in its
// last column stays small.
struct SheetRow {
    int number = 0;
    std::vector<SheetCell> cells;

    // The value under a column index; empty for a blank cell or -1.
    QString value(int column) const;
    // The values from the first column to the last one with a value, blank cells as "".
    QStringList texts() const;
};

// One worksheet as text: the first row gives the column headings, the other rows follow in order.
// Rows without any value are left out.
struct SheetTable {
    QStringList headings;
    std::vector<SheetRow> rows;

    // Index of the heading, -1 when absent. Blanks around a heading and the case of its letters
    // don't count: people type "Mail " for "mail".
    int column(const QString &heading) const;
    // The cell of a row under a column index; empty for a blank cell or -1.
    static QString cell(const SheetRow &row, int column) { return row.value(column); }
};

// Reads the named sheet of an Excel 97-2003 (.xls, BIFF8) or Excel 2007+ (.xlsx) workbook, told
// apart by their content; small .xls workbooks, kept in their compound file's mini stream,
// included. Numbers come as plain text ("12", "3.5"); dates of .xls files as "yyyy/mm/dd".
// Throws SheetError, also for a workbook beyond the limits.
SheetTable readSheet(const QString &path, const QString &sheetName, const SheetLimits &limits = {});

// The sheet names of a workbook, in order. Throws SheetError.
QStringList sheetNames(const QString &path, const SheetLimits &limits = {});

} // namespace orl
