/*
 * Copies every membership table from a source database to a target of the current schema version,
 * then reads each table back and compares its row count and SHA-256 checksum before committing.
 * DatabaseTransfer::run checks both schema versions and opens a read transaction on the source and
 * one write transaction on the target. It then either creates the schema with indexes put off
 * until later or clears the existing rows. For each table it streams rows in rid order through
 * readRows into a CopyWriter on PostgreSQL, or into a batched Inserter otherwise. canonicalRow
 * gives the byte form hashed on both sides, and any throw, cancellation included, lets the guard
 * objects roll the target back.
 */
#include "databasetransfer.h"

#include "migrations.h"
#include "schema.h"
#include "sqldialect.h"
#include "usererror.h"

#include <QCryptographicHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <optional>

namespace orl {

namespace {

// types[i] is the ColumnType of columns[i], kept as an int; rows is the source count that run
// fills in, and both the read and the read-back are checked against it.
struct TablePlan {
    const TableDef *def = nullptr;
    QStringList columns; // rid first, then the declared columns in stored order
    std::vector<int> types;
    qint64 rows = 0;
};

QString columnList(const TablePlan &p)
{
    return p.columns.join(QStringLiteral(", "));
}

qint64 count(const QSqlDatabase &db, const QString &table)
{
    return scalar(db, QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
}

// Matched without regard to case, so a table that the driver reports in another case still counts.
bool hasTable(const QSqlDatabase &db, const QString &table)
{
    const QStringList tables = db.tables();
    return tables.contains(table, Qt::CaseInsensitive);
}

std::vector<TablePlan> plans()
{
    std::vector<TablePlan> out;
    for (const TableDef &t : membershipTables()) {
        TablePlan p;
        p.def = &t;
        p.columns << QString::fromLatin1(kRowIdColumn);
        p.types.push_back(int(ColumnType::Integer));
        for (const ColumnDef &c : t.columns) {
            p.columns << c.name;
            p.types.push_back(int(c.type));
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Reads a table in rid order and hands each row to the visitor; the row is also hashed.
template <typename Visit> QByteArray readRows(const QSqlDatabase &db, const TablePlan &p, Visit &&visit)
{
    QSqlQuery q(db);
    // Forward-only, so the query does not have to keep rows for scrolling back while large tables
    // are read.
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select %1 from %2 order by rid").arg(columnList(p), p.def->name);
    if (!q.exec(sql))
        throw DbError(q.lastError(), sql);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int n = int(p.columns.size());
    std::vector<QVariant> row(static_cast<size_t>(n));
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            row[size_t(i)] = q.isNull(i) ? QVariant() : q.value(i);
        hash.addData(canonicalRow(row, p.types));
        // A visitor that returns false stops the read, and the hash then covers only the rows read
        // so far.
        if (!visit(row))
            break;
    }
    return hash.result().toHex();
}

// Example: columns rid, a, b and 2 rows give "insert into t (rid, a, b) values (?,?,?),(?,?,?)".
QString insertBatchSql(const TablePlan &p, int rows)
{
    QStringList one;
    for (int i = 0; i < p.columns.size(); ++i)
        one << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + one.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples;
    for (int r = 0; r < rows; ++r)
        tuples << tuple;
    return QStringLiteral("insert into %1 (%2) values %3")
        .arg(p.def->name, columnList(p), tuples.join(QLatin1Char(',')));
}

// A value as it is bound on the target: an empty text stays an empty text (a null QString would
// be written as NULL), numbers keep their kind.
QVariant bindable(const QVariant &v, int type)
{
    // A null becomes a null QVariant of the column's kind (long long, double or QString), so the
    // value bound is still typed as the column.
    if (!v.isValid() || v.isNull())
        return QVariant(type == int(ColumnType::Integer) ? QMetaType::fromType<qlonglong>()
                        : type == int(ColumnType::Float) ? QMetaType::fromType<double>()
                                                         : QMetaType::fromType<QString>());
    switch (ColumnType(type)) {
    case ColumnType::Integer:
        return v.toLongLong();
    case ColumnType::Float:
        return v.toDouble();
    case ColumnType::Text:
    case ColumnType::Memo: {
        QString s = v.toString();
        if (s.isNull())
            s = QStringLiteral("");
        return s;
    }
    }
    return v;
}

// Parameters per statement: the embedded engine numbers each one by a search over those before
// it, so a statement of thousands of them takes seconds to prepare; the server has no such cost.
int maxParameters(const QSqlDatabase &db)
{
    return dialectOf(db) == Dialect::SQLite ? 1000 : 20000;
}

class Inserter
{
public:
    // The batch is batchRows capped so that rows × columns stays within maxParameters, and never
    // below one row: with 20 columns on SQLite the cap is 1000 / 20 = 50 rows.
    Inserter(const QSqlDatabase &db, const TablePlan &p, int batchRows)
        : m_db(db)
        , m_plan(p)
        , m_batch(std::max(1, std::min(batchRows, maxParameters(db) / int(p.columns.size()))))
        , m_full(db)
    {
        // The full-batch statement is prepared once and reused by every full flush; only a last
        // short batch prepares its own statement.
        m_full.prepare(insertBatchSql(p, m_batch));
        m_pending.reserve(size_t(m_batch) * size_t(p.columns.size()));
    }

    void add(const std::vector<QVariant> &row)
    {
        for (size_t i = 0; i < row.size(); ++i)
            m_pending.push_back(bindable(row[i], m_plan.types[i]));
        // Each value is queued through bindable, and a full batch is flushed at once; rows left in
        // a partial batch wait for the caller's final flush.
        if (++m_rows == m_batch)
            flush();
    }

    void flush()
    {
        if (m_rows == 0)
            return;
        QSqlQuery partial(m_db);
        QSqlQuery *q = &m_full;
        if (m_rows < m_batch) {
            partial.prepare(insertBatchSql(m_plan, m_rows));
            q = &partial;
        }
        // Placeholders are bound by position in the queued order, row after row, matching the
        // tuple layout from insertBatchSql.
        for (int i = 0; i < int(m_pending.size()); ++i)
            q->bindValue(i, m_pending[size_t(i)]);
        if (!q->exec())
            throw UserError(QStringLiteral("資料表 %1 寫入失敗: %2").arg(m_plan.def->name, q->lastError().text()));
        m_pending.clear();
        m_rows = 0;
    }

private:
    QSqlDatabase m_db;
    // Held by reference, so the plan must outlive the inserter, as the tables vector in run does.
    const TablePlan &m_plan;
    int m_batch;
    int m_rows = 0;
    QSqlQuery m_full;
    std::vector<QVariant> m_pending;
};

bool isNumber(int type)
{
    return type == int(ColumnType::Integer) || type == int(ColumnType::Float);
}

// A number as both the checksum and COPY write it: whole numbers in decimal, others with 17 digits.
QByteArray numberText(const QVariant &v, int type)
{
    // Seventeen significant digits are enough to read a double back as the same value, so float
    // columns give equal checksums on both sides.
    return type == int(ColumnType::Integer) ? QByteArray::number(v.toLongLong())
                                            : QByteArray::number(v.toDouble(), 'g', 17);
}

// PostgreSQL takes rows fastest through COPY on the connection's own handle, in the transaction
// the connection is in. Text format: tab between values, \N for NULL, backslash escapes.
class CopyWriter
{
public:
    // The driver's handle is a QVariant named after its pointer type; both names are accepted, and
    // any other name leaves m_conn null, which is refused.
    CopyWriter(const QSqlDatabase &db, const TablePlan &p)
        : m_plan(p)
    {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)
            m_conn = *static_cast<PGconn *const *>(handle.constData());
        if (!m_conn)
            throw UserError(QStringLiteral("資料表 %1 寫入失敗: 無法取得連線").arg(p.def->name));
        const QByteArray sql = QStringLiteral("copy %1 (%2) from stdin").arg(p.def->name, columnList(p)).toUtf8();
        // COPY FROM STDIN puts the connection into copy-in state; rows then go through
        // PQputCopyData until finish ends the copy.
        PGresult *r = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            fail();
        m_buffer.reserve(1 << 20);
    }

    void add(const std::vector<QVariant> &row)
    {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                m_buffer += '\t';
            const QVariant v = bindable(row[i], m_plan.types[i]);
            // A null column is written as \N, while an empty text writes nothing between the tabs
            // and stays an empty string.
            if (v.isNull()) {
                m_buffer += "\\N";
                continue;
            }
            if (isNumber(m_plan.types[i])) {
                m_buffer += numberText(v, m_plan.types[i]);
            } else {
                // Escaping goes byte by byte over the UTF-8 text; bytes of multi-byte characters
                // are never equal to these ASCII ones, so those characters pass through unchanged.
                for (const char c : v.toString().toUtf8()) {
                    switch (c) {
                    case '\\':
                        m_buffer += "\\\\";
                        break;
                    case '\t':
                        m_buffer += "\\t";
                        break;
                    case '\n':
                        m_buffer += "\\n";
                        break;
                    case '\r':
                        m_buffer += "\\r";
                        break;
                    default:
                        m_buffer += c;
                    }
                }
            }
        }
        m_buffer += '\n';
        // The buffer is sent once it passes 1 MiB, so memory stays bounded on large tables.
        if (m_buffer.size() > (1 << 20))
            send();
    }

    void finish()
    {
        // Whatever is left is sent, the copy is ended, and then every pending result is read; the
        // copy counts as done only if each result is COMMAND_OK.
        send();
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            fail();
        bool ok = true;
        while (PGresult *r = PQgetResult(m_conn)) {
            ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!ok)
            fail();
    }

private:
    void send()
    {
        // PQputCopyData returns 1 when the data has been queued; an empty buffer is not sent.
        if (!m_buffer.isEmpty() && PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
            fail();
        m_buffer.clear();
    }
    [[noreturn]] void fail()
    {
        throw UserError(QStringLiteral("資料表 %1 寫入失敗: %2")
                            .arg(m_plan.def->name, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    }

    const TablePlan &m_plan;
    PGconn *m_conn = nullptr;
    QByteArray m_buffer;
};

void rawExec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError(), sql);
}

// Inserts after the copy continue above the highest copied rid.
void continueRowIds(const QSqlDatabase &db, Dialect d, const QString &table)
{
    // setval with false makes the next nextval return exactly max(rid) + 1, or 1 for an empty
    // table.
    if (d == Dialect::PostgreSQL)
        rawExec(db, QStringLiteral("select setval(pg_get_serial_sequence('%1', 'rid'), "
                                   "coalesce((select max(rid) from %1), 0) + 1, false)")
                        .arg(table));
    // SQLite gives max(rid) + 1 by itself; SQL Server moved its identity along with the inserts.
}

} // namespace

// Values are separated by the ASCII unit separator and rows end with the record separator. Nulls
// write \x01N and texts start with a quote, so a null, an empty text and the text "N" hash
// differently, and so do the number 5 and the text "5".
QByteArray canonicalRow(const std::vector<QVariant> &values, const std::vector<int> &types)
{
    QByteArray out;
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (!v.isValid() || v.isNull()) {
            out += "\x01N";
        } else {
            out += isNumber(types[i]) ? numberText(v, types[i]) : '"' + v.toString().toUtf8();
        }
        out += '\x1f';
    }
    out += '\x1e';
    return out;
}

// The schema_version table is created first and the version row is inserted last. Each table's
// first statement runs now; the rest run too when withIndexes is set, and otherwise are returned
// for the caller to run after the rows are in.
QStringList createEmptySchema(const QSqlDatabase &db, bool withIndexes)
{
    rawExec(db, QStringLiteral("create table schema_version (version integer not null)"));
    QStringList later;
    for (const TableDef &t : membershipTables()) {
        const QStringList statements = createTableStatements(t, dialectOf(db));
        for (int i = 0; i < statements.size(); ++i) {
            if (i == 0 || withIndexes)
                rawExec(db, statements[i]);
            else
                later << statements[i];
        }
    }
    exec(db, QStringLiteral("insert into schema_version (version) values (?)"), {currentSchemaVersion()});
    return later;
}

TargetInfo inspectTarget(const QSqlDatabase &target)
{
    TargetInfo info;
    info.version = storedSchemaVersion(target);
    // With a stored version of 0, any membership table already present counts as another version;
    // only with none of them is the schema created.
    if (info.version == 0) {
        for (const TableDef &t : membershipTables())
            if (hasTable(target, t.name)) {
                info.state = TargetState::OtherVersion;
                return info;
            }
        info.state = TargetState::NoSchema;
        return info;
    }
    if (info.version != currentSchemaVersion()) {
        info.state = TargetState::OtherVersion;
        return info;
    }
    for (const TableDef &t : membershipTables())
        info.rows += count(target, t.name);
    info.state = info.rows == 0 ? TargetState::Empty : TargetState::HasRows;
    return info;
}

DatabaseTransfer::DatabaseTransfer(QSqlDatabase source, QSqlDatabase target)
    : m_source(std::move(source))
    , m_target(std::move(target))
{
}

std::vector<TransferTable> DatabaseTransfer::run(bool replace)
{
    const int sourceVersion = storedSchemaVersion(m_source);
    if (sourceVersion != currentSchemaVersion())
        throw UserError(QStringLiteral("來源資料庫的結構版本 %1 與本程式的版本 %2 不同, 無法轉移.")
                            .arg(sourceVersion)
                            .arg(currentSchemaVersion()));
    const TargetInfo target = inspectTarget(m_target);
    if (target.state == TargetState::OtherVersion)
        throw UserError(QStringLiteral("目標資料庫的結構版本 %1 與本程式的版本 %2 不同, 無法轉移.")
                            .arg(target.version)
                            .arg(currentSchemaVersion()));
    // A target that has rows is cleared only when replace is set; an empty target of this version
    // is filled without asking.
    if (target.state == TargetState::HasRows && !replace)
        throw UserError(QStringLiteral("目標資料庫已有 %1 筆資料, 未確認取代, 不轉移.").arg(target.rows));

    std::vector<TablePlan> tables = plans();
    const Dialect targetDialect = dialectOf(m_target);
    const bool serverSource = dialectOf(m_source) != Dialect::SQLite;
    // One consistent picture of the source: a snapshot transaction on a server, a read
    // transaction on the embedded file (its connection is read-only either way).
    rawExec(m_source, serverSource && dialectOf(m_source) == Dialect::PostgreSQL
                          ? QStringLiteral("begin transaction isolation level repeatable read read only")
                          : QStringLiteral("begin"));
    // The source transaction is rolled back on every exit, success or throw, since nothing was
    // written to it.
    struct SourceEnd {
        QSqlDatabase db;
        ~SourceEnd()
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("rollback"));
        }
    } sourceEnd{m_source};

    qint64 all = 0;
    for (TablePlan &p : tables) {
        // Counts are taken inside the source transaction, so each table's read must give exactly
        // this many rows.
        p.rows = count(m_source, p.def->name);
        all += p.rows;
    }

    // The copy is one large transaction: with the embedded engine's small default cache it would
    // spill pages to the file (and sync its journal) over and over.
    std::optional<QVariant> cacheSize;
    if (targetDialect == Dialect::SQLite) {
        cacheSize = scalar(m_target, QStringLiteral("pragma cache_size"));
        // SQLite takes a negative cache_size as a size in KiB rather than in pages; the previous
        // value was kept so that CacheEnd can restore it.
        rawExec(m_target, QStringLiteral("pragma cache_size = -262144"));
    }
    // Locals are destroyed in reverse order, so on exit the target rolls back first, then the
    // cache size is restored, then the source is rolled back.
    struct CacheEnd {
        QSqlDatabase db;
        std::optional<QVariant> size;
        ~CacheEnd()
        {
            if (size) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("pragma cache_size = %1").arg(size->toLongLong()));
            }
        }
    } cacheEnd{m_target, cacheSize};

    if (!m_target.transaction())
        throw DbError(m_target.lastError(), QStringLiteral("begin"));
    // The target is rolled back unless done was set after the commit, so any throw below leaves
    // the target as it was.
    struct TargetEnd {
        QSqlDatabase db;
        bool done = false;
        ~TargetEnd()
        {
            if (!done)
                db.rollback();
        }
    } targetEnd{m_target};

    // A new schema gets its keys and indexes after the rows: building them once is far cheaper
    // than keeping them up to date row by row.
    QStringList indexesLater;
    if (target.state == TargetState::NoSchema) {
        indexesLater = createEmptySchema(m_target, false);
    } else if (target.state == TargetState::HasRows) {
        // The old rows are deleted inside the same transaction, so they come back if the copy
        // fails.
        for (const TableDef &t : membershipTables())
            rawExec(m_target, QStringLiteral("delete from %1").arg(t.name));
    }

    TransferProgress progress;
    progress.tableCount = int(tables.size());
    progress.allRows = all;
    // cancelled is optional; when it is unset, the transfer is never stopped.
    const auto stop = [this] { return cancelled && cancelled(); };
    const auto cancelIfAsked = [&] {
        if (stop())
            throw UserError(QStringLiteral("已取消轉移, 目標資料庫未變更."));
    };

    std::vector<TransferTable> figures;
    for (size_t t = 0; t < tables.size(); ++t) {
        const TablePlan &p = tables[t];
        progress.table = p.def->name;
        progress.tableIndex = int(t);
        progress.tableRows = p.rows;
        progress.tableDone = 0;
        progress.verifying = false;
        if (onProgress)
            onProgress(progress);
        // SQL Server accepts explicit identity values only while identity_insert is on for the
        // table, and only one table may have it on at a time, so it is switched off again after
        // this table.
        if (targetDialect == Dialect::SQLServer)
            rawExec(m_target, QStringLiteral("set identity_insert %1 on").arg(p.def->name));
        std::optional<Inserter> insert;
        std::optional<CopyWriter> copy;
        if (targetDialect == Dialect::PostgreSQL)
            copy.emplace(m_target, p);
        else
            insert.emplace(m_target, p, batchRows);
        qint64 read = 0;
        const QByteArray sourceSum = readRows(m_source, p, [&](const std::vector<QVariant> &row) {
            if (copy)
                copy->add(row);
            else
                insert->add(row);
            // Every 5000 rows the cancel request is checked and progress is reported. Example:
            // 12345 rows add 5000 to allDone twice, then the remaining 2345 after the loop.
            if (++read % 5000 == 0) {
                cancelIfAsked();
                progress.tableDone = read;
                progress.allDone += 5000;
                if (onProgress)
                    onProgress(progress);
            }
            return true;
        });
        // The last partial buffer or batch is written here; without this step the read-back below
        // would find fewer rows than were read.
        if (copy)
            copy->finish();
        else
            insert->flush();
        progress.allDone += read % 5000;
        if (read != p.rows)
            throw UserError(
                QStringLiteral("資料表 %1 讀到 %2 筆, 與筆數 %3 不符.").arg(p.def->name).arg(read).arg(p.rows));
        if (targetDialect == Dialect::SQLServer)
            rawExec(m_target, QStringLiteral("set identity_insert %1 off").arg(p.def->name));
        continueRowIds(m_target, targetDialect, p.def->name);
        cancelIfAsked();

        // Read back what the target holds now and compare.
        progress.verifying = true;
        progress.tableDone = p.rows;
        if (onProgress)
            onProgress(progress);
        qint64 back = 0;
        // The target is read with the same plan and the same rid order, so equal checksums mean
        // the same rows in the same order.
        const QByteArray targetSum = readRows(m_target, p, [&](const std::vector<QVariant> &) {
            ++back;
            return true;
        });
        if (back != p.rows || targetSum != sourceSum)
            throw UserError(QStringLiteral("資料表 %1 驗證不符: 來源 %2 筆, 目標 %3 筆%4. 目標資料庫未變更.")
                                .arg(p.def->name)
                                .arg(p.rows)
                                .arg(back)
                                .arg(targetSum != sourceSum ? QStringLiteral(", 檢查碼不同") : QString()));
        figures.push_back({p.def->name, p.rows, sourceSum});
    }
    // Keys and indexes that were put off are built after every table is filled, still inside the
    // transaction, so a failure here rolls back along with the rows.
    for (const QString &sql : std::as_const(indexesLater)) {
        cancelIfAsked();
        QSqlQuery q(m_target);
        if (!q.exec(sql))
            throw UserError(QStringLiteral("索引無法建立 (%1): %2").arg(sql, q.lastError().text()));
    }
    cancelIfAsked();
    if (!m_target.commit())
        throw DbError(m_target.lastError(), QStringLiteral("commit"));
    // Set only after the commit succeeds, so TargetEnd then skips its rollback.
    targetEnd.done = true;
    return figures;
}

} // namespace orl
