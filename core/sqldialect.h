#pragma once

#include "schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <stdexcept>

namespace orl {

enum class Dialect { SQLite, PostgreSQL, SQLServer };

Dialect dialectOf(const QSqlDatabase &db);

// DDL of one table, with its surrogate key, unique keys and indexes.
QStringList createTableStatements(const TableDef &table, Dialect dialect, int version = INT_MAX);
QString addColumnStatement(const TableDef &table, const ColumnDef &column, Dialect dialect);
// Gives an existing text column its declared width; empty on SQLite, which keeps any length.
QString widenColumnStatement(const TableDef &table, const ColumnDef &column, Dialect dialect);
// The indexes a later schema version adds to a table that exists already.
QStringList addedIndexStatements(const TableDef &table, int version);

// Statements a dataset writes with; values are bound in the column order given.
QString insertStatement(const TableDef &table, const QStringList &columns);
QString updateStatement(const TableDef &table, const QStringList &columns); // last bound value: rid
QString deleteStatement(const TableDef &table);                             // bound value: rid

// An order-by term that puts a text column of whole numbers ("01", "9", "10", "100") in
// numeric order: shorter numbers first, then by their digits.
QString numericOrder(Dialect dialect, const QString &column);

// A select that reads only the first row: "select top 1 <columns> <rest>" on SQL Server,
// "select <columns> <rest> limit 1" elsewhere. rest starts with "from".
QString firstRowSelect(Dialect dialect, const QString &columns, const QString &rest);

// LIKE support: escapes %, _, [ and the escape character itself. Use with kLikeEscape after the pattern.
QString likeEscape(const QString &text);
inline constexpr const char *kLikeEscape = " escape '\\'";
QString likeContains(const QString &text);
QString likeStartsWith(const QString &text);

class DbError : public std::runtime_error
{
public:
    DbError(const QSqlError &error, const QString &statement);
    const QSqlError &sqlError() const { return m_error; }
    QString message() const;
    bool isUniqueViolation() const;

private:
    QSqlError m_error;
    QString m_statement;
};

bool isUniqueViolation(const QSqlError &error);

// Prepares, binds and runs one statement; throws DbError on failure.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

} // namespace orl
