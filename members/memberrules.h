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

struct ImportResult {
    int added = 0;
    int existing = 0; // numbers already in the company (or twice in the sheet)
    int blank = 0;    // rows without a member number
};

// Adds the members of the sheet "custom" to the company in one transaction: all rows or none.
// Throws SheetError (a missing column, a value that does not fit) or DbError.
ImportResult importMembers(const QSqlDatabase &db, const QString &company, const SheetTable &sheet);

} // namespace memberrules
} // namespace orl
