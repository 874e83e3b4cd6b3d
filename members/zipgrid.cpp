/*
 * Provides the zip code grid: a delegate that paints striped rows and marks the current record,
 * the column list for the zip code table, and showZipcodes, which binds a dataset to a
 * TfrmColorDBGrid with those columns and that delegate.
 */
#include "zipgrid.h"

#include <QHeaderView>
#include <QPainter>

namespace orl {

ZipGridDelegate::ZipGridDelegate(TfrmColorDBGrid *frame)
    : ColorGridDelegate(frame)
    , m_frame(frame)
{
}

void ZipGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Dataset *ds = m_frame->dataset();
    // The current row is the dataset's record number; without a dataset no row is current.
    const bool current = ds && index.row() == ds->recNo();
    const bool focusedCell = current && !m_frame->isReadOnly() && index.column() == m_frame->focusedColumn();
    // Grid rows count from 0, so rows 0, 2 and 4 are the first, third and fifth on screen and get
    // the odd-row color.
    QColor back = index.row() % 2 == 0 ? kOddRow : QColor(Qt::white);
    // The current row takes the current color, except its focused cell in an editable grid, which
    // keeps the stripe color.
    if (current && !focusedCell)
        back = kCurrent;
    paintGridCell(painter, option, index, back, Qt::black);
}

std::vector<GridColumn> zipcodeColumns()
{
    std::vector<GridColumn> cols = {
        {QStringLiteral("ZIP"), QStringLiteral("郵遞區號"), 80},
        {QStringLiteral("CITY"), QStringLiteral("縣（市）"), 80},
        {QStringLiteral("AREA"), QStringLiteral("鄉鎮區（市）"), 100},
        {QStringLiteral("ROAD"), QStringLiteral("街路村里"), 140},
        {QStringLiteral("NUM"), QStringLiteral("號碼範圍"), 140},
        {QStringLiteral("ECITY"), QStringLiteral("縣市英文"), 130},
        {QStringLiteral("EAREA"), QStringLiteral("鄉鎮區英文"), 150},
        {QStringLiteral("EROAD"), QStringLiteral("街路英文"), 180},
    };
    // Codes are text: keep them on the left like the names.
    for (GridColumn &c : cols)
        c.alignment = Qt::AlignLeft;
    return cols;
}

void showZipcodes(TfrmColorDBGrid *grid, Dataset *dataset)
{
    // Setting the dataset first means the delegate paints over columns that already exist.
    grid->setDataset(dataset, zipcodeColumns());
    grid->DBGrid1->setItemDelegate(new ZipGridDelegate(grid));
    // Room for five-digit row numbers; a minimum wider than the frame's fixed width would lie over
    // the first column.
    grid->DBGrid1->verticalHeader()->setFixedWidth(46);
}

} // namespace orl
