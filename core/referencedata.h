#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace orl {

// One module of the main menu: the menu item that opens it, its window name, program code and caption.
struct ModuleEntry {
    QString itemName;
    QString formName;
    QString programCode;
    QString caption;
    int since = 1; // schema version whose step adds its rights entry
};

const std::vector<ModuleEntry> &moduleEntries();

// The module that shows stock documents of the kind ("進貨": "stock_3"); null for kinds no window shows.
const ModuleEntry *stockDocumentModule(const QString &stockType);

// Name of the company a new database starts with, so that "admin" can log in and set things up.
QString initialCompanyName();

// A company with its main warehouse "總倉" and an operator "admin" without a password who holds
// every right of the module list: what a database needs before anyone can log in.
void createFirstCompany(const QSqlDatabase &db, const QString &name);

// Rows that come with the database at the given schema version.
void insertReferenceRows(const QSqlDatabase &db, int version);

} // namespace orl
