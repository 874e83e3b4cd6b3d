/*
 * Presents a Dataset to grid views as a Qt table model. The constructor relays the dataset's
 * reset, insert, remove and row-change signals as the matching model notifications, and moves the
 * row-header marker when the dataset scrolls. Columns come from the caller or, by default, from
 * the dataset's fields. resolveFields then caches, for each column, the field index, whether it is
 * numeric (right-aligned) and whether it holds money (grouped). data formats cells from these
 * caches; setData writes through Dataset::setValue and shows field errors in a dialog.
 */
#include "datasetmodel.h"

#include "amounts.h"
#include "dialogs.h"

#include <QApplication>

#include <utility>

namespace orl {

namespace {

GridColumn plainColumn(const QString &field)
{
    return GridColumn(field, field);
}

} // namespace

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    // aboutToReset opens the reset and rowsReset closes it. Columns and caches are rebuilt in
    // between, so views never see stale field indexes.
    connect(dataset, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::rowsReset, this, [this] {
        // Columns nobody chose follow the fields of the query the dataset holds now.
        if (m_defaultColumns)
            m_columns = fieldColumns();
        resolveFields();
        endResetModel();
    });
    connect(dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataset, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Rows outside the model, or a model without columns, emit nothing, since index(row, -1)
        // would be invalid.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // The narrow row header is an indicator: it marks the current row, as the grids of the
    // office's older programs did, rather than numbering rows it has no room for.
    connect(dataset, &Dataset::afterScroll, this, [this] {
        // Only the old and the new current row get their headers repainted; moving from row 2 to
        // row 5 repaints 2 and 5. -1 stands for no row.
        const int now = m_dataset ? m_dataset->recNo() : -1;
        if (now == m_markedRow)
            return;
        const int before = std::exchange(m_markedRow, now);
        for (int row : {before, now})
            if (row >= 0 && row < rowCount())
                emit headerDataChanged(Qt::Vertical, row, row);
    });
    // A dataset that opens later gets its columns through rowsReset instead.
    if (dataset->isOpen()) {
        m_columns = fieldColumns();
        resolveFields();
    }
}

std::vector<GridColumn> DatasetModel::fieldColumns() const
{
    std::vector<GridColumn> cols;
    // The hidden row-id column is left out, matched ignoring case.
    for (const QString &f : m_dataset->fieldNames())
        if (f.compare(QLatin1String(kRowIdColumn), Qt::CaseInsensitive) != 0)
            cols.push_back(plainColumn(f));
    return cols;
}

void DatasetModel::setColumns(std::vector<GridColumn> columns)
{
    // Passing an empty vector returns the model to columns that follow the fields, which rowsReset
    // keeps up to date from then on.
    m_defaultColumns = columns.empty();
    if (m_defaultColumns)
        columns = fieldColumns();
    // A different number of columns needs a full reset. With the same count, header and data
    // change signals are enough.
    const bool reset = columns.size() != m_columns.size();
    if (reset)
        beginResetModel();
    m_columns = std::move(columns);
    resolveFields();
    if (reset) {
        endResetModel();
    } else if (!m_columns.empty()) {
        // Same number of columns, other fields maybe: every cell may show something else.
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void DatasetModel::resolveFields()
{
    m_fields.clear();
    m_numeric.clear();
    m_amount.clear();
    const TableDef *t = m_dataset->table();
    for (const GridColumn &c : m_columns) {
        const int field = m_dataset->fieldIndex(c.field);
        m_fields.push_back(field);
        // Uses the schema type when the dataset has a table that knows the column; otherwise
        // holdsNumbers decides from the name or from the values.
        const ColumnDef *def = t ? t->column(c.field.toLower()) : nullptr;
        m_numeric.push_back(def ? def->type == ColumnType::Integer || def->type == ColumnType::Float
                                : holdsNumbers(field));
        m_amount.push_back(isAmountField(c.field));
    }
}

namespace {

// Columns carry their table's stem, so a name found in the schema tells its type wherever it is
// read from; names the tables disagree on tell nothing.
std::optional<bool> numericByName(const QString &field)
{
    // Built once. A name's first occurrence records its kind; a later table that agrees keeps it,
    // and one that disagrees stores an empty optional. An empty optional never equals a bool, so
    // once emptied the name stays undecided.
    static const QHash<QString, std::optional<bool>> byName = [] {
        QHash<QString, std::optional<bool>> out;
        for (const TableDef &t : membershipTables())
            for (const ColumnDef &c : t.columns) {
                const bool number = c.type == ColumnType::Integer || c.type == ColumnType::Float;
                const auto it = out.constFind(c.name);
                out.insert(c.name, it == out.cend() || it.value() == number ? std::optional<bool>(number)
                                                                            : std::optional<bool>());
            }
        return out;
    }();
    // A name found in no table also gives an empty optional.
    return byName.value(field.toLower());
}

} // namespace

bool DatasetModel::holdsNumbers(int field) const
{
    // A query of no one table (a join, a lookup): the schema knows the column, or the values tell,
    // as the database hands them over.
    if (field < 0)
        return false;
    if (const std::optional<bool> known = numericByName(m_dataset->fieldNames().value(field)))
        return *known;
    // Only the first non-null value decides: an integer there means numeric even if later rows
    // hold text. A column of nulls, or an empty dataset, gives false.
    for (int r = 0; r < m_dataset->recordCount(); ++r) {
        const QVariant v = m_dataset->valueAt(r, field);
        if (v.isNull())
            continue;
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    }
    return false;
}

int DatasetModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : -1;
}

Qt::Alignment DatasetModel::alignment(int column) const
{
    const GridColumn &c = m_columns[size_t(column)];
    // An alignment set on the column wins. Otherwise numeric columns align right and all others
    // left, both centred vertically.
    if (c.alignment)
        return *c.alignment;
    const bool number = column >= 0 && size_t(column) < m_numeric.size() && m_numeric[size_t(column)];
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset)
        return {};
    const int field = fieldOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
    // Both roles start from the same value and shown hook. Only DisplayRole groups amounts, so the
    // grid shows "1,234" where exports get "1234".
    case kPlainTextRole: {
        const QVariant v = m_dataset->valueAt(index.row(), field);
        const GridColumn &c = m_columns[size_t(index.column())];
        const QVariant shown = c.shown ? c.shown(index.row(), v) : v;
        if (role == Qt::DisplayRole && m_amount[size_t(index.column())])
            return amountText(shown);
        return displayText(shown);
    }
    case Qt::EditRole: {
        const QVariant v = m_dataset->valueAt(index.row(), field);
        // The editor gets an empty string for null and otherwise the ungrouped text.
        return v.isNull() ? QVariant(QString()) : QVariant(displayText(v));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(index.column()));
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_dataset)
        return false;
    // Unchanged text returns true without touching the dataset, so merely leaving an editor never
    // puts the record into edit state.
    if (displayText(m_dataset->valueAt(index.row(), fieldOf(index.column()))) == value.toString())
        return true;
    try {
        // The dataset is moved to the edited row first, because setValue writes the current
        // record.
        if (m_dataset->recNo() != index.row())
            m_dataset->moveTo(index.row());
        m_dataset->setValue(fieldOf(index.column()), value.toString());
    } catch (const FieldError &e) {
        dialogs().message(QApplication::activeWindow(), QStringLiteral("資料錯誤"), e.message(), MsgIcon::Error);
        return false;
    }
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell is editable only when neither the model nor the column is read-only and the column
    // resolves to a field. The model starts read-only.
    if (index.isValid() && !m_readOnly && !m_columns[size_t(index.column())].readOnly && fieldOf(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::DisplayRole)
            return m_columns[size_t(section)].caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    if (orientation == Qt::Vertical) {
        // Only the dataset's current record shows the marker; every other row header is blank.
        if (role == Qt::DisplayRole)
            return m_dataset && section == m_dataset->recNo() ? QStringLiteral("▸") : QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace orl
