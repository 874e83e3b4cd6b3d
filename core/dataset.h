#pragma once

#include "datasetcells.h"
#include "schema.h"
#include "sqldialect.h"
#include "usererror.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace orl {

// A value the dataset refuses: too long for its column, or not a number where one is needed.
class FieldError : public UserError
{
public:
    using UserError::UserError;
};

// A row to be written no longer holds what the dataset read: another operator changed or removed
// it meanwhile. Nothing was written; the cached changes are kept.
class RowChangedError : public UserError
{
public:
    // record: how the operator knows the row, e.g. "會員 A001 王小明".
    explicit RowChangedError(const QString &record);
    QString record() const { return m_record; }

private:
    QString m_record;
};

// Rows of one query held in memory with a cursor. Changes are cached and written in one
// transaction by applyUpdates(); rows are written back by their hidden rid key, and only while
// they still hold the values read for the columns written (RowChangedError otherwise).
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class RowStatus : quint8 { Unchanged, Modified, Inserted, Deleted, Discarded };
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    using Filter = std::function<bool(const Dataset &, int storageRow)>;

    // table: the table changes are written to; empty for a read-only dataset.
    Dataset(QSqlDatabase db, const QString &table, QObject *parent = nullptr);
    ~Dataset() override;

    QSqlDatabase database() const { return m_db; }
    const TableDef *table() const { return m_table; }

    // Runs the query with its bound values and loads every row; throws DbError.
    void open(const QString &sql, const QVariantList &values = {});
    // Rows are read through the connection's own client library where it can be (the default), else
    // through QSqlQuery; both give the same values. Off: always through QSqlQuery.
    void setNativeReads(bool on) { m_nativeReads = on; }
    // The last open read its rows through the client library.
    bool readNatively() const { return m_readNatively; }
    void close();
    // Runs the last query again, dropping cached changes, and returns to the same row (by rid) if it is still there.
    void refresh();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // A row is being changed or entered.
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Fields of the query, in its order.
    int fieldCount() const { return m_fieldCount; }
    QStringList fieldNames() const { return m_fieldNames; }
    int fieldIndex(const QString &name) const; // -1 when absent
    // Caption used in messages about a field; the field name unless set.
    void setDisplayLabel(const QString &field, const QString &label);
    QString displayLabel(const QString &field) const;

    // Visible rows (after filter, in sort order) and the cursor over them.
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cursor; } // 0-based, -1 when empty
    bool bof() const { return m_cursor <= 0; }
    bool eof() const { return m_cursor < 0 || m_cursor >= recordCount() - 1; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    // Values of the current row (the edit buffer while editing).
    QVariant value(const QString &field) const;
    QVariant value(int field) const;
    QString text(const QString &field) const { return value(field).toString(); }
    // Value of a visible row; the edit buffer for the current row while editing.
    QVariant valueAt(int row, int field) const;
    QVariant rowId() const;
    // Sets a field of the current row, putting a browsed row into edit state. Throws FieldError.
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);
    // Checks a value against its column without setting it. Throws FieldError.
    void checkValue(int field, const QVariant &value) const;

    void edit();
    void append(); // a new row at the end, defaults filled in
    void insert(); // a new row before the current one
    void post();   // ends editing; the change stays cached until applyUpdates
    void cancel(); // drops the edit of the current row
    void deleteRecord();
    bool isModified() const { return m_bufferModified; }

    // Defaults a new row gets.
    void setFieldDefault(const QString &field, const QVariant &value);
    void setFieldDefault(const QString &field, std::function<QVariant()> value);

    // Cached changes.
    bool hasPendingUpdates() const;
    void cancelUpdates();
    void applyUpdates() { applyUpdates({this}); }

    // Writes the cached changes of several datasets (a header and its lines) in one transaction.
    // On failure nothing is written, the changes stay cached and DbError is thrown, or
    // RowChangedError when a changed or deleted row was changed or removed by someone else since
    // it was read.
    static void applyUpdates(const std::vector<Dataset *> &sets);

    struct ApplyHooks {
        // Runs inside the transaction before the rows are written (and again before every retry).
        std::function<void()> beforeWrite;
        // A unique violation while writing: the writes are undone back to the start; return true when
        // the cache was changed so that writing again may succeed.
        std::function<bool(const DbError &)> onUniqueClash;
        // Runs inside the transaction once every row is written, before the commit: rows that follow
        // from what was written (a balance summed over other tables).
        std::function<void()> afterWrite = {};
    };
    static void applyUpdates(const std::vector<Dataset *> &sets, const ApplyHooks &hooks);

    // Client-side order of the loaded rows; "field ASC" or "field DESC", fields must be of this query.
    // Throws FieldError for a field the query doesn't have.
    void setSort(const QString &order);
    void setSort(const QString &field, bool ascending);
    QString sort() const { return m_sortText; }
    void setFilter(Filter filter);
    void clearFilter() { setFilter(nullptr); }
    // Moves to the first visible row whose field matches; false (and no move) when none does.
    bool locate(const QString &field, const QVariant &value, LocateOptions options = NoLocateOptions);

    // Storage rows, including rows not visible (filtered out or deleted), for code that walks the cache.
    int storageRowCount() const { return int(m_status.size()); }
    RowStatus rowStatus(int storageRow) const { return m_status[size_t(storageRow)]; }
    QVariant storedValue(int storageRow, int field) const { return m_cells.value(storageRow, field); }
    // Changes a cached row without moving the cursor (for renumbering a document before it is written).
    void setStoredValue(int storageRow, int field, const QVariant &value);
    int storageRowAt(int row) const { return m_view[size_t(row)]; }
    // A cached row's value as it was read (its current value when unchanged or new).
    QVariant loadedValue(int storageRow, int field) const;

signals:
    void afterScroll();
    void stateChanged();
    // The rows shown changed as a whole (open, sort, filter, refresh, cancelUpdates).
    void aboutToReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    int compareStored(int a, int b, int field) const;
    int checkedField(const QString &name) const;
    void setState(State state);
    void newRow(int at);
    void leaveRow();
    void removeCurrentRow(const std::function<void(int storageRow)> &drop);
    void rebuildView(int keepStorageRow);
    void applySort();
    void writePending(std::vector<std::pair<int, QVariant>> &newRids);
    void finishApply(const std::vector<std::pair<int, QVariant>> &newRids);
    QString insertSql(const QStringList &columns) const;
    // Runs an update or delete of one stored row that matches its loaded values; throws
    // RowChangedError when no row matched.
    // Statements are prepared once per apply: rows of one dataset mostly share their shape.
    using Statements = std::unordered_map<QString, QSqlQuery>;
    void execMatching(Statements &statements, QString sql, QVariantList values, int storageRow,
                      const std::vector<int> &fields) const;
    QString recordName(int storageRow) const;
    void setCursor(int row, bool notify);

    QSqlDatabase m_db;
    const TableDef *m_table = nullptr;
    QString m_sql;
    QVariantList m_values;
    State m_state = State::Inactive;

    bool m_removing = false;
    int m_fieldCount = 0;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;         // lower-case name -> index
    std::vector<const ColumnDef *> m_columns; // schema column of each field, or null
    int m_ridField = -1;
    QHash<QString, QString> m_labels;

    // Cells of every loaded or added row; m_status has one entry per row.
    DatasetCells m_cells;
    bool m_nativeReads = true;
    bool m_readNatively = false;
    std::vector<RowStatus> m_status;
    std::unordered_map<int, std::vector<QVariant>> m_original; // values as loaded, of changed rows

    std::vector<int> m_view; // storage rows shown, in order
    int m_cursor = -1;

    std::vector<QVariant> m_buffer; // the current row while editing or inserting
    bool m_bufferModified = false;

    std::vector<std::pair<int, std::function<QVariant()>>> m_defaults;
    QString m_sortText;
    int m_sortField = -1;
    bool m_sortAscending = true;
    Filter m_filter;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

// Text of a value as a grid or box shows it: whole numbers without decimals.
QString displayText(const QVariant &value);

} // namespace orl
