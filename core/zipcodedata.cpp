#include "zipcodedata.h"

#include "migrations.h"
#include "sqldialect.h"
#include "transaction.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <memory>

namespace orl {

namespace {

QByteArray resourceBytes(const QString &name)
{
    QFile file(QStringLiteral(":/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QSqlError(QStringLiteral("郵遞區號資料遺失"), file.errorString()), file.fileName());
    return file.readAll();
}

// data/zipcode.csv: one row per city and district, ZIP, CITY, AREA, ECITY, EAREA.
struct District {
    QString zip, city, area, ecity, earea;
};

std::vector<District> districts()
{
    std::vector<District> out;
    const QStringList lines =
        QString::fromUtf8(resourceBytes(QStringLiteral("zipcode.csv"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList c = lines[i].trimmed().split(QLatin1Char(','));
        out.push_back({c.value(0), c.value(1), c.value(2), c.value(3), c.value(4)});
    }
    return out;
}

[[noreturn]] void sqliteFailed(sqlite3 *handle, const QString &what)
{
    throw DbError(QSqlError(QStringLiteral("郵遞區號資料無法寫入"), QString::fromUtf8(sqlite3_errmsg(handle))), what);
}

// SQLite's own handle behind a connection of Qt's SQLite driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 ||
        !*static_cast<sqlite3 *const *>(handle.data()))
        throw DbError(QSqlError(QStringLiteral("郵遞區號資料庫必須是 SQLite 檔案"), db.driverName()),
                      db.databaseName());
    return *static_cast<sqlite3 *const *>(handle.data());
}

// data/zipcode-streets.tsv: ZIP, CITY, AREA, ROAD, NUM, EROAD, one street and number range a
// line; the English city and district come from the district list. The rows are bound straight
// from the shipped UTF-8 text to one SQLite statement: through QSqlQuery, converting every value
// on its way, 77,750 rows take longer than a first start may.
void insertStreetRows(const QSqlDatabase &db)
{
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> english;
    for (const District &d : districts())
        english.insert((d.city + QLatin1Char('\t') + d.area).toUtf8(), {d.ecity.toUtf8(), d.earea.toUtf8()});

    sqlite3 *handle = sqliteHandle(db);
    const char *sql =
        "insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM, ECITY, EAREA, EROAD) values (?, ?, ?, ?, ?, ?, ?, ?)";
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &insert, nullptr) != SQLITE_OK)
        sqliteFailed(handle, QString::fromUtf8(sql));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(insert, sqlite3_finalize);

    const QByteArray text = resourceBytes(QStringLiteral("zipcode-streets.tsv"));
    const char *const end = text.constData() + text.size();
    const char *line = static_cast<const char *>(memchr(text.constData(), '\n', size_t(text.size())));
    while (line && ++line < end) {
        const char *lineEnd = static_cast<const char *>(memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        std::array<QByteArrayView, 6> cell;
        size_t n = 0;
        for (const char *at = line; n < cell.size(); ++n) {
            const char *tab = static_cast<const char *>(memchr(at, '\t', size_t(lineEnd - at)));
            cell[n] = QByteArrayView(at, (tab ? tab : lineEnd) - at);
            if (!tab)
                break;
            at = tab + 1;
        }
        line = lineEnd;
        if (n + 1 < cell.size())
            continue; // an empty or cut line
        const auto names = english.constFind(QByteArray::fromRawData(
            cell[1].data(), cell[1].size() + 1 + cell[2].size())); // "CITY\tAREA" as it stands in the line
        const QByteArrayView ecity = names == english.cend() ? QByteArrayView() : QByteArrayView(names->first);
        const QByteArrayView earea = names == english.cend() ? QByteArrayView() : QByteArrayView(names->second);
        const std::array<QByteArrayView, 8> values = {cell[0], cell[1], cell[2], cell[3],
                                                      cell[4], ecity,   earea,   cell[5]};
        for (int i = 0; i < 8; ++i)
            sqlite3_bind_text(insert, i + 1, values[size_t(i)].data() ? values[size_t(i)].data() : "",
                              int(values[size_t(i)].size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            sqliteFailed(handle, QString::fromUtf8(sql));
        sqlite3_reset(insert);
    }
}

// Whether the table holds the district rows shipped before and nothing else.
bool holdsShippedDistrictsOnly(const QSqlDatabase &db)
{
    const std::vector<District> shipped = districts();
    if (scalar(db, QStringLiteral("select count(*) from ZIPCODE")).toLongLong() != qint64(shipped.size()))
        return false;
    QSet<QString> expected;
    for (const District &d : shipped)
        expected.insert(QStringList{d.zip, d.city, d.area, QString(), QString(), d.ecity, d.earea, QString()}.join(
            QLatin1Char('\t')));
    QSqlQuery q = exec(db, QStringLiteral("select ZIP, CITY, AREA, ROAD, NUM, ECITY, EAREA, EROAD from ZIPCODE"));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << q.value(i).toString();
        if (!expected.remove(row.join(QLatin1Char('\t'))))
            return false;
    }
    return expected.isEmpty();
}

} // namespace

void insertZipcodeRows(const QSqlDatabase &db, int version)
{
    if (version == 1)
        insertStreetRows(db);
}

bool prepareZipcodeDatabase(const QSqlDatabase &db)
{
    ensureSchema(db, SchemaSet::Zipcode);
    if (!holdsShippedDistrictsOnly(db))
        return false;
    TransactionGuard guard(db);
    // Checked again inside the transaction: another program may share the file.
    if (!holdsShippedDistrictsOnly(db))
        return false;
    exec(db, QStringLiteral("delete from ZIPCODE"));
    insertStreetRows(db);
    guard.commit();
    return true;
}

} // namespace orl
