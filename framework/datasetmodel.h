#pragma once

#include "core/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <optional>

namespace orl {

// One column of a grid: the field it shows, its title and how it is laid out.
struct GridColumn {
    GridColumn() = default;
    GridColumn(const QString &fieldName, const QString &title, int pixels = -1)
        : field(fieldName)
        , caption(title)
        , width(pixels)
    {
    }

    QString field;
    QString caption;
    int width = -1;                         // pixels; -1 leaves the grid's default
    std::optional<Qt::Alignment> alignment; // default: numbers (amounts) right, texts left
    bool visible = true;
    bool readOnly = false;
    QStringList pickList; // choices offered while editing
    // The cell editor carries a "…" button at its right (TfrmColorDBGrid::ellipsisClicked): a calendar, a lookup.
    bool ellipsis = false;
    // What the column shows in place of the stored value, e.g. a figure written only with the next save.
    std::function<QVariant(int row, const QVariant &stored)> shown;
};

// A table model over a Dataset: one row per visible record, one column per grid column.
// Edits go through Dataset::setValue, so widths are enforced and the record enters edit state.
// Amounts show their thousands grouped, as the prints do; the editor and kPlainTextRole (what
// spreadsheet exports take) give the plain number.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPlainTextRole = Qt::UserRole + 1;

    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    // Without columns set (or with none), every field of the current query but the hidden rid is
    // shown under its own name.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int c) { return m_columns[size_t(c)]; }
    int fieldOf(int column) const;
    Qt::Alignment alignment(int column) const;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<GridColumn> fieldColumns() const;
    void resolveFields();
    bool holdsNumbers(int field) const;

    QPointer<Dataset> m_dataset;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_fields;
    std::vector<bool> m_numeric; // right-aligned: numbers by the column's type or, without a table, its values
    std::vector<bool> m_amount;  // money, shown grouped
    bool m_readOnly = true;
    int m_markedRow = -1; // the row the row header marks as current
    bool m_defaultColumns = true;
};

} // namespace orl
