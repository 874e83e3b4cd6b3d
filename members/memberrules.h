#pragma once

#include "core/sheetreader.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace orl {

// The rules of member records that do not depend on the window: what a save and a delete may do,
// the list and search queries, and the import of a member sheet.
namespace memberrules {

// Columns of the member list; the record itself is read by its rid when the operator moves to it.
extern const char *const kListColumns;

// The list query of a company, optionally searched (the text anywhere in number, name, birthday,
// telephone, mobile, address or alias), ordered by member number.
QString listSql(const QString &search, QVariantList &values, const QString &company);

// "mm/dd" of a birthday "yyyy/mm/dd": its last five characters.
QString birthDay(const QString &birth);

// A birthday as the operator may leave it: empty, the blank mask, or a real date "yyyy/mm/dd".
bool isBlankDate(const QString &text);
bool isRealDate(const QString &text);

// Why a member may not be saved, or nothing. isNew: the duplicate number check runs for new rows only.
std::optional<QString> saveRefusal(const QSqlDatabase &db, const QString &company, const QString &number,
                                   const QString &birth, bool isNew);

// Why a member may not be deleted, or nothing: one line for each kind of row that still refers to
// the member (enrolments, fee bills, agreements, charge and enrolment documents, prepayments,
// activities). Run it inside the deleting transaction.
std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &company, const QString &number);

// The sheet headings read by the import, with the member column each one fills.
struct ImportColumn {
    const char *heading;
    const char *field;
};
const std::vector<ImportColumn> &importColumns();

// A row of the sheet that is not imported, with its row number as the spreadsheet shows it.
struct ImportProblem {
    int row = 0;
    QString reason;
};

// What an import would do: the members it adds and the rows it leaves out.
struct ImportPlan {
    QStringList fields;                  // the member columns each added row fills, in order
    std::vector<QVariantList> members;   // the rows to add, values in the order of fields
    std::vector<ImportProblem> problems; // in sheet order
};

// Checks every row of the sheet "custom" without writing: a member number that is empty, already
// in the company or repeated in the sheet, a birthday that is no date, or a value longer than its
// column leaves the row out with its reasons. Throws SheetError when a heading is missing.
ImportPlan planImport(const QSqlDatabase &db, const QString &company, const SheetTable &sheet);

// The problem rows, one line each: "第 41 列：「連絡地址」超過 50 個字".
QStringList problemLines(const ImportPlan &plan);

// Adds the plan's members in one transaction, all or none: a number another operator has added
// since the plan was made refuses the whole import (UserError). Returns how many were added.
int importMembers(const QSqlDatabase &db, const QString &company, const ImportPlan &plan);

} // namespace memberrules
} // namespace orl
