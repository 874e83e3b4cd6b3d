#pragma once

#include "core/session.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace orl {

// The shell's decisions that need no window: what a company needs, when a company or an
// operator may go, the rights of an operator and the one right nobody may lose. Plain database
// work, so that the windows stay thin and tests call it directly.

// Gives the company what is missing of: an operator "admin" (no password: the first login asks
// for one) and a store "總倉"; and makes sure "admin" may use and save "使用者權限" ("A02"),
// adding or mending that rights row. Other rows already there are left alone. Throws DbError.
void ensureCompanyBasics(const QSqlDatabase &db, const QString &company);

// A new company is refused once the table holds more than six.
bool companyLimitReached(const QSqlDatabase &db);
// Another company already has the name (trimmed). Throws DbError.
bool companyNameTaken(const QSqlDatabase &db, const QString &name);

// Why the company can't be removed: the last company, the company logged into, or its
// members, documents or further operators. Empty when it may go. Throws DbError.
QString companyDeleteRefusal(const QSqlDatabase &db, const QString &company, const QString &currentCompany);

// Removes the company with its set-up rows (stores, categories, "admin" and its rights,
// favourites) in one transaction, in which the refusals are checked again while the tables are
// kept from other workstations' writes. Returns the refusal (nothing removed), or an empty text
// once the company is gone. Throws DbError.
QString deleteCompany(const QSqlDatabase &db, const QString &company, const QString &currentCompany);

// The operator who administers the others stays: a refusal for "admin", empty otherwise.
QString operatorDeleteRefusal(const QString &userNo);
// Removes the operator's rights and account row in one transaction. Throws DbError.
void deleteOperator(const QSqlDatabase &db, const QString &company, const QString &userNo);

// The login user's rights for a program code, or nothing when there is no rights row or its
// "使用" is "N" (the module may not be opened). Throws DbError.
std::optional<RightsFlags> loadRights(const QSqlDatabase &db, const QString &company, const QString &userNo,
                                      const QString &programCode);

// Replaces every right of the operator by one row per program of the template list, all "Y",
// in the template's order, in one transaction. Programs that share a code get one row. Throws DbError.
void reloadRights(const QSqlDatabase &db, const QString &company, const QString &userNo);

// "admin" keeps "使用" and "存檔" of "使用者權限", so that someone can always give rights: the
// refusal when a change would take one of them (field set to value, or the row deleted when
// field is empty), an empty text otherwise.
QString protectedRightRefusal(const QString &userNo, const QString &programCode, const QString &field = QString(),
                              const QString &value = QString());

} // namespace orl
