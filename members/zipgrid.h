#pragma once

#include "framework/frmcolordbgrid.h"

namespace orl {

// The postal-code grids of the address wizard: light green and white rows, the current row
// light pink, black text.
class ZipGridDelegate : public ColorGridDelegate
{
    Q_OBJECT
public:
    static inline const QColor kOddRow{221, 252, 205};
    static inline const QColor kCurrent{255, 238, 238};

    explicit ZipGridDelegate(TfrmColorDBGrid *frame);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TfrmColorDBGrid *m_frame;
};

// The columns of ZIPCODE with their captions.
std::vector<GridColumn> zipcodeColumns();

// Shows a postal-code dataset in a grid frame with the colours above.
void showZipcodes(TfrmColorDBGrid *grid, Dataset *dataset);

} // namespace orl
