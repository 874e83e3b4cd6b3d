#pragma once

#include <QSqlDatabase>
#include <QString>

namespace orl {

// What a company needs before anyone can work in it, and the rules of removing one. Plain
// database work, so that the windows stay thin and tests call it directly.

// Gives the company what is missing of: an operator "admin" (no password: the first login asks
// for one), the admin's right to "使用者權限" ("A02") and a store "總倉". Rows already there are
// left alone. Throws DbError.
void ensureCompanyBasics(const QSqlDatabase &db, const QString &company);

// Why the company can't be removed yet (its members, documents or further operators), or an
// empty text when nothing but its own set-up rows refers to it. Throws DbError.
QString companyDeleteRefusal(const QSqlDatabase &db, const QString &company);

// Removes the company with its set-up rows (stores, categories, "admin" and its rights,
// favourites) in one transaction. Call only when companyDeleteRefusal() is empty. Throws DbError.
void deleteCompany(const QSqlDatabase &db, const QString &company);

// Replaces every right of the operator by one row per program of the template list, all "Y",
// in the template's order, in one transaction. Programs that share a code get one row. Throws DbError.
void reloadRights(const QSqlDatabase &db, const QString &company, const QString &userNo);

} // namespace orl
