/*
 * Reads query results through the SQLite C interface or libpq instead of QSqlQuery, storing each
 * value in DatasetCells with the type QSqlQuery would give it. readNative first requires every
 * bound value to be a plain type and the driver to use the low-precision double policy. It then
 * picks a reader by the type name of the driver's native handle. readSqlite prepares a single
 * statement, binds positional values and steps through the rows. readPostgres sends the statement
 * with $n placeholders from numberedPlaceholders, reads rows in single-row mode and decodes each
 * column by its type oid; a false return sends the caller back to QSqlQuery.
 */
#include "nativeread.h"

#include "sqldialect.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace orl {

namespace {

// Bound values both readers pass on as QSqlQuery would; anything else goes through QSqlQuery.
bool isPlainValue(const QVariant &v)
{
    // A null of any type is bound as NULL by both readers.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::QString:
        return true;
    case QMetaType::Double:
        // Infinite and NaN doubles are left to QSqlQuery.
        return std::isfinite(v.toDouble());
    default:
        return false;
    }
}

// Returns the client library's connection pointer, or null when the database isn't open, has no
// driver, or the handle variant's type name differs from type. The variant holds a T*, so its data
// is read as a pointer to one.
template <typename T> T *nativeHandle(const QSqlDatabase &db, const char *type)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), type) != 0)
        return nullptr;
    return *static_cast<T *const *>(handle.constData());
}

#ifndef ORLENTA_NO_SQLITE_HANDLE
// Finalizes the prepared statement on every exit from readSqlite, including the early returns
// while binding.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

bool readSqlite(sqlite3 *handle, const QString &sql, const QVariantList &values, QStringList &fieldNames,
                DatasetCells &cells)
{
    Statement s;
    const void *tail = nullptr;
    // The length is in bytes and includes the terminating null: a 3-character query passes (3 + 1)
    // * 2 = 8.
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int((sql.size() + 1) * sizeof(QChar)), &s.stmt, &tail) != SQLITE_OK ||
        !s.stmt)
        return false;
    // More than one statement is refused by QSqlQuery; let it say so.
    if (tail && !QStringView(static_cast<const QChar *>(tail)).trimmed().isEmpty())
        return false;
    // A parameter count that differs from the number of values is left to QSqlQuery.
    if (sqlite3_bind_parameter_count(s.stmt) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        // SQLite numbers parameters from 1, hence i + 1 in every bind call.
        if (sqlite3_bind_parameter_name(s.stmt, i + 1))
            return false; // named placeholders are QSqlQuery's business
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(s.stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
                // A Bool is bound as 0 or 1 through toInt.
                rc = sqlite3_bind_int(s.stmt, i + 1, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(s.stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(s.stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QString: {
                const QString *text = static_cast<const QString *>(v.constData());
                rc =
                    sqlite3_bind_text16(s.stmt, i + 1, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
                break;
            }
            default:
                return false;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }

    const int n = sqlite3_column_count(s.stmt);
    fieldNames.clear();
    for (int i = 0; i < n; ++i) {
        // Named as QSqlQuery names them: no quotes, no table prefix.
        QString name = QString(static_cast<const QChar *>(sqlite3_column_name16(s.stmt, i))).remove(u'"');
        // Example: "t"."name" loses its quotes to t.name, then everything up to the last dot,
        // giving name. A name with no dot stays whole, because lastIndexOf returns -1.
        fieldNames << name.mid(name.lastIndexOf(u'.') + 1);
    }
    // Sets n columns and no rows, before any row is appended.
    cells.reset(n);
    int row = 0;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        // The row is appended before its cells are set, so row always indexes the newest row.
        cells.appendReadRow();
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s.stmt, i)) {
            case SQLITE_INTEGER:
                cells.setWhole(row, i, DatasetCells::Tag::LongLong, sqlite3_column_int64(s.stmt, i));
                break;
            case SQLITE_FLOAT:
                cells.setDouble(row, i, sqlite3_column_double(s.stmt, i));
                break;
            case SQLITE_NULL:
                // A SQLite NULL carries no declared type here, so the cell is given the string
                // type.
                cells.setNull(row, i, QMetaType::QString);
                break;
            case SQLITE_BLOB: {
                const char *blob = static_cast<const char *>(sqlite3_column_blob(s.stmt, i));
                cells.setValue(row, i, QByteArray(blob, sqlite3_column_bytes(s.stmt, i)));
                break;
            }
            // SQLITE_TEXT lands here and is decoded as UTF-8 using its byte length.
            default: {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, i));
                cells.setUtf8(row, i, text, sqlite3_column_bytes(s.stmt, i));
                break;
            }
            }
        }
        ++row;
    }
    // A step that ends in an error discards the rows read so far and returns false.
    if (rc != SQLITE_DONE) {
        cells.reset(0);
        return false;
    }
    return true;
}
#endif

// How each PostgreSQL column type is decoded, as the Qt driver decodes it.
enum class PgKind { Bool, Int, LongLong, Double, Text, Date, Unknown };

// Maps the type oid PostgreSQL reports for a column to the way its text is decoded. Any oid not
// listed makes the whole result undecodable here.
PgKind pgKind(Oid type)
{
    switch (type) {
    case 16: // bool
        return PgKind::Bool;
    case 20: // int8
        return PgKind::LongLong;
    case 21: // int2
    case 23: // int4
    case 24: // regproc
    case 26: // oid
    case 28: // xid
    case 29: // cid
        return PgKind::Int;
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return PgKind::Double;
    case 1082: // date
        return PgKind::Date;
    case 18:   // char
    case 19:   // name
    case 25:   // text
    case 705:  // unknown
    case 1042: // bpchar
    case 1043: // varchar
        return PgKind::Text;
    default:
        return PgKind::Unknown;
    }
}

// Gives the type a NULL cell carries, matching the type non-null values of that kind get.
int nullType(PgKind kind)
{
    switch (kind) {
    case PgKind::Bool:
        return QMetaType::Bool;
    case PgKind::Int:
        return QMetaType::Int;
    case PgKind::LongLong:
        return QMetaType::LongLong;
    case PgKind::Double:
        return QMetaType::Double;
    case PgKind::Date:
        return QMetaType::QDate;
    default:
        return QMetaType::QString;
    }
}

// Parses a decimal integer from the column's text. When parsing fails or overflows,
// std::from_chars leaves n unchanged, so the result is 0.
qint64 wholeNumber(const char *text, int length)
{
    qint64 n = 0;
    std::from_chars(text, text + length, n);
    return n;
}

double realNumber(const char *text, int length)
{
    double d = 0;
    const char *begin = text;
    // std::from_chars rejects a leading plus sign, so it is skipped first: "+1.5" reads as 1.5.
    if (length > 0 && *begin == '+')
        ++begin;
    std::from_chars(begin, text + length, d);
    return d;
}

// Frees each result when its loop pass ends, including passes cut short by continue.
struct PgResult {
    PGresult *res = nullptr;
    ~PgResult() { PQclear(res); }
};

// Sends the statement without waiting and takes its results as they arrive. The first result with
// rows sets the field names and column kinds. An unknown kind stops the decoding, but results are
// still drained. Only the first failing result's error is kept, and it is thrown after all results
// are read.
bool readPostgres(PGconn *conn, const QString &sql, const QVariantList &values, QStringList &fieldNames,
                  DatasetCells &cells)
{
    // Another result still being read on the connection, or text not in UTF-8: QSqlQuery copes.
    if (PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) == PQTRANS_ACTIVE || PQisBusy(conn) ||
        qstrcmp(pg_encoding_to_char(PQclientEncoding(conn)), "UTF8") != 0)
        return false;
    // texts owns the UTF-8 bytes that params points into, so both must stay alive until the
    // statement is sent. A null value keeps its null pointer, which libpq sends as SQL NULL.
    std::vector<QByteArray> texts(size_t(values.size()));
    std::vector<const char *> params(size_t(values.size()), nullptr);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Bool:
            // Bools are sent as the text true or false, which PostgreSQL accepts for boolean.
            texts[size_t(i)] = v.toBool() ? "true" : "false";
            break;
        case QMetaType::Double:
            // Seventeen significant digits are enough for the text to read back as the same
            // double.
            texts[size_t(i)] = QByteArray::number(v.toDouble(), 'g', 17);
            break;
        default:
            texts[size_t(i)] = v.toString().toUtf8();
            break;
        }
        params[size_t(i)] = texts[size_t(i)].constData();
    }
    const QByteArray statement = numberedPlaceholders(sql).toUtf8();
    // Parameter types are left null, so the server infers each one. All values are sent as text,
    // and the final 0 asks for text results.
    if (!PQsendQueryParams(conn, statement.constData(), int(values.size()), nullptr, params.data(), nullptr, nullptr,
                           0))
        return false;
    // Rows are taken one by one as they arrive: the whole result never waits in libpq beside the cells.
    PQsetSingleRowMode(conn);

    std::vector<PgKind> kinds;
    bool haveColumns = false;
    bool decodable = true;
    QSqlError error;
    int row = 0;
    auto setColumns = [&](const PGresult *res) {
        const int n = PQnfields(res);
        fieldNames.clear();
        kinds.clear();
        for (int i = 0; i < n; ++i) {
            fieldNames << QString::fromUtf8(PQfname(res, i));
            kinds.push_back(pgKind(PQftype(res, i)));
            // One unknown column makes decodable false for the rest of the call.
            decodable = decodable && kinds.back() != PgKind::Unknown;
        }
        cells.reset(n);
        haveColumns = true;
    };
    // Every result is read to its end, so that the connection is free for the next statement.
    for (;;) {
        PgResult r{PQgetResult(conn)};
        if (!r.res)
            break;
        const ExecStatusType status = PQresultStatus(r.res);
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            if (!haveColumns)
                setColumns(r.res);
            // Rows of an undecodable result are skipped, but the loop keeps fetching so the
            // connection ends up free.
            if (!decodable)
                continue;
            const int rows = PQntuples(r.res);
            const int n = int(kinds.size());
            // t indexes rows within this result, while row counts rows across all the single-row
            // results.
            for (int t = 0; t < rows; ++t, ++row) {
                cells.appendReadRow();
                for (int i = 0; i < n; ++i) {
                    const PgKind kind = kinds[size_t(i)];
                    if (PQgetisnull(r.res, t, i)) {
                        cells.setNull(row, i, nullType(kind));
                        continue;
                    }
                    const char *text = PQgetvalue(r.res, t, i);
                    const int length = PQgetlength(r.res, t, i);
                    switch (kind) {
                    case PgKind::Bool:
                        // The text form of a PostgreSQL bool is t or f.
                        cells.setWhole(row, i, DatasetCells::Tag::Bool, text[0] == 't');
                        break;
                    case PgKind::Int:
                        // Narrowed to 32 bits and stored with the Int tag.
                        cells.setWhole(row, i, DatasetCells::Tag::Int, qint32(wholeNumber(text, length)));
                        break;
                    case PgKind::LongLong:
                        // As the Qt driver does: unsigned unless negative.
                        if (text[0] == '-') {
                            cells.setWhole(row, i, DatasetCells::Tag::LongLong, wholeNumber(text, length));
                        } else {
                            quint64 u = 0;
                            std::from_chars(text, text + length, u);
                            // The unsigned value is kept bit for bit in the 64-bit slot and marked
                            // with the ULongLong tag.
                            cells.setWhole(row, i, DatasetCells::Tag::ULongLong, qint64(u));
                        }
                        break;
                    case PgKind::Double:
                        cells.setDouble(row, i, realNumber(text, length));
                        break;
                    case PgKind::Date:
                        // The text is parsed as an ISO date.
                        cells.setValue(row, i, QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
                        break;
                    default:
                        cells.setUtf8(row, i, text, length);
                        break;
                    }
                }
            }
        } else if (error.type() == QSqlError::NoError && status != PGRES_COMMAND_OK) {
            error = QSqlError(QStringLiteral("Unable to create query"),
                              QString::fromUtf8(PQresultErrorMessage(r.res)).trimmed(), QSqlError::StatementError,
                              QString::fromLatin1(PQresultErrorField(r.res, PG_DIAG_SQLSTATE)));
        }
    }
    // The throw waits until after the loop, so no result of this statement is still pending on the
    // connection.
    if (error.type() != QSqlError::NoError) {
        cells.reset(0);
        throw DbError(error, sql);
    }
    if (!decodable) {
        cells.reset(0);
        return false;
    }
    return true;
}

} // namespace

// Each single quote flips quoted, so a doubled quote inside text flips twice and stays inside.
// Example: "a = ? and b = '?' and c = ?" becomes "a = $1 and b = '?' and c = $2".
QString numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    bool quoted = false;
    int n = 0;
    for (const QChar ch : sql) {
        if (ch == u'?' && !quoted) {
            out += u'$' + QString::number(++n);
            continue;
        }
        if (ch == u'\'')
            quoted = !quoted;
        out += ch;
    }
    return out;
}

bool readNative(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QStringList &fieldNames,
                DatasetCells &cells)
{
    if (!std::all_of(values.begin(), values.end(), isPlainValue))
        return false;
    // Numbers with decimals come back as doubles, unless the connection asks otherwise.
    const bool doubles = db.driver() && db.driver()->numericalPrecisionPolicy() == QSql::LowPrecisionDouble;
    // Only the low-precision double policy matches the readers' decoding of numeric columns as
    // doubles.
    if (!doubles)
        return false;
#ifndef ORLENTA_NO_SQLITE_HANDLE
    // The SQLite handle is tried first; the handle's type name decides which reader applies.
    if (sqlite3 *handle = nativeHandle<sqlite3>(db, "sqlite3*"))
        return readSqlite(handle, sql, values, fieldNames, cells);
#endif
    PGconn *conn = nativeHandle<PGconn>(db, "PGconn*");
    if (!conn)
        conn = nativeHandle<PGconn>(db, "pg_conn*");
    if (conn)
        return readPostgres(conn, sql, values, fieldNames, cells);
    return false;
}

} // namespace orl
