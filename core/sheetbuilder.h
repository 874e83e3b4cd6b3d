#pragma once

#include "sheetreader.h"

namespace orl {

// A number as a cell shows it: whole numbers without decimals, since member numbers and phone
// numbers are often typed as numbers.
QString sheetNumberText(double v);

// Collects the rows of one sheet into a SheetTable, refusing a sheet beyond the limits before
// it grows past them.
class SheetBuilder
{
public:
    SheetBuilder(const QString &sheetName, const SheetLimits &limits);

    // Starts the row of that number (the first row is 1); the first row started gives the
    // headings. A row still open ends first.
    void startRow(int number);
    // A value of the current row (the first column is 0); a blank one takes no room.
    void set(int column, QString text);
    void endRow();
    SheetTable take();

private:
    QString m_sheet;
    SheetLimits m_limits;
    SheetTable m_table;
    SheetRow m_row;
    bool m_inRow = false;
    bool m_headingDone = false;
    qsizetype m_cells = 0;
};

} // namespace orl
