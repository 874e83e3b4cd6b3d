/*
 * Shows a Dataset in a QTableView held by TfrmColorDBGrid and keeps the grid's current cell and
 * the dataset's current record in step, in both directions. ColorGridDelegate paints rows in
 * alternating colours with the current record and cell highlighted. It edits cells with a line
 * edit or an editable pick-list combo, optionally with an ellipsis button. The frame routes Enter
 * and the mouse wheel through its event filter, and offers sorting, a prefix search and CSV or
 * xlsx export from a context menu or header clicks. m_syncing guards the two-way sync against
 * feedback, and setDataset installs the model the other methods work on.
 */
#include "frmcolordbgrid.h"

#include "desktop.h"
#include "dialogs.h"
#include "gridexport.h"
#include "uifonts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orl {

void paintGridCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QColor &back,
                   const QColor &fore, bool borders)
{
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, back);
    if (borders) {
        // Only the bottom and right edges are drawn; neighbouring cells supply the others, which
        // gives one-pixel lines between cells.
        painter->setPen(TfrmColorDBGrid::kBorder);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
    }
    painter->setPen(fore);
    painter->setFont(option.font);
    const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    // Text is inset four pixels on each side and kept off the bottom border line, then cut with an
    // ellipsis at the right when it is too wide.
    const QRect textRect = r.adjusted(4, 0, -4, -1);
    const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, int(align | Qt::AlignVCenter), text);
    painter->restore();
}

ColorGridDelegate::ColorGridDelegate(TfrmColorDBGrid *frame)
    : QStyledItemDelegate(frame)
    , m_frame(frame)
{
}

void ColorGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Dataset *ds = m_frame->dataset();
    // The current row is the dataset's record, not the view's selection, so the highlight follows
    // the dataset.
    const bool current = ds && index.row() == ds->recNo();
    const bool focusedCell = current && !m_frame->isReadOnly() && index.column() == m_frame->focusedColumn();
    // Zero-based even rows (the first, third and so on) take oddRowColour; the others are white.
    QColor back = index.row() % 2 == 0 ? m_frame->oddRowColour() : QColor(Qt::white);
    QColor fore = Qt::black;
    // In an editable grid the focused cell is drawn in inverse colours inside the highlighted
    // current row.
    if (focusedCell) {
        back = Qt::white;
        fore = TfrmColorDBGrid::kCurrent;
    } else if (current) {
        back = TfrmColorDBGrid::kCurrent;
        fore = Qt::white;
    }
    // Plain style draws no cell borders.
    paintGridCell(painter, option, index, back, fore, !m_frame->isPlain());
}

QWidget *ColorGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const DatasetModel *model = m_frame->model();
    const GridColumn &col = model->columns()[size_t(index.column())];
    QLineEdit *line = nullptr;
    QWidget *editor = nullptr;
    if (!col.pickList.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // NoInsert keeps typed values out of the pick list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(col.pickList);
        // The settings below go to the combo's own line edit, so both kinds of editor are treated
        // alike.
        line = combo->lineEdit();
        editor = combo;
    } else {
        line = new QLineEdit(parent);
        editor = line;
    }
    line->setFrame(false);
    if (col.ellipsis) {
        // A small button inside the editor's right edge; the text stops short of it.
        auto *button = new QToolButton(line);
        button->setText(QStringLiteral("…"));
        button->setAccessibleName(col.caption.isEmpty() ? col.field : col.caption);
        button->setCursor(Qt::ArrowCursor);
        button->setFixedWidth(18);
        // The button sits at the cell's right edge at full cell height, and the right text margin
        // keeps typed text from running under it.
        button->setGeometry(option.rect.width() - 18, 0, 18, option.rect.height());
        line->setTextMargins(0, 0, 18, 0);
        const int column = index.column();
        TfrmColorDBGrid *frame = m_frame;
        // The column is captured when the editor is created, so the signal names the column this
        // editor was opened in.
        connect(button, &QToolButton::clicked, frame, [frame, column] { emit frame->ellipsisClicked(column); });
    }
    // For text columns of a known table, the editor refuses more characters than the column width;
    // field names are looked up lower-cased.
    if (const TableDef *t = model->dataset()->table())
        if (const ColumnDef *c = t->column(col.field.toLower()); c && c->type == ColumnType::Text)
            line->setMaxLength(c->width);
    line->setAlignment(model->alignment(index.column()));
    editor->setFont(option.font);
    return editor;
}

void ColorGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
}

void ColorGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The edit text is written, so a combo value need not be one of its items.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        model->setData(index, combo->currentText());
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text());
}

bool ColorGridDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // Enter in a cell being edited keeps the value and moves on to the next column, as Tab does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto *w = qobject_cast<QWidget *>(editor);
            // While the combo's list is open, Enter is left to the combo so it can pick the
            // highlighted item.
            if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view()->isVisible())
                return QStyledItemDelegate::eventFilter(editor, event);
            emit commitData(w);
            // EditNextItem lets the view open the next editable cell, as Tab does.
            emit closeEditor(w, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

TfrmColorDBGrid::TfrmColorDBGrid(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TfrmColorDBGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("資料表"));
    DBGrid1->setFont(uiFont(10));
    DBGrid1->setItemDelegate(new ColorGridDelegate(this));
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setShowGrid(false);
    DBGrid1->setWordWrap(false);
    // Editing stays off until setReadOnly(false) is called.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->setFixedWidth(14);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setFixedHeight(24);
    DBGrid1->setStyleSheet(
        QStringLiteral("QTableView { background: silver; border: 1px solid gray; }"
                       "QHeaderView::section { background: rgb(192, 220, 192); border: none;"
                       " border-right: 1px solid gray; border-bottom: 1px solid gray; padding: 2px; }"));
    layout->addWidget(DBGrid1);
    // Key presses on the view and wheel events on its viewport come to this frame's eventFilter.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    N2 = PopupMenu1->addAction(QStringLiteral("&升序"), this, &TfrmColorDBGrid::N2Click);
    N3 = PopupMenu1->addAction(QStringLiteral("&降序"), this, &TfrmColorDBGrid::N3Click);
    N4 = PopupMenu1->addAction(QStringLiteral("&起始搜尋"), this, &TfrmColorDBGrid::N4Click);
    N5 = PopupMenu1->addSeparator();
    N1 = PopupMenu1->addAction(QStringLiteral("&匯出資料"), this, &TfrmColorDBGrid::N1Click);
    EXCEL1 = PopupMenu1->addAction(QStringLiteral("匯出&EXCEL"), this, &TfrmColorDBGrid::EXCEL1Click);
    // The ascending and descending entries stay built but are hidden from the menu.
    N2->setVisible(false);
    N3->setVisible(false);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Plain style shows no context menu.
        if (!m_plain)
            PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos));
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column, QCursor::pos()); });
}

void TfrmColorDBGrid::setDataset(Dataset *dataset, std::vector<GridColumn> columns)
{
    m_dataset = dataset;
    // The old model is deleted before the view gets the new one. An empty columns list keeps the
    // model's own columns.
    delete m_model;
    m_model = new DatasetModel(dataset, this);
    if (!columns.empty())
        m_model->setColumns(std::move(columns));
    DBGrid1->setModel(m_model);
    const auto &cols = m_model->columns();
    m_captions.clear();
    // Captions are kept here without sort marks, so sortByTitle can restore them.
    for (const GridColumn &c : cols)
        m_captions << c.caption;
    for (int c = 0; c < int(cols.size()); ++c) {
        if (cols[size_t(c)].width > 0)
            DBGrid1->setColumnWidth(c, cols[size_t(c)].width);
        DBGrid1->setColumnHidden(c, !cols[size_t(c)].visible);
        // A refused value is named by the caption the operator sees, unless the window named it.
        const GridColumn &col = cols[size_t(c)];
        // A displayLabel equal to the field name means no label was set, and only then is the
        // caption used.
        if (dataset && !col.caption.isEmpty() && dataset->displayLabel(col.field) == col.field)
            dataset->setDisplayLabel(col.field, col.caption);
    }
    // UniqueConnection keeps repeated setDataset calls with the same dataset from connecting
    // twice.
    connect(dataset, &Dataset::afterScroll, this, &TfrmColorDBGrid::syncFromDataset, Qt::UniqueConnection);
    connect(dataset, &Dataset::rowsReset, this, &TfrmColorDBGrid::syncFromDataset, Qt::UniqueConnection);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &before) {
                // m_syncing is set while the frame itself moves the current index, so such a move
                // is not sent back to the dataset.
                if (m_syncing || !m_dataset || !now.isValid())
                    return;
                if (now.row() != m_dataset->recNo()) {
                    // The dataset may refuse or alter the move. If it ends on another record, the
                    // grid is put back on the dataset's record.
                    m_dataset->moveTo(now.row());
                    if (m_dataset->recNo() != now.row())
                        syncFromDataset();
                }
                // Repaints so the current-row colours follow the move.
                DBGrid1->viewport()->update();
                Q_UNUSED(before);
            });
    syncFromDataset();
}

void TfrmColorDBGrid::syncFromDataset()
{
    if (!m_dataset || !m_model)
        return;
    m_syncing = true;
    const int row = m_dataset->recNo();
    // A negative record number, as for an empty dataset, leaves the current index alone.
    if (row >= 0) {
        int column = focusedColumn();
        // Keeps the operator's column across record moves; when there is none, or it is hidden,
        // the first visual column is used.
        if (column < 0 || DBGrid1->isColumnHidden(column))
            column = DBGrid1->horizontalHeader()->logicalIndex(0);
        const QModelIndex index = m_model->index(row, std::max(column, 0));
        if (DBGrid1->currentIndex() != index)
            DBGrid1->setCurrentIndex(index);
        DBGrid1->scrollTo(index);
    }
    m_syncing = false;
    DBGrid1->viewport()->update();
}

void TfrmColorDBGrid::setReadOnly(bool readOnly)
{
    if (m_model)
        m_model->setReadOnly(readOnly);
    // An editable grid opens an editor on a double click, on a click on the selected cell, or on
    // typing.
    DBGrid1->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
}

bool TfrmColorDBGrid::isReadOnly() const
{
    // Without a model the grid counts as read-only.
    return !m_model || m_model->isReadOnly();
}

void TfrmColorDBGrid::setColumnHidden(int column, bool hidden)
{
    DBGrid1->setColumnHidden(column, hidden);
}

void TfrmColorDBGrid::setPickList(int column, const QStringList &items)
{
    // createEditor reads the pick list, so a change applies to the next editor opened; a model
    // must already be set.
    m_model->column(column).pickList = items;
}

void TfrmColorDBGrid::commitEdit()
{
    // An open editor on the current cell writes its text and closes; with no editor nothing
    // happens.
    QWidget *editor = DBGrid1->indexWidget(DBGrid1->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = DBGrid1->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

int TfrmColorDBGrid::focusedColumn() const
{
    return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : -1;
}

void TfrmColorDBGrid::setFocusedColumn(int column)
{
    // The row is the dataset's record, clamped to 0. The index is set under m_syncing so the
    // dataset is not moved.
    const int row = std::max(m_dataset ? m_dataset->recNo() : 0, 0);
    if (m_model && column >= 0 && column < m_model->columnCount() && m_model->rowCount() > 0) {
        m_syncing = true;
        DBGrid1->setCurrentIndex(m_model->index(row, column));
        m_syncing = false;
    }
}

bool TfrmColorDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress)
        return DBGrid1KeyPress(static_cast<QKeyEvent *>(event));
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Wheel && m_dataset) {
        // One record per notch; the ends are simply where the moving stops.
        m_wheelRest += static_cast<QWheelEvent *>(event)->angleDelta().y();
        // angleDelta y is negative when scrolling down. Example: -240 calls next twice, while two
        // +60 events add up to 120 and call prior once; any remainder is kept for the next event.
        while (m_wheelRest <= -120) {
            m_dataset->next();
            m_wheelRest += 120;
        }
        while (m_wheelRest >= 120) {
            m_dataset->prior();
            m_wheelRest -= 120;
        }
        // The event is consumed, so the view itself never scrolls by wheel.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool TfrmColorDBGrid::DBGrid1KeyPress(QKeyEvent *event)
{
    // Only Enter is handled here; other keys, and any key on an empty grid, go on to the view.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || !m_model || m_model->rowCount() == 0)
        return false;
    // Enter moves to the next visible column, at the last one to the first column of the next row.
    const QHeaderView *header = DBGrid1->horizontalHeader();
    const QModelIndex cur = DBGrid1->currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    int visual = cur.isValid() ? header->visualIndex(cur.column()) : -1;
    // Hidden columns are skipped. Example: with three visible columns and the cursor in the last
    // one, visual wraps to 0 and row advances; in the last row Enter is consumed and the cursor
    // stays put.
    do {
        ++visual;
        if (visual >= header->count()) {
            visual = 0;
            if (row + 1 >= m_model->rowCount())
                return true;
            ++row;
        }
    } while (DBGrid1->isColumnHidden(header->logicalIndex(visual)));
    DBGrid1->setCurrentIndex(m_model->index(row, header->logicalIndex(visual)));
    return true;
}

void TfrmColorDBGrid::setPlainStyle()
{
    m_plain = true;
    DBGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    DBGrid1->viewport()->update();
}

void TfrmColorDBGrid::DBGrid1TitleClick(int column, const QPoint &globalPos)
{
    if (m_plain)
        return;
    // With title sorting on, a header click sorts. Otherwise it focuses the column and opens the
    // menu at the click.
    if (m_titleSort) {
        sortByTitle(column);
        return;
    }
    setFocusedColumn(column);
    PopupMenu1->popup(globalPos);
}

QString TfrmColorDBGrid::titleCaption(int column) const
{
    return m_model ? m_model->column(column).caption : QString();
}

void TfrmColorDBGrid::sortByTitle(int column)
{
    if (!m_dataset || !m_model || column < 0 || column >= m_captions.size() || !m_dataset->isOpen())
        return;
    const QString down = QStringLiteral(" ▼");
    // The direction toggles from the caption's mark. An unmarked or ▲ column sorts descending and
    // shows ▼; a ▼ column sorts ascending and shows ▲.
    const bool ascending = m_model->column(column).caption.endsWith(down);
    try {
        // A FieldError is reported and leaves the captions and the record position unchanged.
        m_dataset->setSort(m_model->columns()[size_t(column)].field, ascending);
    } catch (const FieldError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return;
    }
    // Every caption is reset from m_captions, so only the sorted column carries a mark.
    for (int c = 0; c < m_captions.size(); ++c)
        m_model->column(c).caption = m_captions[c];
    m_model->column(column).caption = m_captions[column] + (ascending ? QStringLiteral(" ▲") : down);
    emit m_model->headerDataChanged(Qt::Horizontal, 0, m_captions.size() - 1);
    setFocusedColumn(column);
    // After sorting, the dataset goes to its first record.
    m_dataset->first();
}

void TfrmColorDBGrid::sortFocused(bool ascending)
{
    const int column = focusedColumn();
    if (!m_dataset || column < 0)
        return;
    try {
        m_dataset->setSort(m_model->columns()[size_t(column)].field, ascending);
    } catch (const FieldError &e) {
        dialogs().message(this, QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
    }
}

void TfrmColorDBGrid::N2Click()
{
    sortFocused(true);
}

void TfrmColorDBGrid::N3Click()
{
    sortFocused(false);
}

void TfrmColorDBGrid::N4Click()
{
    const int column = focusedColumn();
    if (!m_dataset || column < 0)
        return;
    const std::optional<QString> text =
        dialogs().input(this, QStringLiteral("搜尋"), QStringLiteral("輸入起始字串"), QString(), false);
    // Cancelling the dialog or entering nothing starts no search.
    if (!text || text->isEmpty())
        return;
    // The typed text is matched case-insensitively as a partial key against the focused column's
    // field.
    m_dataset->locate(m_model->columns()[size_t(column)].field, *text, Dataset::CaseInsensitive | Dataset::PartialKey);
}

QString TfrmColorDBGrid::csvPath()
{
    // A fixed file name in the export folder.
    return QDir(exportFolder()).filePath(QStringLiteral("outfile.csv"));
}

QString TfrmColorDBGrid::xlsxPath()
{
    return QDir(exportFolder()).filePath(QStringLiteral("outfile.xlsx"));
}

namespace {

// Freezes the grid and shows the wait cursor for the length of an export.
class BusyGrid
{
public:
    explicit BusyGrid(QWidget *grid)
        : m_grid(grid)
    {
        m_grid->setUpdatesEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyGrid()
    {
        // Restored in the destructor, so the cursor and painting come back even when the write
        // throws.
        QApplication::restoreOverrideCursor();
        m_grid->setUpdatesEnabled(true);
    }

private:
    QWidget *m_grid;
};

// Hands an export to the desktop. The export lies in the temporary folder, which is emptied when
// the program ends; where no program opens it, the operator may keep a copy elsewhere.
void openExport(QWidget *parent, const QString &path, const QString &filter)
{
    if (openWithAssociatedProgram(path))
        return;
    const QString title = QStringLiteral("資料輸出發送");
    const QFileInfo file(path);
    if (!dialogs().question(parent, title,
                            QStringLiteral("這台電腦沒有可以開啟 %1 的程式。\n檔案暫存在 %2，程式結束時會被刪除。"
                                           "\n\n要另存一份到其他地方嗎?")
                                .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                            MsgIcon::Question))
        return;
    const QString target =
        dialogs().saveFile(parent, QStringLiteral("另存新檔"), QDir::home().filePath(file.fileName()), filter);
    if (target.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(target);
    // Saving onto the export itself is refused, because removing the target first would delete the
    // source.
    if (QFileInfo(target) == file) {
        dialogs().message(parent, title, QStringLiteral("請選擇暫存資料夾以外的地方。"), MsgIcon::Warning);
        return;
    }
    // The copy replaces a file of that name, as the save dialog asked.
    if ((QFile::exists(target) && !QFile::remove(target)) || !QFile::copy(path, target)) {
        dialogs().message(parent, title, QStringLiteral("無法存到 %1。").arg(shown), MsgIcon::Error);
        return;
    }
    dialogs().message(parent, title, QStringLiteral("已存到 %1").arg(shown), MsgIcon::Information);
}

} // namespace

void TfrmColorDBGrid::exportCsv(QWidget *parent, QTableView *view)
{
    const QString path = csvPath();
    QString error;
    bool ok;
    {
        // The busy scope closes before any message, so the cursor is restored and the grid
        // repaints first.
        BusyGrid busy(view);
        ok = writeCsv(path, exportTableOf(*view), &error);
    }
    if (!ok) {
        dialogs().message(parent, QString(), error, MsgIcon::Error);
        return;
    }
    openExport(parent, path, QStringLiteral("CSV (*.csv)"));
}

void TfrmColorDBGrid::exportXlsx(QWidget *parent, QTableView *view)
{
    const QString path = xlsxPath();
    QString error;
    bool ok;
    {
        BusyGrid busy(view);
        ok = writeXlsx(path, exportTableOf(*view), &error);
    }
    if (!ok) {
        dialogs().message(parent, QString(), error, MsgIcon::Error);
        return;
    }
    dialogs().message(parent, QStringLiteral("資料輸出發送"), QStringLiteral("轉檔完成!"), MsgIcon::Information);
    openExport(parent, path, QStringLiteral("Excel 活頁簿 (*.xlsx)"));
}

void TfrmColorDBGrid::N1Click()
{
    // Exports need a model; the table is read from the view as shown.
    if (m_model)
        exportCsv(this, DBGrid1);
}

void TfrmColorDBGrid::EXCEL1Click()
{
    if (m_model)
        exportXlsx(this, DBGrid1);
}

} // namespace orl
