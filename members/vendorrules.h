#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace orl {

// The rules of the vendor records (customers and vendors, shared by every company).
namespace vendorrules {

// The partner list, optionally searched (the text anywhere in number, name, address or telephone 1),
// ordered by number.
QString listSql(const QString &search, QVariantList &values);

// Why a partner may not be saved, or nothing: an empty or too long number, or a new number that
// another partner has. Run it again inside the saving transaction.
std::optional<QString> saveRefusal(const QSqlDatabase &db, const QString &number, bool isNew);

// Why a partner may not be deleted, or nothing: the purchases, purchase returns and vendor
// payments of any company that name it, counted by company. Run it inside the deleting transaction.
std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &number);

// The partner's stock documents in the company, oldest first, within the dates that are given
// (empty: no limit). Fee bills of a member who shares the number are not the partner's.
QString documentsSql(const QString &company, const QString &number, const QString &from, const QString &to,
                     QVariantList &values);

} // namespace vendorrules
} // namespace orl
