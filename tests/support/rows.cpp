/*
 * Row helpers for tests: stored() runs a query and turns each result row into one '|'-joined
 * string, insertRow() builds a bound insert from a column-to-value map, and addMember() uses it to
 * add a custom row. The overloads without a connection use the program's main connection.
 */
#include "rows.h"

#include "core/datamodule.h"
#include "core/sqldialect.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace orl::test {

namespace {

QSqlDatabase mainConnection()
{
    return QSqlDatabase::database(QLatin1String(TDataModule1::kMain));
}

} // namespace

QStringList stored(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QStringList out;
    QSqlQuery q = exec(db, sql, values);
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        // A row of 1, "a" and null becomes "1|a|", since a null value reads as an empty string.
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

QStringList stored(const QString &sql, const QVariantList &values)
{
    return stored(mainConnection(), sql, values);
}

void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    // Table and column names go into the SQL text itself, unlike the values, which are bound, so
    // only plain identifiers are let through.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList marks;
    for (const QString &column : values.keys()) {
        if (!name.match(column).hasMatch())
            throw std::invalid_argument("not a column name: " + column.toStdString());
        marks << QStringLiteral("?");
    }
    if (!name.match(table).hasMatch())
        throw std::invalid_argument("not a table name: " + table.toStdString());
    // keys() and values() come out in the same sorted key order, so {"cus_no":"A1","comp":"X"}
    // gives "(comp,cus_no)" bound to X, A1.
    exec(db,
         QStringLiteral("insert into %1 (%2) values (%3)")
             .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values.values());
}

void addMember(const QSqlDatabase &db, const QString &comp, const QString &no, const QString &name,
               const QVariantMap &more)
{
    QVariantMap row = more;
    // These three keys overwrite any of the same name in more.
    row.insert(QStringLiteral("comp"), comp);
    row.insert(QStringLiteral("cus_no"), no);
    row.insert(QStringLiteral("cus_name"), name);
    insertRow(db, QStringLiteral("custom"), row);
}

void addMember(const QString &comp, const QString &no, const QString &name, const QVariantMap &more)
{
    addMember(mainConnection(), comp, no, name, more);
}

} // namespace orl::test
