#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace orl::test {

// The rows a query returns, each as its values joined by '|', so a test compares whole rows.
QStringList stored(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
// The same on the main connection.
QStringList stored(const QString &sql, const QVariantList &values = {});

// Inserts one row; columns are the keys of values (names only, the values are bound).
void insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values);

// A member of the company, with further columns of custom in more.
void addMember(const QSqlDatabase &db, const QString &comp, const QString &no, const QString &name,
               const QVariantMap &more = {});
// The same on the main connection.
void addMember(const QString &comp, const QString &no, const QString &name, const QVariantMap &more = {});

} // namespace orl::test
