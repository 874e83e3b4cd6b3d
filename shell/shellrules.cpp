/*
 * Keeps the database rules for companies and operators: seeding a company's admin account, rights
 * and store, the limits on adding and deleting companies, and the guard on admin's user-rights
 * row. Deleting a company runs in one transaction that first locks out other writers, then reruns
 * every refusal check, and only then removes the company's setup rows and the company itself.
 * Refusal functions return an empty string when the action may go ahead, or the message to show.
 */
#include "shellrules.h"

#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace orl {

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kRightsProgram = QStringLiteral("A02");
const QString kYes = QStringLiteral("Y");

// Rows a company keeps only for itself; they go with it.
bool isSetupTable(const QString &table)
{
    static const QSet<QString> setup{QStringLiteral("company"),   QStringLiteral("store"),  QStringLiteral("account"),
                                     QStringLiteral("acctright"), QStringLiteral("catlog"), QStringLiteral("myfavor")};
    return setup.contains(table);
}

// True when the statement yields at least one row.
bool any(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return exec(db, sql, values).next();
}

// Tables whose rows make a company still in use: its members and every table of documents or
// working data.
QStringList dataTables()
{
    // custom comes first, so a company with members gets the member message before other tables
    // are checked; setup tables and tables without a comp column never block a delete.
    QStringList out{QStringLiteral("custom")};
    for (const TableDef &t : membershipTables())
        if (!isSetupTable(t.name) && t.name != QLatin1String("custom") && t.column(QStringLiteral("comp")))
            out << t.name;
    return out;
}

// Keeps other workstations from writing what the checks read until the transaction ends.
// SQLite: any write takes the one write lock of the file. PostgreSQL: table locks that let
// others read but not write; deleting companies is serialised by the stronger lock on company.
// SQL Server: the checks hold shared table locks themselves (tableHint).
void lockAgainstWrites(const QSqlDatabase &db, const QString &company)
{
    switch (dialectOf(db)) {
    case Dialect::SQLite:
        // The column is set to itself, so nothing changes, yet the file's write lock is held for
        // the rest of the transaction.
        exec(db, QStringLiteral("update company set comp_name = comp_name where comp_name = ?"), {company});
        break;
    case Dialect::PostgreSQL:
        exec(db, QStringLiteral("lock table company in share row exclusive mode"));
        // Example: with data tables custom and stock, this runs "lock table account, custom, stock
        // in share mode".
        exec(db, QStringLiteral("lock table account, %1 in share mode").arg(dataTables().join(QStringLiteral(", "))));
        break;
    case Dialect::SQLServer:
        break;
    }
}

QString tableHint(const QSqlDatabase &db)
{
    // Appended right after the table name, giving "select count(*) from company with (tablock,
    // holdlock)" on SQL Server and plain SQL elsewhere.
    return dialectOf(db) == Dialect::SQLServer ? QStringLiteral(" with (tablock, holdlock)") : QString();
}

} // namespace

// Only fills gaps, so it can run repeatedly: the admin account with an empty password only when
// the company has no account at all, admin's full user-rights row, and the store "總倉" when none
// exists.
void ensureCompanyBasics(const QSqlDatabase &db, const QString &company)
{
    TransactionGuard guard(db);
    if (!any(db, QStringLiteral("select rid from account where comp = ?"), {company}))
        exec(db, QStringLiteral("insert into account (comp, user_no, user_name, user_pas) values (?, ?, ?, ?)"),
             {company, kAdmin, kAdmin, QString()});
    const QVariant rights =
        scalar(db, QStringLiteral("select rid from acctright where comp = ? and user_no = ? and u_prog = ?"),
               {company, kAdmin, kRightsProgram});
    if (!rights.isValid()) {
        exec(db,
             QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_delete,"
                            " u_save, u_ptint, u_lock) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {company, kAdmin, kRightsProgram, QStringLiteral("使用者權限"), kYes, kYes, kYes, kYes, kYes, kYes});
    } else {
        // Whatever happened to the row, admin may use and save user rights again.
        exec(db, QStringLiteral("update acctright set u_view = ?, u_save = ? where rid = ?"), {kYes, kYes, rights});
    }
    if (!any(db, QStringLiteral("select rid from store where comp = ?"), {company}))
        exec(db, QStringLiteral("insert into store (store_no, comp) values (?, ?)"), {QStringLiteral("總倉"), company});
    guard.commit();
}

bool companyLimitReached(const QSqlDatabase &db)
{
    // Example: six companies give false and seven give true.
    return scalar(db, QStringLiteral("select count(*) from company")).toInt() > 6;
}

bool companyNameTaken(const QSqlDatabase &db, const QString &name)
{
    const QString trimmed = name.trimmed();
    // A blank name never counts as taken; the trimmed name is compared exactly.
    return !trimmed.isEmpty() && any(db, QStringLiteral("select rid from company where comp_name = ?"), {trimmed});
}

QString companyDeleteRefusal(const QSqlDatabase &db, const QString &company, const QString &currentCompany)
{
    const QString hint = tableHint(db);
    // The first failing check wins, in this order: last remaining company, the logged-in company,
    // other operators, then data rows.
    if (scalar(db, QStringLiteral("select count(*) from company%1").arg(hint)).toInt() <= 1)
        return QStringLiteral("不可刪除!");
    if (company == currentCompany)
        return QStringLiteral("不可刪除目前登入的公司!");
    // The company's admin account does not block; deleteCompany removes it with the other setup
    // rows.
    if (any(db, QStringLiteral("select rid from account%1 where comp = ? and user_no <> ?").arg(hint),
            {company, kAdmin}))
        return QStringLiteral("此公司尚有 admin 以外的使用者, 不可刪除!\n請先在「使用者權限」刪除這些使用者.");
    for (const QString &table : dataTables()) {
        if (any(db, QStringLiteral("select rid from %1%2 where comp = ?").arg(table, hint), {company}))
            return table == QLatin1String("custom") ? QStringLiteral("此公司尚有會員資料, 不可刪除!")
                                                    : QStringLiteral("此公司尚有單據或其他資料, 不可刪除!");
    }
    return QString();
}

QString deleteCompany(const QSqlDatabase &db, const QString &company, const QString &currentCompany)
{
    TransactionGuard guard(db);
    // Locking before the checks keeps their answer true until the deletes commit; a refusal
    // returns without committing.
    lockAgainstWrites(db, company);
    if (const QString refusal = companyDeleteRefusal(db, company, currentCompany); !refusal.isEmpty())
        return refusal;
    // Rights go before accounts; myfavor names the company in comp_no, and the company row goes
    // last.
    for (const char *table : {"acctright", "account", "store", "catlog"})
        exec(db, QStringLiteral("delete from %1 where comp = ?").arg(QLatin1String(table)), {company});
    exec(db, QStringLiteral("delete from myfavor where comp_no = ?"), {company});
    exec(db, QStringLiteral("delete from company where comp_name = ?"), {company});
    guard.commit();
    return QString();
}

QString operatorDeleteRefusal(const QString &userNo)
{
    return userNo == kAdmin ? QStringLiteral("admin 負責設定其他使用者的權限, 不可刪除!") : QString();
}

// Removes rights and account in one commit; it does not consult operatorDeleteRefusal itself.
void deleteOperator(const QSqlDatabase &db, const QString &company, const QString &userNo)
{
    TransactionGuard guard(db);
    exec(db, QStringLiteral("delete from acctright where user_no = ? and comp = ?"), {userNo, company});
    exec(db, QStringLiteral("delete from account where user_no = ? and comp = ?"), {userNo, company});
    guard.commit();
}

std::optional<RightsFlags> loadRights(const QSqlDatabase &db, const QString &company, const QString &userNo,
                                      const QString &programCode)
{
    QSqlQuery q = exec(db,
                       QStringLiteral("select u_view, u_add, u_save, u_delete, u_ptint, u_lock, u_cost from acctright"
                                      " where comp = ? and user_no = ? and u_prog = ?"),
                       {company, userNo, programCode});
    // No row, or u_view of exactly "N", means no access; any other u_view value, even empty, gives
    // rights.
    if (!q.next() || q.value(0).toString() == QLatin1String("N"))
        return std::nullopt;
    auto yes = [&q](int column) { return q.value(column).toString() == kYes; };
    // The flags follow the select from u_add to u_cost, each true only for "Y"; u_view itself is
    // not carried.
    return RightsFlags{yes(1), yes(2), yes(3), yes(4), yes(5), yes(6)};
}

void reloadRights(const QSqlDatabase &db, const QString &company, const QString &userNo)
{
    // The whole list is read first: a driver may drop an open result when the connection runs another statement.
    std::vector<std::pair<QString, QVariant>> programs;
    // Example: template codes A01, A02, A01 in rid order give two programs, A01 keeping its first
    // row's name; empty codes and "000" are skipped.
    QSet<QString> seen;
    QSqlQuery templ =
        exec(db, QStringLiteral("select u_prog, u_progname from sampleright where u_prog <> ? order by rid"),
             {QStringLiteral("000")});
    while (templ.next()) {
        const QString code = templ.value(0).toString();
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            programs.emplace_back(code, templ.value(1));
        }
    }
    // The template result is released before the transaction starts writing.
    templ.finish();

    TransactionGuard guard(db);
    // Every existing right of the operator in the company is replaced, so adjusted flags return to
    // all "Y".
    exec(db, QStringLiteral("delete from acctright where comp = ? and user_no = ?"), {company, userNo});
    for (const auto &[code, name] : programs)
        exec(db,
             QStringLiteral("insert into acctright (user_no, comp, u_prog, u_progname, u_view, u_add, u_save,"
                            " u_delete, u_ptint, u_lock) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {userNo, company, code, name, kYes, kYes, kYes, kYes, kYes, kYes});
    guard.commit();
}

QString protectedRightRefusal(const QString &userNo, const QString &programCode, const QString &field,
                              const QString &value)
{
    // Only admin's A02 row is guarded; any other operator or program gets an empty answer.
    if (userNo != kAdmin || programCode != kRightsProgram)
        return QString();
    if (field.isEmpty())
        return QStringLiteral("admin 的「使用者權限」不可刪除, 否則沒有人能再設定權限!");
    // Example: setting u_view to "N" is refused, while setting u_add to "N" passes.
    if ((field == QLatin1String("u_view") || field == QLatin1String("u_save")) && value != kYes)
        return QStringLiteral("admin 的「使用者權限」必須保留「使用」與「存檔」, 否則沒有人能再設定權限!");
    return QString();
}

} // namespace orl
