/*
 * Builds the bench data sets and the timing helpers the bench programs share. The fill functions
 * write rows computed only from their index, so every run writes the same data; they mostly use
 * batched multi-row inserts through BatchInsert or RowWriter, each inside one transaction. timedMs
 * measures one run, and bestMs keeps the best of several. Through the file-wide engineTally,
 * bestMs works with rawQueryMs and engineQueryMs: reads made straight through the sqlite3 or libpq
 * handle are timed apart, their wall time is removed from the round, and the best engine time
 * reaches printTiming through takeEngineMs. createBenchDatabase, createBenchPostgres and
 * runOnBothBackends open and prepare the databases.
 */
#include "benchdata.h"

#include "core/migrations.h"
#include "core/nativeread.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace orl::bench {

void fillMembers(const QSqlDatabase &db)
{
    // Names are built from the row index: i = 3 picks family[1] and given[9] and appends 3 (i %
    // 97).
    static const char *const family[] = {"陳", "林", "黃", "張", "李", "王", "吳", "劉", "蔡", "楊"};
    static const char *const given[] = {"志明", "春嬌", "美玲", "家豪", "雅婷", "冠宇", "怡君", "承恩", "Amy", "Kevin"};
    TransactionGuard guard(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into custom (comp, cus_no, cus_name, cus_tel1, cus_add, cus_date, cus_birth, "
                             "cus_mail, cus_level, cus_school, cus_class) values (?,?,?,?,?,?,?,?,?,?,?)"));
    // The first kMembers rows belong to the bench company and the next kOthers to the other one,
    // through one prepared single-row insert.
    for (int i = 0; i < kMembers + kOthers; ++i) {
        const bool ours = i < kMembers;
        q.addBindValue(ours ? QStringLiteral("總公司") : QStringLiteral("分公司"));
        q.addBindValue(QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QString::fromUtf8(family[(i * 7) % 10]) + QString::fromUtf8(given[(i * 13) % 10]) +
                       QString::number(i % 97));
        // The phone number is "09" plus (i * 7919) % 100,000,000 padded to eight digits.
        q.addBindValue(QStringLiteral("09%1").arg((i * 7919) % 100000000, 8, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("台北市中正區重慶南路一段%1號").arg(i % 300));
        q.addBindValue(QStringLiteral("20%1/%2/%3")
                           .arg(10 + i % 15)
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("19%1/05/06").arg(60 + i % 40));
        q.addBindValue(QStringLiteral("member%1@example.tw").arg(i));
        q.addBindValue(i % 5 ? QStringLiteral("一般") : QStringLiteral("VIP"));
        q.addBindValue(QStringLiteral("第%1中學").arg(i % 40));
        q.addBindValue(QStringLiteral("%1年%2班").arg(1 + i % 6).arg(1 + i % 9));
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
    }
    guard.commit();
}

namespace {

// Inserts rows of one table, many rows per statement: a round trip per row would dominate on a server.
class BatchInsert
{
public:
    BatchInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
    {
    }
    // Rows are collected until kRowsPerStatement of them are pending, and then written in one
    // statement.
    void add(const QVariantList &row)
    {
        m_pending += row;
        if (++m_rows == kRowsPerStatement)
            flush();
    }

    // The statement is prepared again only when the pending row count differs from the last
    // prepared one. m_preparedRows starts at -1 to force the first prepare. For 250 rows, the two
    // full flushes share one prepared statement, and the last 50 prepare a new one. Callers must
    // call flush() for the remainder.
    void flush()
    {
        if (m_rows == 0)
            return;
        if (m_rows != m_preparedRows) {
            const QString one = QLatin1Char('(') +
                                QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                QLatin1Char(')');
            m_query = QSqlQuery(m_db);
            m_query.prepare(
                QStringLiteral("insert into %1 (%2) values %3")
                    .arg(m_table, m_columns.join(QLatin1Char(',')), QStringList(m_rows, one).join(QLatin1Char(','))));
            m_preparedRows = m_rows;
        }
        for (const QVariant &v : std::as_const(m_pending))
            m_query.addBindValue(v);
        if (!m_query.exec())
            throw DbError(m_query.lastError(), m_query.lastQuery());
        m_pending.clear();
        m_rows = 0;
    }

private:
    // Within the bound-value limits of both backends for tables of up to ten columns.
    static constexpr int kRowsPerStatement = 100;
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QSqlQuery m_query;
    QVariantList m_pending;
    int m_rows = 0;
    int m_preparedRows = -1;
};

QString productNo(int i)
{
    // "47100" followed by the index padded to eight digits: i = 12 gives 4710000000012.
    return QStringLiteral("47100%1").arg(i, 8, 10, QLatin1Char('0'));
}

} // namespace

StockSizes StockSizes::scaled(double factor) const
{
    // Each size is truncated and kept at least 1: 0.05 × 1,000,000 gives 50,000, and 0.05 × 10
    // gives 1 instead of 0.
    auto times = [factor](int n) { return std::max(1, int(n * factor)); };
    return {times(products), times(vendors), times(documents), times(lines), times(otherLines)};
}

void fillStock(const QSqlDatabase &db, const StockSizes &sizes)
{
    static const char *const kinds[] = {"進貨", "進貨", "進貨", "進貨退回", "調整"};
    static const char *const stores[] = {"總倉", "門市", "二倉"};
    // Products, vendors, warehouses, headers and lines are all written in this one transaction.
    TransactionGuard guard(db);
    {
        BatchInsert items(db, QStringLiteral("item"),
                          {"item_no", "item_name", "item_cat", "item_cost", "item_p0", "item_p1", "item_pic"});
        for (int i = 0; i < sizes.products; ++i)
            items.add({productNo(i), QStringLiteral("教材%1").arg(i), QStringLiteral("類別%1").arg(i % 20),
                       QString::number(50 + i % 400), 100 + i % 500, 90 + i % 500,
                       QStringLiteral("p%1.jpg").arg(i % 50)});
        items.flush();
        BatchInsert vendors(db, QStringLiteral("custom1"), {"cus_no", "cus_name", "cus_tel1", "cus_level"});
        for (int i = 0; i < sizes.vendors; ++i)
            vendors.add({QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("廠商%1").arg(i),
                         QStringLiteral("02-2345-%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("1")});
        vendors.flush();
        BatchInsert warehouses(db, QStringLiteral("store"), {"comp", "store_no"});
        // A new database's company has its "總倉" already.
        for (const char *store : stores) {
            if (QString::fromUtf8(store) != QStringLiteral("總倉"))
                warehouses.add({QStringLiteral("總公司"), QString::fromUtf8(store)});
            // The other company gets all three warehouses.
            warehouses.add({QStringLiteral("分公司"), QString::fromUtf8(store)});
        }
        warehouses.flush();
    }
    BatchInsert headers(
        db, QStringLiteral("stock_m"),
        {"comp", "stock_type", "stock_no", "stock_date", "stock_ip", "stock_store", "stock_total", "stock_ar"});
    BatchInsert lines(db, QStringLiteral("stock_item"),
                      {"comp", "stock_type", "stock_no", "stock_sn", "stock_date", "item_no", "stock_store",
                       "stock_num", "item_q", "item_p"});
    // Both companies' documents spread over the five years 2020 to 2024, each with its share of the lines.
    const std::pair<const char *, std::pair<int, int>> companies[] = {
        {"總公司", {sizes.documents, sizes.lines}}, {"分公司", {std::max(1, sizes.documents / 5), sizes.otherLines}}};
    // The serial runs on across both companies, so document numbers never repeat between them.
    int serial = 0;
    for (const auto &[comp, counts] : companies) {
        const auto [documents, lineCount] = counts;
        const QString company = QString::fromUtf8(comp);
        for (int d = 0; d < documents; ++d, ++serial) {
            // Documents are spread evenly over 5 × 360 model days of 30-day months, so the day of
            // month never passes 30. With 1,800 documents, d = 400 gives day 400: the second year,
            // month 2, day 11.
            const int day = d * (5 * 360) / documents;
            const QString date = QStringLiteral("%1/%2/%3")
                                     .arg(2020 + day / 360)
                                     .arg(1 + day % 360 / 30, 2, 10, QLatin1Char('0'))
                                     .arg(1 + day % 30, 2, 10, QLatin1Char('0'));
            // Scattered, so that each product's lines fall in documents of every kind.
            const QString kind = QString::fromUtf8(kinds[(quint32(d) * 2654435761u >> 16) % 5]);
            const QString number = QStringLiteral("D%1").arg(serial, 8, 10, QLatin1Char('0'));
            const QString store = QString::fromUtf8(stores[d % 3]);
            // Lines of the return kind get a negative stock_num, while item_q stays positive.
            const int sign = kind == QStringLiteral("進貨退回") ? -1 : 1;
            headers.add({company, kind, number, date,
                         QStringLiteral("V%1").arg(d % sizes.vendors, 4, 10, QLatin1Char('0')), store, 1000, 0});
            // Each document gets the lines from first up to end, computed in 64 bits. Each line
            // index belongs to exactly one document: 1,000,000 lines over 100,000 documents gives
            // 10 each.
            const int first = int(qint64(d) * lineCount / documents);
            const int end = int(qint64(d + 1) * lineCount / documents);
            for (int l = first; l < end; ++l) {
                const int qty = 1 + l % 9;
                // stock_sn restarts at 1 in each document. The product is (l × 7919) % products.
                lines.add({company, kind, number, QString::number(l - first + 1), date,
                           productNo(int((qint64(l) * 7919) % sizes.products)), store, sign * qty, qty, 100});
            }
        }
    }
    headers.flush();
    lines.flush();
    guard.commit();
}

// On open failure, or on a DbError while creating the schema or members, the returned database is
// closed. Callers must check isOpen().
QSqlDatabase createBenchDatabase(const QString &connection, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        std::fprintf(stderr, "cannot open the database\n");
        return db;
    }
    try {
        ensureSchema(db, SchemaSet::Membership);
        QElapsedTimer t;
        t.start();
        fillMembers(db);
        std::printf("%d members (+%d of another company) written in %.1f s\n\n", kMembers, kOthers,
                    t.nsecsElapsed() / 1e9);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        db.close();
    }
    return db;
}

} // namespace orl::bench

namespace orl::bench {

double timedMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    // Milliseconds, with nanosecond resolution from QElapsedTimer.
    return t.nsecsElapsed() / 1e6;
}

namespace {

// Engine reads done beside the raw reads: their times within the present round of bestMs, the wall
// time they took there (left out of the round's time), and the best round so far.
struct EngineTally {
    bool inRound = false;
    double round = 0;
    double spent = 0;
    double best = -1;
} engineTally;

void keepEngineBest(double ms)
{
    // A negative best means none is kept yet, so the first time is taken as it is.
    engineTally.best = engineTally.best < 0 ? ms : std::min(engineTally.best, ms);
}

// Returns the driver's native handle when its QVariant type name matches type, and nullptr for any
// other driver.
template <typename T> T *handleOf(const QSqlDatabase &db, const char *type)
{
    const QVariant handle = db.driver()->handle();
    return qstrcmp(handle.typeName(), type) == 0 ? *static_cast<T *const *>(handle.constData()) : nullptr;
}

// Runs the statement straight through the SQLite library. Prepare failure throws
// std::runtime_error rather than DbError. Parameters bind from index 1. Each cell is read as text
// and its byte count summed, so every value is converted and fetched as Qt's path would.
size_t engineSqlite(sqlite3 *handle, const QString &sql, const QVariantList &values)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    std::vector<QByteArray> texts;
    // The reserve keeps texts from reallocating while pointers into it are bound with
    // SQLITE_STATIC, which tells SQLite not to copy them.
    texts.reserve(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (v.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        else {
            texts.push_back(v.toString().toUtf8());
            sqlite3_bind_text(stmt, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
        }
    }
    size_t bytes = 0;
    const int n = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int i = 0; i < n; ++i) {
            sqlite3_column_text(stmt, i);
            bytes += size_t(sqlite3_column_bytes(stmt, i));
        }
    sqlite3_finalize(stmt);
    return bytes;
}

size_t enginePostgres(PGconn *conn, const QString &sql, const QVariantList &values)
{
    // Parameters go in text form. A null value leaves its pointer null, which libpq sends as SQL
    // NULL, and a bool is spelled "true" or "false".
    std::vector<QByteArray> texts(size_t(values.size()));
    std::vector<const char *> params(size_t(values.size()), nullptr);
    for (int i = 0; i < values.size(); ++i)
        if (!values[i].isNull()) {
            texts[size_t(i)] = values[i].typeId() == QMetaType::Bool ? QByteArray(values[i].toBool() ? "true" : "false")
                                                                     : values[i].toString().toUtf8();
            params[size_t(i)] = texts[size_t(i)].constData();
        }
    // The statement goes through numberedPlaceholders before being sent. Parameter types are left
    // to the server, and results come back as text.
    PGresult *res = PQexecParams(conn, numberedPlaceholders(sql).toUtf8().constData(), int(values.size()), nullptr,
                                 params.data(), nullptr, nullptr, 0);
    // Any status other than rows returned or command done throws std::runtime_error with the
    // server's message, after the result is freed.
    if (PQresultStatus(res) != PGRES_TUPLES_OK && PQresultStatus(res) != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(res);
        PQclear(res);
        throw std::runtime_error(message);
    }
    size_t bytes = 0;
    const int rows = PQntuples(res), n = PQnfields(res);
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < n; ++i) {
            PQgetvalue(res, r, i);
            bytes += size_t(PQgetlength(res, r, i));
        }
    PQclear(res);
    return bytes;
}

} // namespace

// The wall time of engine reads in a round is subtracted from it: a 50 ms round containing an 8 ms
// engine read counts as 42. The best engine total of any round is kept for takeEngineMs.
double bestMs(int rounds, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < rounds; ++i) {
        engineTally.inRound = true;
        engineTally.round = engineTally.spent = 0;
        const double took = timedMs(work) - engineTally.spent;
        engineTally.inRound = false;
        out = std::min(out, took);
        if (engineTally.round > 0)
            keepEngineBest(engineTally.round);
    }
    return out;
}

// Returns 0, and records nothing, when the driver is neither SQLite nor PostgreSQL. Inside a
// bestMs round it adds the engine time to the round and its whole wall time, handle lookup
// included, to what the round leaves out.
double engineQueryMs(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QElapsedTimer wall;
    wall.start();
    double took = 0;
    if (sqlite3 *handle = handleOf<sqlite3>(db, "sqlite3*"))
        took = timedMs([&] { engineSqlite(handle, sql, values); });
    else if (PGconn *conn =
                 handleOf<PGconn>(db, "PGconn*") ? handleOf<PGconn>(db, "PGconn*") : handleOf<PGconn>(db, "pg_conn*"))
        took = timedMs([&] { enginePostgres(conn, sql, values); });
    else
        return 0;
    if (engineTally.inRound) {
        engineTally.round += took;
        engineTally.spent += wall.nsecsElapsed() / 1e6;
    }
    return took;
}

double takeEngineMs()
{
    // Resetting to -1 makes each print report only the engine reads made since the previous one.
    const double out = engineTally.best;
    engineTally.best = -1;
    return out;
}

double rawQueryMs(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // Outside bestMs, the engine time is kept here directly; inside a round, bestMs keeps the
    // round's total instead.
    const double engine = engineQueryMs(db, sql, values);
    if (!engineTally.inRound && engine > 0)
        keepEngineBest(engine);
    // The Qt read is timed alone: a forward-only prepared query with every cell copied into a
    // vector.
    return timedMs([&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError(), sql);
        std::vector<QVariant> cells;
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                cells.push_back(q.value(i));
    });
}

// The named database is dropped and recreated empty from template0 in UTF8 on each call, through
// an admin connection to "postgres". The schema is created only when withSchema is set. On DbError
// it returns the connection's database without opening it.
QSqlDatabase createBenchPostgres(const QString &connection, const QString &name, bool withSchema)
{
    QHash<QString, QString> p;
    for (const QString &part : qEnvironmentVariable("ORLENTA_TEST_PG").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        p.insert(part.section(QLatin1Char('='), 0, 0).trimmed(), part.section(QLatin1Char('='), 1));
    const auto open = [&](const QString &conn, const QString &database) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(p.value(QStringLiteral("host"), QStringLiteral("127.0.0.1")));
        db.setPort(p.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        db.setUserName(p.value(QStringLiteral("user"), QStringLiteral("postgres")));
        db.setPassword(p.value(QStringLiteral("password")));
        db.setDatabaseName(database);
        if (!db.open())
            std::fprintf(stderr, "cannot open PostgreSQL database %s\n", qPrintable(database));
        return db;
    };
    try {
        {
            QSqlDatabase admin = open(QStringLiteral("bench-admin"), QStringLiteral("postgres"));
            exec(admin, QStringLiteral("drop database if exists %1").arg(name));
            exec(admin, QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
            admin.close();
        }
        // The connection is removed only after admin has left its scope, since Qt's removeDatabase
        // warns while the connection is still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
        QSqlDatabase db = open(connection, name);
        if (db.isOpen() && withSchema)
            ensureSchema(db, SchemaSet::Membership);
        return db;
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return QSqlDatabase::database(connection, false);
    }
}

namespace {

// Inserts rows of one table many at a time; what is left is written by flush().
class RowWriter
{
public:
    // Like BatchInsert, but full batches reuse m_full, prepared once. A shorter final batch is
    // prepared on a temporary query, so it never replaces the full-batch statement.
    RowWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(db)
        , m_head(QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(','))))
        , m_row(QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                QLatin1Char(')'))
        , m_full(m_db)
    {
    }
    void add(const QVariantList &row)
    {
        m_values += row;
        if (++m_rows == kBatch)
            flush();
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        const bool full = m_rows == kBatch;
        QSqlQuery other(m_db);
        QSqlQuery &q = full ? m_full : other;
        if (!full || !m_prepared) {
            q.prepare(m_head + QStringList(m_rows, m_row).join(QLatin1Char(',')));
            // m_prepared becomes true only after a full batch has prepared m_full.
            m_prepared = m_prepared || full;
        }
        for (const QVariant &v : std::as_const(m_values))
            q.addBindValue(v);
        if (!q.exec())
            throw DbError(q.lastError(), q.lastQuery());
        m_values.clear();
        m_rows = 0;
    }

private:
    static constexpr int kBatch = 100;
    QSqlDatabase m_db;
    QString m_head;
    QString m_row;
    QSqlQuery m_full;
    bool m_prepared = false;
    QVariantList m_values;
    int m_rows = 0;
};

} // namespace

void fillPrepayments(const QSqlDatabase &db)
{
    const QString company = QStringLiteral("總公司");
    // Integer division: each prepayment gets the same number of usage rows, and any remainder is
    // dropped.
    const int perPrepayment = kUsageRows / kPrepayments;
    TransactionGuard guard(db);
    RowWriter pre(db, QStringLiteral("premoney"),
                  {QStringLiteral("comp"), QStringLiteral("par_no"), QStringLiteral("par_date"),
                   QStringLiteral("par_ip"), QStringLiteral("par_name"), QStringLiteral("par_ar"),
                   QStringLiteral("par_armon"), QStringLiteral("par_user")});
    RowWriter use(db, QStringLiteral("service_par"),
                  {QStringLiteral("comp"), QStringLiteral("ser_no"), QStringLiteral("ser_type"),
                   QStringLiteral("par_no"), QStringLiteral("par_mon"), QStringLiteral("par_date"),
                   QStringLiteral("par_meno"), QStringLiteral("sn")});
    const QDate start(2022, 1, 1);
    for (int i = 0; i < kPrepayments; ++i) {
        // 90 a day, numbered as the window numbers them.
        const QDate day = start.addDays(i / 90);
        const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
        // The number is P, the two-digit year, MMdd and a two-digit sequence within the day: i =
        // 91 falls on the second day with sequence 02.
        const QString no = QStringLiteral("P%1%2%3")
                               .arg(day.year() - 2000)
                               .arg(day.toString(QStringLiteral("MMdd")))
                               .arg(i % 90 + 1, 2, 10, QLatin1Char('0'));
        // The amount cycles from 1000 to 10,500 in steps of 500. par_armon gets the amount less
        // 100 for each usage row: 1000 with five usage rows leaves 500.
        const qint64 amount = 1000 + (i % 20) * 500;
        pre.add({company, no, date, QStringLiteral("M%1").arg(i % kMembers, 6, 10, QLatin1Char('0')),
                 QStringLiteral("會員%1").arg(i % 997), amount, amount - perPrepayment * 100,
                 QStringLiteral("王小明")});
        for (int k = 0; k < perPrepayment; ++k)
            use.add({company, QStringLiteral("R%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(k),
                     k % 2 ? QStringLiteral("報名") : QStringLiteral("銷售"), no, 100, date, QStringLiteral("月費扣抵"),
                     QString::number(k + 1)});
    }
    pre.flush();
    use.flush();
    guard.commit();
}

void fillServiceDocuments(const QSqlDatabase &db, int documents, const QString &company)
{
    const QString type = QStringLiteral("銷售");
    TransactionGuard guard(db);
    RowWriter head(db, QStringLiteral("service_m"),
                   {QStringLiteral("comp"), QStringLiteral("ser_no"), QStringLiteral("ser_type"),
                    QStringLiteral("ser_date"), QStringLiteral("ser_ip"), QStringLiteral("ser_att"),
                    QStringLiteral("ser_invtype"), QStringLiteral("ser_sum"), QStringLiteral("ser_text"),
                    QStringLiteral("ser_total"), QStringLiteral("ser_re"), QStringLiteral("ser_ar"),
                    QStringLiteral("ser_user")});
    RowWriter items(db, QStringLiteral("service_item"),
                    {QStringLiteral("comp"), QStringLiteral("ser_no"), QStringLiteral("ser_type"),
                     QStringLiteral("ser_date"), QStringLiteral("item_cat"), QStringLiteral("item_name"),
                     QStringLiteral("item_p"), QStringLiteral("sn")});
    RowWriter receipts(db, QStringLiteral("service_ar"),
                       {QStringLiteral("comp"), QStringLiteral("ser_no"), QStringLiteral("ser_type"),
                        QStringLiteral("ser_date"), QStringLiteral("ser_num"), QStringLiteral("ser_user"),
                        QStringLiteral("sn")});
    const QDate start(2015, 1, 1);
    // Each document gets a header, two item lines of a and b, and one receipt of a + b, numbered
    // like the prepayments at 90 a day.
    for (int i = 0; i < documents; ++i) {
        const QDate day = start.addDays(i / 90);
        const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
        const QString no = QStringLiteral("R%1%2%3")
                               .arg(day.year() - 2000)
                               .arg(day.toString(QStringLiteral("MMdd")))
                               .arg(i % 90 + 1, 2, 10, QLatin1Char('0'));
        // a cycles from 100 to 550 in steps of 50. With b at 200, the header's sum, total and
        // received amount are all a + b, and its ser_ar is 0.
        const qint64 a = 100 + (i % 10) * 50;
        const qint64 b = 200;
        head.add({company, no, type, date, QStringLiteral("M%1").arg(i % kMembers, 6, 10, QLatin1Char('0')),
                  QStringLiteral("會員%1").arg(i % 997), QStringLiteral("免稅"), a + b, 0, a + b, a + b, 0,
                  QStringLiteral("王小明")});
        items.add({company, no, type, date, QStringLiteral("課程"), QStringLiteral("素描"), a, QStringLiteral("01")});
        items.add({company, no, type, date, QStringLiteral("教材"), QStringLiteral("畫具"), b, QStringLiteral("02")});
        receipts.add({company, no, type, date, a + b, QStringLiteral("王小明"), QStringLiteral("01")});
    }
    head.flush();
    items.flush();
    receipts.flush();
    guard.commit();
}

// Calls values(r) for r from 0 to rows - 1 and writes the remainder at the end. It opens no
// transaction of its own, so callers wrap it.
void writeRows(const QSqlDatabase &db, const QString &table, const QStringList &columns, int rows,
               const std::function<QVariantList(int row)> &values)
{
    RowWriter w(db, table, columns);
    for (int r = 0; r < rows; ++r)
        w.add(values(r));
    w.flush();
}

} // namespace orl::bench

namespace orl::bench {

void printTiming(const char *what, double took, double raw, double target)
{
    // The ratio is the measured time over the raw time. "met" needs a strictly shorter time than
    // the target.
    std::printf("%-44s %9.1f ms   raw %8.1f ms   %6.2fx raw   target < %.0f ms %s\n", what, took, raw, took / raw,
                target, took < target ? "met" : "not met");
    printEngine(took, takeEngineMs());
}

void printEngine(double took, double engine, double targetRatio)
{
    // Nothing is printed when no engine time was kept, which takeEngineMs reports as -1.
    if (engine <= 0)
        return;
    // A positive targetRatio adds a check that the time is at most that multiple of the engine
    // time.
    if (targetRatio > 0)
        std::printf("%-44s %9s      engine %5.1f ms   %6.2fx engine   target <= %.1fx engine %s\n", "", "", engine,
                    took / engine, targetRatio, took <= targetRatio * engine ? "met" : "not met");
    else
        std::printf("%-44s %9s      engine %5.1f ms   %6.2fx engine\n", "", "", engine, took / engine);
}

int runOnBothBackends(const QString &pgDatabase,
                      const std::function<void(const QSqlDatabase &db, const char *backend)> &bench)
{
    // Both backends use the same connection name, so it is removed after each one before reuse.
    const QString connection = QStringLiteral("CUSConnection1");
    try {
        // The SQLite file lives in a temporary directory, gets the membership schema, and is
        // closed before its connection is removed.
        const QTemporaryDir dir;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
            if (!db.open())
                return 1;
            ensureSchema(db, SchemaSet::Membership);
            bench(db, "SQLite");
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        // Without ORLENTA_TEST_PG, only SQLite runs and the result is 0. Any exception from either
        // run prints its message and returns 1.
        if (qEnvironmentVariableIsEmpty("ORLENTA_TEST_PG"))
            return 0;
        {
            QSqlDatabase db = createBenchPostgres(connection, pgDatabase);
            if (!db.isOpen())
                return 1;
            bench(db, "PostgreSQL");
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace orl::bench
