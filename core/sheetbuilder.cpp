/*
 * Turns cells fed in reading order into a SheetTable, counting them against SheetLimits so an
 * oversized sheet throws SheetError before its memory is taken. startRow opens a row and ends any
 * open one, set fills the open row, endRow files that row, and take ends the last row and hands
 * the table over. The first row ended becomes the headings, even when blank, and later rows
 * without cells are dropped.
 */
#include "sheetbuilder.h"

#include <algorithm>
#include <cmath>

namespace orl {

// Example: 12.0 gives "12" and 3.5 gives "3.5"; fractions and magnitudes from 1e15 up keep 15
// significant digits.
QString sheetNumberText(double v)
{
    // The range check comes first: converting a NaN or a huge value to an integer is undefined.
    if (std::isfinite(v) && std::abs(v) < 1e15 && v == std::trunc(v))
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString SheetRow::value(int column) const
{
    // Binary search works because set keeps the cells sorted by column.
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const SheetCell &c, int col) { return c.column < col; });
    return at != cells.end() && at->column == column ? at->text : QString();
}

QStringList SheetRow::texts() const
{
    QStringList out;
    for (const SheetCell &c : cells) {
        // Gaps are padded so the list index is the column: cells at 0 and 3 give four entries.
        while (out.size() < c.column)
            out << QString();
        out << c.text;
    }
    return out;
}

SheetBuilder::SheetBuilder(const QString &sheetName, const SheetLimits &limits)
    : m_sheet(sheetName)
    , m_limits(limits)
{
}

void SheetBuilder::startRow(int number)
{
    endRow();
    if (number > m_limits.rows)
        throw SheetError(QStringLiteral("工作表 \"%1\" 超過 %2 列的上限").arg(m_sheet).arg(m_limits.rows));
    m_row = SheetRow{number, {}};
    m_inRow = true;
}

void SheetBuilder::set(int column, QString text)
{
    if (!m_inRow)
        return;
    if (column < 0)
        throw SheetError(QStringLiteral("工作表 \"%1\" 第 %2 列的儲存格位置錯誤").arg(m_sheet).arg(m_row.number));
    if (column >= m_limits.columns)
        throw SheetError(QStringLiteral("工作表 \"%1\" 第 %2 列超過 %3 欄的上限")
                             .arg(m_sheet)
                             .arg(m_row.number)
                             .arg(m_limits.columns));
    auto &cells = m_row.cells;
    auto at = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const SheetCell &c, int col) { return c.column < col; });
    const bool present = at != cells.end() && at->column == column;
    if (text.isEmpty()) {
        if (present) {
            cells.erase(at);
            --m_cells;
        }
        return;
    }
    if (present) {
        at->text = std::move(text);
        return;
    }
    // The cell count covers the whole sheet, not one row; replacing a value adds nothing, and
    // clearing one gives its slot back.
    if (m_cells >= m_limits.cells)
        throw SheetError(QStringLiteral("工作表 \"%1\" 超過 %2 個儲存格的上限").arg(m_sheet).arg(m_limits.cells));
    ++m_cells;
    cells.insert(at, SheetCell{column, std::move(text)});
}

void SheetBuilder::endRow()
{
    if (!m_inRow)
        return;
    m_inRow = false;
    if (!m_headingDone) {
        m_table.headings = m_row.texts();
        m_headingDone = true;
    } else if (!m_row.cells.empty()) {
        m_table.rows.push_back(std::move(m_row));
    }
    m_row = SheetRow();
}

SheetTable SheetBuilder::take()
{
    endRow();
    return std::move(m_table);
}

} // namespace orl
