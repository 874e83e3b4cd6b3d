/*
 * Holds a query's rows in memory, lets views edit them, and writes the changes back. Rows sit in
 * DatasetCells by storage index, each with a RowStatus. m_view maps the positions shown (after
 * filter and sort) to storage rows, and the cursor is a position in m_view. Edits go to a one-row
 * buffer until post copies it into the cells and keeps the row's loaded values in m_original.
 * applyUpdates then writes deletes, updates and inserts in one transaction, each delete and update
 * matched against the loaded values. Signals emitted around every change keep the attached views
 * in step.
 */
#include "dataset.h"

#include "values.h"

#include "nativeread.h"
#include "transaction.h"

#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace orl {

// record is the readable row name from recordName, put in front of the message.
RowChangedError::RowChangedError(const QString &record)
    : UserError(QStringLiteral("%1: 資料已被其他使用者修改, 請重新讀取").arg(record))
    , m_record(record)
{
}

namespace {

// A loaded value bound as its column's type, so that every backend compares like with like.
QVariant asColumnType(const QVariant &v, const ColumnDef &c)
{
    // Example: a Text column whose value was loaded as the number 12 is bound as the text "12". An
    // Integer column loaded as the text " 42 " is bound as 42. A text that doesn't parse is bound
    // unchanged.
    if (v.isNull())
        return v;
    bool ok = true;
    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        return isNumeric(v) ? QVariant(v.toString()) : v;
    case ColumnType::Integer:
        if (!isNumeric(v)) {
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : v;
        }
        return v;
    case ColumnType::Float:
        if (!isNumeric(v)) {
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok ? QVariant(d) : v;
        }
        return v;
    }
    return v;
}

bool isWhole(const QVariant &v)
{
    // Every type other than double and float counts as whole, so two such values compare as 64-bit
    // integers and keep their precision above 2^53, where a double would lose it.
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Order used by sorting and exact locates: nulls first, numbers by value, texts by code unit.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Example order: null, then -1, then 2.5, then 3. Two nulls are equal.
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        if (isWhole(a) && isWhole(b)) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two strings compare by UTF-16 code unit, not by locale; mixed types below compare by their
    // text.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(*static_cast<const QString *>(a.constData()),
                                *static_cast<const QString *>(b.constData()));
    return QString::compare(a.toString(), b.toString());
}

// SQL Server has its own savepoint syntax. The savepoint name is fixed, so each retry in
// applyUpdates sets the same savepoint again.
QString savepointSql(Dialect d, bool rollback)
{
    if (d == Dialect::SQLServer)
        return rollback ? QStringLiteral("rollback transaction orl_apply")
                        : QStringLiteral("save transaction orl_apply");
    return rollback ? QStringLiteral("rollback to savepoint orl_apply") : QStringLiteral("savepoint orl_apply");
}

} // namespace

// Whole doubles below 1e15 show without a fraction; other doubles show with 15 significant digits.
// Example: 3.0 gives "3", 2.5 gives "2.5", and null gives an empty text.
QString displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    return value.toString();
}

// With no table name m_table stays null. Such a dataset can read and edit in memory, but
// writePending throws once it has changes.
Dataset::Dataset(QSqlDatabase db, const QString &table, QObject *parent)
    : QObject(parent)
    , m_db(std::move(db))
    , m_table(table.isEmpty() ? nullptr : findTable(table))
{
}

Dataset::~Dataset() = default;

void Dataset::open(const QString &sql, const QVariantList &values)
{
    // Read aside first: a failing statement leaves the rows already shown as they are.
    DatasetCells cells;
    QStringList names;
    const bool native = m_nativeReads && readNative(m_db, sql, values, names, cells);
    if (!native) {
        QSqlQuery q = exec(m_db, sql, values);
        const QSqlRecord rec = q.record();
        names.clear();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        cells.reset(rec.count());
        for (int row = 0; q.next(); ++row) {
            cells.appendReadRow();
            for (int i = 0; i < rec.count(); ++i)
                cells.setValue(row, i, q.value(i));
        }
    }
    cells.squeeze();

    m_readNatively = native;
    m_sql = sql;
    m_values = values;
    m_fieldCount = int(names.size());
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_columns.assign(size_t(m_fieldCount), nullptr);
    m_ridField = -1;
    // The rid column is found case-insensitively and gets no ColumnDef, so it is never checked by
    // checkValue and is never written as an ordinary column. Other names map to the table's
    // columns, or to null when there is no table or the table lacks the name.
    for (int i = 0; i < m_fieldCount; ++i) {
        const QString &name = names[i];
        m_fieldNames << name;
        m_fieldIndex.insert(name.toLower(), i);
        if (name.compare(QLatin1String(kRowIdColumn), Qt::CaseInsensitive) == 0)
            m_ridField = i;
        else if (m_table)
            m_columns[size_t(i)] = m_table->column(name.toLower());
    }

    // Only now, after the read has succeeded, is the dataset's state replaced: pending changes,
    // the edit buffer and the sort are all dropped, while the filter is kept.
    m_cells = std::move(cells);
    m_status.assign(size_t(m_cells.rows()), RowStatus::Unchanged);
    m_original.clear();
    m_buffer.clear();
    m_bufferModified = false;
    m_sortText.clear();
    m_sortField = -1;
    m_state = State::Browse;
    m_cursor = -1;
    rebuildView(-1);
    emit stateChanged();
}

void Dataset::close()
{
    // aboutToReset goes out before the storage is emptied, so views let go of their rows before
    // they disappear.
    emit aboutToReset();
    m_cells.reset(0);
    m_status.clear();
    m_original.clear();
    m_view.clear();
    m_buffer.clear();
    m_cursor = -1;
    m_state = State::Inactive;
    emit rowsReset();
    emit stateChanged();
}

// Reopens with the same statement and arguments, restores the sort and tries to return to the row
// with the same rid. If that rid is gone, locate finds nothing and the cursor stays on the first
// row. Pending changes are lost.
void Dataset::refresh()
{
    const QVariant rid = rowId();
    const QString sortText = m_sortText;
    open(m_sql, m_values);
    if (!sortText.isEmpty())
        setSort(sortText);
    if (rid.isValid() && m_ridField >= 0)
        locate(QLatin1String(kRowIdColumn), rid);
}

int Dataset::fieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toLower(), -1);
}

int Dataset::checkedField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw FieldError(QStringLiteral("資料集中沒有欄位「%1」。").arg(name));
    return i;
}

void Dataset::setDisplayLabel(const QString &field, const QString &label)
{
    m_labels.insert(field.toLower(), label);
}

QString Dataset::displayLabel(const QString &field) const
{
    return m_labels.value(field.toLower(), field);
}

void Dataset::setState(State state)
{
    // Signals only on a real change, so callers may set the same state again without views
    // redrawing.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::setCursor(int row, bool notify)
{
    // Example: with 5 rows shown, row 9 becomes 4 and row -3 becomes 0. With no rows shown the
    // cursor is -1.
    m_cursor = m_view.empty() ? -1 : std::clamp(row, 0, recordCount() - 1);
    if (notify)
        emit afterScroll();
}

void Dataset::first()
{
    moveTo(0);
}

void Dataset::last()
{
    moveTo(recordCount() - 1);
}

void Dataset::next()
{
    if (!eof())
        moveTo(m_cursor + 1);
}

void Dataset::prior()
{
    if (!bof())
        moveTo(m_cursor - 1);
}

void Dataset::moveTo(int row)
{
    // A view reacting to a row being taken away; the cursor is settled once it is gone.
    if (m_state == State::Inactive || m_removing)
        return;
    // In Browse, moving to the current row does nothing. In Edit or Insert the same move still
    // posts or drops the row.
    if (row == m_cursor && m_state == State::Browse)
        return;
    int target = row;
    // Leaving an Edit or Insert row can reorder the view (posting) or shorten it (dropping an
    // untouched new row), so the target is remembered as a storage row and looked up again
    // afterwards. Example: an untouched new row at position 2 and moveTo(4): the storage row at 4
    // is captured, the new row is dropped, and the cursor lands on position 3. A target that
    // vanished leaves the cursor where leaveRow put it.
    if (m_state != State::Browse) {
        const int storage = row >= 0 && row < recordCount() ? m_view[size_t(row)] : -1;
        leaveRow();
        if (storage >= 0) {
            const auto it = std::find(m_view.begin(), m_view.end(), storage);
            target = it == m_view.end() ? m_cursor : int(it - m_view.begin());
        }
    }
    setCursor(target, true);
}

// Leaving a row posts its edit; a new row nobody typed into is dropped, as a grid does.
void Dataset::leaveRow()
{
    if (m_state == State::Insert && !m_bufferModified)
        cancel();
    else if (m_state != State::Browse)
        post();
}

QVariant Dataset::value(const QString &field) const
{
    const int i = fieldIndex(field);
    return i < 0 ? QVariant() : value(i);
}

QVariant Dataset::value(int field) const
{
    if (m_cursor < 0 || field < 0 || field >= m_fieldCount)
        return {};
    return valueAt(m_cursor, field);
}

QVariant Dataset::valueAt(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= m_fieldCount)
        return {};
    // The edit buffer, unless it was just emptied by a post or cancel whose views are being told.
    if (row == m_cursor && m_state != State::Browse && !m_buffer.empty())
        return m_buffer[size_t(field)];
    return m_cells.value(m_view[size_t(row)], field);
}

QVariant Dataset::rowId() const
{
    return m_ridField < 0 ? QVariant() : value(m_ridField);
}

void Dataset::checkValue(int field, const QVariant &value) const
{
    const ColumnDef *col = m_columns[size_t(field)];
    if (!col || value.isNull())
        return;
    const QString label = displayLabel(m_fieldNames[field]);
    switch (col->type) {
    case ColumnType::Text: {
        const QString s = value.toString();
        // QString::size counts UTF-16 units, so characters are counted as code points only when
        // that count exceeds the width. Example: width 2 and a non-BMP character followed by "a"
        // gives size 3 but 2 characters, which is accepted.
        if (s.size() > col->width) {
            const qsizetype chars = s.toUcs4().size();
            if (chars > col->width)
                throw FieldError(QStringLiteral("「%1」最多只能輸入 %2 個字，您輸入了 %3 個字。")
                                     .arg(label)
                                     .arg(col->width)
                                     .arg(chars));
        }
        break;
    }
    // Numbers pass as they are. Blank text also passes, and setValue later stores it as null.
    case ColumnType::Integer:
    case ColumnType::Float: {
        if (isNumeric(value))
            break;
        const QString s = value.toString().trimmed();
        bool ok = s.isEmpty();
        if (!ok) {
            if (col->type == ColumnType::Integer)
                s.toLongLong(&ok);
            else
                s.toDouble(&ok);
        }
        if (!ok)
            throw FieldError(col->type == ColumnType::Integer
                                 ? QStringLiteral("「%1」必須是整數，「%2」不是。").arg(label, s)
                                 : QStringLiteral("「%1」必須是數字，「%2」不是。").arg(label, s));
        break;
    }
    case ColumnType::Memo:
        break;
    }
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    setValue(checkedField(field), value);
}

void Dataset::setValue(int field, const QVariant &value)
{
    if (field < 0 || field >= m_fieldCount)
        throw FieldError(QStringLiteral("資料集中沒有這個欄位。"));
    // The value is checked before any state change, so a rejected value does not start an edit. In
    // Browse the current row is put into Edit; if the state is still Browse afterwards, there is
    // no current row.
    checkValue(field, value);
    if (m_state == State::Browse)
        edit();
    if (m_state == State::Browse)
        throw FieldError(QStringLiteral("沒有資料可以修改。"));
    QVariant v = value;
    // Text for a numeric column is converted before it is stored. Example: " 7 " becomes 7 in an
    // Integer column, and blank text becomes null.
    if (const ColumnDef *col = m_columns[size_t(field)]; col && !v.isNull() && !isNumeric(v)) {
        const QString s = v.toString().trimmed();
        if (col->type == ColumnType::Integer)
            v = s.isEmpty() ? QVariant() : QVariant(s.toLongLong());
        else if (col->type == ColumnType::Float)
            v = s.isEmpty() ? QVariant() : QVariant(s.toDouble());
    }
    QVariant &slot = m_buffer[size_t(field)];
    // A value equal in nullness, in compareValues and in type leaves the buffer unmodified and
    // sends no signal.
    if (slot.isNull() == v.isNull() && compareValues(slot, v) == 0 && slot.typeId() == v.typeId())
        return;
    slot = v;
    m_bufferModified = true;
    emit rowChanged(m_cursor);
}

void Dataset::edit()
{
    if (m_state != State::Browse || m_cursor < 0)
        return;
    const int r = m_view[size_t(m_cursor)];
    m_buffer = m_cells.rowValues(r);
    m_bufferModified = false;
    setState(State::Edit);
}

void Dataset::append()
{
    if (m_state == State::Inactive)
        return;
    leaveRow();
    newRow(recordCount());
}

void Dataset::insert()
{
    if (m_state == State::Inactive)
        return;
    leaveRow();
    newRow(std::max(m_cursor, 0));
}

// The new row always goes at the end of storage (index r) but is shown at position at. Defaults
// fill the buffer without setting m_bufferModified, so a row holding only defaults still counts as
// untouched and is dropped when left.
void Dataset::newRow(int at)
{
    const int r = storageRowCount();
    m_cells.appendRow();
    m_status.push_back(RowStatus::Inserted);
    m_buffer.assign(size_t(m_fieldCount), QVariant());
    for (const auto &[field, make] : m_defaults)
        m_buffer[size_t(field)] = make();
    m_bufferModified = false;
    emit rowAboutToBeInserted(at);
    m_view.insert(m_view.begin() + at, r);
    m_cursor = at;
    emit rowInserted(at);
    setState(State::Insert);
    emit afterScroll();
}

void Dataset::post()
{
    if (m_state == State::Browse || m_state == State::Inactive)
        return;
    const int r = m_view[size_t(m_cursor)];
    // Edit with no field different from storage returns to Browse and leaves the status alone. The
    // first real change keeps the loaded values in m_original once, so later edits are still
    // compared against what was read. Insert rows skip this check and are always copied.
    if (m_state == State::Edit) {
        bool changed = false;
        for (int i = 0; i < m_fieldCount && !changed; ++i) {
            const QVariant stored = m_cells.value(r, i);
            changed =
                compareValues(stored, m_buffer[size_t(i)]) != 0 || stored.isNull() != m_buffer[size_t(i)].isNull();
        }
        if (changed && m_status[size_t(r)] == RowStatus::Unchanged) {
            m_original.emplace(r, m_cells.rowValues(r));
            m_status[size_t(r)] = RowStatus::Modified;
        }
        if (!changed) {
            m_buffer.clear();
            m_bufferModified = false;
            setState(State::Browse);
            return;
        }
    }
    m_cells.setRow(r, m_buffer);
    m_bufferModified = false;
    // Views hear of the change while the row still reads from the edit buffer, so it must hold the row.
    emit rowChanged(m_cursor);
    m_buffer.clear();
    setState(State::Browse);
}

void Dataset::cancel()
{
    if (m_state == State::Edit) {
        m_buffer.clear();
        m_bufferModified = false;
        emit rowChanged(m_cursor);
        setState(State::Browse);
        return;
    }
    if (m_state != State::Insert)
        return;
    // The dropped new row is marked Discarded. It is removed from storage only when it is the last
    // storage row; otherwise it stays as Discarded, and rebuildView and writePending skip it.
    removeCurrentRow([this](int r) {
        m_status[size_t(r)] = RowStatus::Discarded;
        if (r == storageRowCount() - 1) {
            m_status.pop_back();
            m_cells.popRow();
        }
    });
}

// Takes the current row out of the rows shown. Views hear of it before anything changes and
// again once cursor, state and storage agree, because a grid moves its current row (calling
// moveTo) while the row goes away.
void Dataset::removeCurrentRow(const std::function<void(int storageRow)> &drop)
{
    // Needs a current row. m_removing makes moveTo ignore the calls a grid makes while the row
    // goes away. Afterwards the cursor keeps its position or moves to the last row. Example:
    // removing position 4 of 5 leaves the cursor on 3.
    const int at = m_cursor;
    const int r = m_view[size_t(at)];
    m_removing = true;
    emit rowAboutToBeRemoved(at);
    drop(r);
    m_view.erase(m_view.begin() + at);
    m_buffer.clear();
    m_bufferModified = false;
    m_state = State::Browse;
    m_cursor = m_view.empty() ? -1 : std::min(at, recordCount() - 1);
    m_removing = false;
    emit rowRemoved(at);
    emit stateChanged();
    emit afterScroll();
}

void Dataset::deleteRecord()
{
    // A new row still being typed is simply dropped. An Edit is cancelled first, so its buffered
    // values are thrown away.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_cursor < 0)
        return;
    removeCurrentRow([this](int r) {
        // A posted new row never reached the database, so it becomes Discarded. Any other row
        // becomes Deleted and is removed at the next applyUpdates.
        m_status[size_t(r)] = m_status[size_t(r)] == RowStatus::Inserted ? RowStatus::Discarded : RowStatus::Deleted;
    });
}

void Dataset::setFieldDefault(const QString &field, const QVariant &value)
{
    setFieldDefault(field, [value] { return value; });
}

// Setting a default for the same field again replaces its generator. Each generator is called once
// for every new row.
void Dataset::setFieldDefault(const QString &field, std::function<QVariant()> value)
{
    const int i = checkedField(field);
    auto it = std::find_if(m_defaults.begin(), m_defaults.end(), [i](const auto &d) { return d.first == i; });
    if (it != m_defaults.end())
        it->second = std::move(value);
    else
        m_defaults.emplace_back(i, std::move(value));
}

bool Dataset::hasPendingUpdates() const
{
    if (m_bufferModified)
        return true;
    // A new row nobody typed into is not a change yet.
    const int untouched = m_state == State::Insert ? m_view[size_t(m_cursor)] : -1;
    for (int r = 0; r < storageRowCount(); ++r) {
        const RowStatus s = m_status[size_t(r)];
        if ((s == RowStatus::Modified || s == RowStatus::Deleted || s == RowStatus::Inserted) && r != untouched)
            return true;
    }
    return false;
}

void Dataset::cancelUpdates()
{
    if (m_state == State::Inactive)
        return;
    // Deleted rows are reset to Unchanged as well. Their cells were never altered, and m_original
    // restores any edits made before the deletion. Only Discarded rows at the end of storage are
    // popped; Discarded rows in the middle remain and stay hidden.
    const int keep = m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1;
    m_buffer.clear();
    m_bufferModified = false;
    for (int r = 0; r < storageRowCount(); ++r) {
        RowStatus &s = m_status[size_t(r)];
        if (s == RowStatus::Inserted)
            s = RowStatus::Discarded;
        else if (s == RowStatus::Modified || s == RowStatus::Deleted) {
            if (auto it = m_original.find(r); it != m_original.end())
                m_cells.setRow(r, it->second);
            s = RowStatus::Unchanged;
        }
    }
    m_original.clear();
    while (!m_status.empty() && m_status.back() == RowStatus::Discarded) {
        m_status.pop_back();
        m_cells.popRow();
    }
    m_state = State::Browse;
    // The kept storage row may have been popped, so it is checked against the new row count before
    // it is looked up.
    rebuildView(keep < storageRowCount() ? keep : -1);
    emit stateChanged();
}

// Writes straight to storage, bypassing the buffer. The first change to an Unchanged row keeps its
// loaded values; Inserted rows stay Inserted. When the row is being edited, the buffer takes the
// value too, so a later post does not put the old buffered value back.
void Dataset::setStoredValue(int storageRow, int field, const QVariant &value)
{
    RowStatus &s = m_status[size_t(storageRow)];
    if (s == RowStatus::Unchanged) {
        m_original.emplace(storageRow, m_cells.rowValues(storageRow));
        s = RowStatus::Modified;
    }
    m_cells.setValue(storageRow, field, value);
    if (m_state != State::Browse && m_cursor >= 0 && m_view[size_t(m_cursor)] == storageRow)
        m_buffer[size_t(field)] = value;
    const auto it = std::find(m_view.begin(), m_view.end(), storageRow);
    if (it != m_view.end())
        emit rowChanged(int(it - m_view.begin()));
}

// Accepts "field", "field ASC" or "field DESC", with the direction in any case; empty text clears
// the sort. Example: "name desc" sorts by name descending. Three words, or any second word other
// than ASC or DESC, throws.
void Dataset::setSort(const QString &order)
{
    const QStringList parts = order.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        setSort(QString(), true);
        return;
    }
    bool ascending = true;
    if (parts.size() == 2 && parts[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
        ascending = false;
    else if (parts.size() > 2 ||
             (parts.size() == 2 && parts[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0))
        throw FieldError(QStringLiteral("排序方式「%1」不正確。").arg(order));
    setSort(parts[0], ascending);
}

void Dataset::setSort(const QString &field, bool ascending)
{
    // The field is checked before leaveRow, so an unknown field throws without posting anything.
    // The cursor follows its storage row to the row's new position.
    const int f = field.isEmpty() ? -1 : checkedField(field);
    leaveRow();
    m_sortField = f;
    m_sortAscending = ascending;
    m_sortText = f < 0 ? QString() : field + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    rebuildView(m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1);
}

void Dataset::setFilter(Filter filter)
{
    // The open row is posted first, so the filter sees the values the row will keep.
    leaveRow();
    m_filter = std::move(filter);
    rebuildView(m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1);
}

void Dataset::applySort()
{
    if (m_sortField < 0) {
        // With no sort field the view goes back to storage order. rebuildView fills the view in
        // storage order, so the stable sorts below also keep ties in storage order.
        std::sort(m_view.begin(), m_view.end());
        return;
    }
    const int f = m_sortField;
    const bool asc = m_sortAscending;
    // Texts are sorted through compact keys that point into the column's text.
    const bool allText = std::all_of(m_view.begin(), m_view.end(), [this, f](int r) {
        const DatasetCells::Tag t = m_cells.tag(r, f);
        return t == DatasetCells::Tag::Null || t == DatasetCells::Tag::Text;
    });
    if (allText) {
        struct Key {
            QStringView text;
            bool null;
            int row;
        };
        std::vector<Key> keys;
        keys.reserve(m_view.size());
        for (int r : m_view) {
            const bool null = m_cells.isNull(r, f);
            keys.push_back({null ? QStringView() : m_cells.text(r, f), null, r});
        }
        std::stable_sort(keys.begin(), keys.end(), [asc](const Key &a, const Key &b) {
            // b.null minus a.null puts nulls first when ascending. Example: a null and b not gives
            // -1, so a comes first; two nulls compare equal. Descending puts nulls last.
            const int c = a.null || b.null ? int(b.null) - int(a.null) : a.text.compare(b.text);
            return asc ? c < 0 : c > 0;
        });
        for (size_t i = 0; i < keys.size(); ++i)
            m_view[i] = keys[i].row;
        return;
    }
    std::stable_sort(m_view.begin(), m_view.end(), [this, f, asc](int a, int b) {
        const int c = compareStored(a, b, f);
        return asc ? c < 0 : c > 0;
    });
}

// Deleted and Discarded rows are skipped, and the filter gets each remaining storage index. When
// the kept row is no longer shown, the cursor falls to position 0. afterScroll follows rowsReset
// so views move only after they have reloaded.
void Dataset::rebuildView(int keepStorageRow)
{
    emit aboutToReset();
    m_view.clear();
    m_view.reserve(m_status.size());
    for (int r = 0; r < storageRowCount(); ++r) {
        const RowStatus s = m_status[size_t(r)];
        if (s == RowStatus::Deleted || s == RowStatus::Discarded)
            continue;
        if (m_filter && !m_filter(*this, r))
            continue;
        m_view.push_back(r);
    }
    applySort();
    int cursor = 0;
    if (keepStorageRow >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), keepStorageRow);
        if (it != m_view.end())
            cursor = int(it - m_view.begin());
    }
    setCursor(cursor, false);
    emit rowsReset();
    emit afterScroll();
}

// Without CaseInsensitive or PartialKey the match is exact: a stored text must equal the wanted
// display text, other values compare by number when both are numeric and by display text
// otherwise. PartialKey matches a prefix, so "Ch" finds "Chen". The row being edited is read
// through valueAt, so its buffered values count. The first match in view order becomes current,
// and moving there may post an edit.
bool Dataset::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    const int f = checkedField(field);
    const bool textual = options & (CaseInsensitive | PartialKey);
    const Qt::CaseSensitivity cs = (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wanted = displayText(value);
    const int edited = m_state == State::Browse ? -1 : m_cursor;
    for (int row = 0; row < recordCount(); ++row) {
        const int r = m_view[size_t(row)];
        bool match;
        // A stored text is compared where it lies; its display text is the text itself.
        if (row != edited && m_cells.tag(r, f) == DatasetCells::Tag::Text) {
            const QStringView text = m_cells.text(r, f);
            if (!textual)
                match = !value.isNull() && text == wanted;
            else if (options & PartialKey)
                match = text.startsWith(wanted, cs);
            else
                match = text.compare(wanted, cs) == 0;
            if (match) {
                moveTo(row);
                return true;
            }
            continue;
        }
        const QVariant v = valueAt(row, f);
        if (!textual)
            match = v.isNull() == value.isNull() &&
                    (isNumeric(v) == isNumeric(value) ? compareValues(v, value) == 0
                                                      : displayText(v) == displayText(value));
        else if (options & PartialKey)
            match = displayText(v).startsWith(wanted, cs);
        else
            match = displayText(v).compare(wanted, cs) == 0;
        if (match) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

// Makes the insert report the new rid. PostgreSQL appends a returning clause; SQL Server splices
// an output clause in before the values, which relies on the statement containing ") values (".
// SQLite needs nothing here, because writePending reads lastInsertId.
QString Dataset::insertSql(const QStringList &columns) const
{
    QString sql = insertStatement(*m_table, columns);
    switch (dialectOf(m_db)) {
    case Dialect::PostgreSQL:
        sql += QStringLiteral(" returning ") + QLatin1String(kRowIdColumn);
        break;
    case Dialect::SQLServer:
        sql.replace(QStringLiteral(") values ("), QStringLiteral(") output inserted.rid values ("));
        break;
    case Dialect::SQLite:
        break;
    }
    return sql;
}

// The value as read from the database: the kept original for a modified row, otherwise the current
// cell.
QVariant Dataset::loadedValue(int storageRow, int field) const
{
    const auto it = m_original.find(storageRow);
    return it == m_original.end() ? m_cells.value(storageRow, field) : it->second[size_t(field)];
}

// compareValues over stored cells, without making values of numbers and texts.
int Dataset::compareStored(int a, int b, int field) const
{
    using Tag = DatasetCells::Tag;
    // Gives the same order as compareValues but reads stored tags: whole numbers compare as
    // integers, any double makes the comparison floating-point, and texts compare by code unit.
    // Mixed cases fall back to compareValues.
    const Tag ta = m_cells.tag(a, field), tb = m_cells.tag(b, field);
    if (ta == Tag::Null || tb == Tag::Null)
        return ta == tb ? 0 : (ta == Tag::Null ? -1 : 1);
    auto numeric = [](Tag t) { return t == Tag::Int || t == Tag::LongLong || t == Tag::ULongLong || t == Tag::Double; };
    if (numeric(ta) && numeric(tb)) {
        if (ta != Tag::Double && tb != Tag::Double) {
            const qint64 x = m_cells.wholeNumber(a, field), y = m_cells.wholeNumber(b, field);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = m_cells.number(a, field), y = m_cells.number(b, field);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == Tag::Text && tb == Tag::Text)
        return m_cells.text(a, field).compare(m_cells.text(b, field));
    return compareValues(m_cells.value(a, field), m_cells.value(b, field));
}

// The table caption followed by the non-blank name columns at their loaded values. If no name is
// found, "#" and the rid are added, so a message still points at one row.
QString Dataset::recordName(int storageRow) const
{
    QStringList parts{m_table->caption};
    for (const QString &column : m_table->nameColumns)
        if (const int f = fieldIndex(column); f >= 0)
            if (const QString text = displayText(loadedValue(storageRow, f)).trimmed(); !text.isEmpty())
                parts << text;
    if (parts.size() == 1)
        parts << QStringLiteral("#%1").arg(displayText(m_cells.value(storageRow, m_ridField)));
    return parts.join(QLatin1Char(' '));
}

// The matching conditions follow the statement's own placeholders: "= ?" for each loaded value and
// "is null" for a null, since "=" never matches null. Prepared queries are kept by their text, so
// rows with the same null pattern reuse one query. A delete or update that touches no row means
// the row is gone or a compared column changed, and that becomes RowChangedError.
void Dataset::execMatching(Statements &statements, QString sql, QVariantList values, int storageRow,
                           const std::vector<int> &fields) const
{
    for (int f : fields) {
        const ColumnDef &column = *m_columns[size_t(f)];
        const QVariant was = asColumnType(loadedValue(storageRow, f), column);
        if (was.isNull()) {
            sql += QStringLiteral(" and %1 is null").arg(column.name);
        } else {
            sql += QStringLiteral(" and %1 = ?").arg(column.name);
            values << was;
        }
    }
    // try_emplace builds a query on m_db only for new text, and only new text is prepared.
    auto [it, added] = statements.try_emplace(sql, m_db);
    QSqlQuery &q = it->second;
    if (added && !q.prepare(sql))
        throw DbError(q.lastError(), sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw DbError(q.lastError(), sql);
    if (q.numRowsAffected() == 0)
        throw RowChangedError(recordName(storageRow));
}

// Writes deletes, then updates, then inserts. The new rids are only collected here; finishApply
// stores them after the commit, so a failed apply leaves the cells as they were.
void Dataset::writePending(std::vector<std::pair<int, QVariant>> &newRids)
{
    const bool pending = std::any_of(m_status.begin(), m_status.end(), [](RowStatus s) {
        return s == RowStatus::Modified || s == RowStatus::Inserted || s == RowStatus::Deleted;
    });
    if (!pending)
        return;
    if (!m_table || m_ridField < 0)
        throw std::logic_error("dataset without a table or rid can't write changes");

    Statements statements;
    // A deleted row must still be the row that was read, in every column the dataset holds.
    std::vector<int> tableFields;
    for (int f = 0; f < m_fieldCount; ++f)
        if (m_columns[size_t(f)])
            tableFields.push_back(f);
    for (int r = 0; r < storageRowCount(); ++r)
        if (m_status[size_t(r)] == RowStatus::Deleted)
            execMatching(statements, deleteStatement(*m_table), {m_cells.value(r, m_ridField)}, r, tableFields);

    std::vector<int> written;
    for (int r = 0; r < storageRowCount(); ++r) {
        if (m_status[size_t(r)] != RowStatus::Modified)
            continue;
        const std::vector<QVariant> &was = m_original.at(r);
        QStringList columns;
        QVariantList values;
        written.clear();
        for (int f = 0; f < m_fieldCount; ++f) {
            const QVariant now = m_cells.value(r, f);
            // Only changed table columns are written and matched. Example: name changed from "A"
            // to "B" with phone unchanged gives an update of name alone, where rid and name = "A".
            if (!m_columns[size_t(f)] ||
                (compareValues(now, was[size_t(f)]) == 0 && now.isNull() == was[size_t(f)].isNull()))
                continue;
            columns << m_columns[size_t(f)]->name;
            values << now;
            written.push_back(f);
        }
        if (columns.isEmpty())
            continue;
        values << m_cells.value(r, m_ridField);
        // Columns another operator changed meanwhile are not overwritten: the update must find
        // them as they were read.
        execMatching(statements, updateStatement(*m_table, columns), values, r, written);
    }

    const Dialect dialect = dialectOf(m_db);
    for (int r = 0; r < storageRowCount(); ++r) {
        if (m_status[size_t(r)] != RowStatus::Inserted)
            continue;
        QStringList columns;
        QVariantList values;
        for (int f = 0; f < m_fieldCount; ++f) {
            if (!m_columns[size_t(f)])
                continue;
            columns << m_columns[size_t(f)]->name;
            values << m_cells.value(r, f);
        }
        QSqlQuery q = exec(m_db, insertSql(columns), values);
        // Without a returned row the rid stays an invalid QVariant, and finishApply stores it as
        // it is.
        QVariant rid = dialect == Dialect::SQLite ? q.lastInsertId() : (q.next() ? q.value(0) : QVariant());
        newRids.emplace_back(r, rid);
    }
}

// Called only after the commit. Deleted rows become Discarded and stay hidden in storage; Modified
// and Inserted rows become Unchanged, so the kept originals are no longer needed.
void Dataset::finishApply(const std::vector<std::pair<int, QVariant>> &newRids)
{
    for (const auto &[r, rid] : newRids)
        m_cells.setValue(r, m_ridField, rid);
    for (RowStatus &s : m_status) {
        if (s == RowStatus::Deleted)
            s = RowStatus::Discarded;
        else if (s == RowStatus::Modified || s == RowStatus::Inserted)
            s = RowStatus::Unchanged;
    }
    m_original.clear();
    emit stateChanged();
}

void Dataset::applyUpdates(const std::vector<Dataset *> &sets)
{
    applyUpdates(sets, ApplyHooks{});
}

// Every set is written through the first set's connection inside one guard. Open edits are posted
// first, and when nothing is pending the call returns without a transaction. With onUniqueClash
// set, each attempt starts at the savepoint. A unique violation rolls back to it and lets the hook
// adjust values before the next try. A clash on attempt 20 is thrown, so there are at most 21
// attempts. Other errors propagate before guard.commit runs.
void Dataset::applyUpdates(const std::vector<Dataset *> &sets, const ApplyHooks &hooks)
{
    if (sets.empty())
        return;
    for (Dataset *ds : sets)
        ds->leaveRow();
    if (std::none_of(sets.begin(), sets.end(), [](const Dataset *ds) { return ds->hasPendingUpdates(); }))
        return;
    QSqlDatabase db = sets.front()->m_db;
    const Dialect dialect = dialectOf(db);
    const bool retry = bool(hooks.onUniqueClash);
    TransactionGuard guard(db);
    for (int attempt = 0;; ++attempt) {
        // Rebuilt for each attempt, so rids from an attempt that was rolled back are never
        // applied.
        std::vector<std::vector<std::pair<int, QVariant>>> rids(sets.size());
        if (retry)
            exec(db, savepointSql(dialect, false));
        try {
            if (hooks.beforeWrite)
                hooks.beforeWrite();
            for (size_t i = 0; i < sets.size(); ++i)
                sets[i]->writePending(rids[i]);
            if (hooks.afterWrite)
                hooks.afterWrite();
        } catch (const DbError &e) {
            if (!retry || !e.isUniqueViolation() || attempt >= 20)
                throw;
            exec(db, savepointSql(dialect, true));
            if (!hooks.onUniqueClash(e))
                throw;
            continue;
        }
        guard.commit();
        for (size_t i = 0; i < sets.size(); ++i)
            sets[i]->finishApply(rids[i]);
        return;
    }
}

} // namespace orl
