#pragma once

#include "datasetmodel.h"

#include <QFrame>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class QAction;
class QMenu;

namespace orl {

class TfrmColorDBGrid;

// Draws one grid cell: its background, the thin silver lines along its bottom and right edges, its text.
void paintGridCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QColor &back,
                   const QColor &fore, bool borders = true);

// Paints a cell by the grid's colours: cream and white rows, the current record blue, thin borders.
class ColorGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ColorGridDelegate(TfrmColorDBGrid *frame);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    TfrmColorDBGrid *m_frame;
};

// The grid frame of nearly every list: a data grid over one dataset, with its colours, Enter as
// a move to the next column, one record per wheel notch, and a popup menu with search and exports.
class TfrmColorDBGrid : public QFrame
{
    Q_OBJECT
public:
    static inline const QColor kOddRow{255, 251, 240};
    static inline const QColor kCurrent{0, 68, 255};
    static inline const QColor kTitle{192, 220, 192};
    static inline const QColor kBorder{192, 192, 192};
    static inline const QColor kPlainOddRow{221, 252, 205};

    explicit TfrmColorDBGrid(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset, std::vector<GridColumn> columns = {});
    Dataset *dataset() const { return m_dataset; }
    DatasetModel *model() const { return m_model; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setColumnHidden(int column, bool hidden);
    void setPickList(int column, const QStringList &items);
    // A click on a title sorts by its column instead of opening the menu: descending first (the
    // title gets " ▼"), then ascending (" ▲"), alternating; the other titles return to their captions.
    void setTitleSort(bool on) { m_titleSort = on; }
    QString titleCaption(int column) const;
    // The plainer grid of the SMS wizard: light green odd rows, no cell borders, neither the popup
    // menu nor anything on a title click.
    void setPlainStyle();
    bool isPlain() const { return m_plain; }
    QColor oddRowColour() const { return m_plain ? kPlainOddRow : kOddRow; }

    QTableView *DBGrid1;
    QMenu *PopupMenu1;
    QAction *N2;
    QAction *N3;
    QAction *N4;
    QAction *N5;
    QAction *N1;
    QAction *EXCEL1;

    // Hands the text of a cell being edited to the dataset and closes the cell editor.
    void commitEdit();
    // The column of the focused cell.
    int focusedColumn() const;
    void setFocusedColumn(int column);

    bool DBGrid1KeyPress(QKeyEvent *event);
    void DBGrid1TitleClick(int column, const QPoint &globalPos);
    void N2Click();
    void N3Click();
    void N4Click();
    void N1Click();
    void EXCEL1Click();
    // The exports behind N1 and EXCEL1, also for a list shown outside a dataset grid.
    static void exportCsv(QWidget *parent, QTableView *view);
    static void exportXlsx(QWidget *parent, QTableView *view);
    // Export file names.
    static QString csvPath();
    static QString xlsxPath();

signals:
    // The "…" button of a column's cell editor was pressed (GridColumn::ellipsis).
    void ellipsisClicked(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncFromDataset();
    void sortFocused(bool ascending);
    void sortByTitle(int column);

    QPointer<Dataset> m_dataset;
    DatasetModel *m_model = nullptr;
    bool m_syncing = false;
    int m_wheelRest = 0;
    bool m_titleSort = false;
    bool m_plain = false;
    QStringList m_captions; // the columns' own captions, for the title sort
};

} // namespace orl
