/*
 * Database rules for setting up a company, refusing or carrying out its removal, and re-granting
 * an operator's rights. Setup, deletion and re-granting each run inside a TransactionGuard that is
 * committed only after their last statement. The refusal check runs no transaction of its own, and
 * deleteCompany removes only set-up rows, so the check has to pass first. reloadRights copies the
 * program list of sampleright into acctright for one operator.
 */
#include "companylogic.h"

#include "core/schema.h"
#include "core/sqldialect.h"
#include "core/transaction.h"

#include <QSet>
#include <QSqlQuery>
#include <vector>

namespace orl {

namespace {

const QString kAdmin = QStringLiteral("admin");

// Rows a company keeps only for itself; they go with it.
bool isSetupTable(const QString &table)
{
    // Tables skipped by the refusal loop. deleteCompany clears these tables itself.
    static const QSet<QString> setup{QStringLiteral("company"),   QStringLiteral("store"),  QStringLiteral("account"),
                                     QStringLiteral("acctright"), QStringLiteral("catlog"), QStringLiteral("myfavor")};
    return setup.contains(table);
}

bool any(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    // True when the query yields at least one row. Only the first row is fetched.
    return exec(db, sql, values).next();
}

} // namespace

void ensureCompanyBasics(const QSqlDatabase &db, const QString &company)
{
    TransactionGuard guard(db);
    // Each check and its insert share the transaction, so running this again on a complete company
    // inserts nothing. The new admin gets an empty password.
    if (!any(db, QStringLiteral("select rid from account where comp = ?"), {company}))
        exec(db, QStringLiteral("insert into account (comp, user_no, user_name, user_pas) values (?, ?, ?, ?)"),
             {company, kAdmin, kAdmin, QString()});
    // Only the admin's rows count here. Rights held by other operators do not stop the insert.
    if (!any(db, QStringLiteral("select rid from acctright where comp = ? and user_no = ?"), {company, kAdmin})) {
        const QString y = QStringLiteral("Y");
        exec(db,
             QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_delete,"
                            " u_save, u_ptint, u_lock) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {company, kAdmin, QStringLiteral("A02"), QStringLiteral("使用者權限"), y, y, y, y, y, y});
    }
    // A store is added only when the company has no store at all. A company whose stores exist
    // under other names gets no "總倉".
    if (!any(db, QStringLiteral("select rid from store where comp = ?"), {company}))
        exec(db, QStringLiteral("insert into store (store_no, comp) values (?, ?)"), {QStringLiteral("總倉"), company});
    guard.commit();
}

QString companyDeleteRefusal(const QSqlDatabase &db, const QString &company)
{
    // The checks run in order, and the first hit decides the message: other operators, then
    // members, then any other table.
    if (any(db, QStringLiteral("select rid from account where comp = ? and user_no <> ?"), {company, kAdmin}))
        return QStringLiteral("此公司尚有 admin 以外的使用者, 不可刪除!\n請先在「使用者權限」刪除這些使用者.");
    if (any(db, QStringLiteral("select rid from custom where comp = ?"), {company}))
        return QStringLiteral("此公司尚有會員資料, 不可刪除!");
    // Every other table that carries the company holds its documents or working data.
    for (const TableDef &t : membershipTables()) {
        // Skipped are the set-up tables, custom (checked above), and tables without a comp column.
        // The table name comes from the schema list.
        if (isSetupTable(t.name) || t.name == QLatin1String("custom") || !t.column(QStringLiteral("comp")))
            continue;
        if (any(db, QStringLiteral("select rid from %1 where comp = ?").arg(t.name), {company}))
            return QStringLiteral("此公司尚有單據或其他資料, 不可刪除!");
    }
    return QString();
}

void deleteCompany(const QSqlDatabase &db, const QString &company)
{
    TransactionGuard guard(db);
    for (const char *table : {"acctright", "account", "store", "catlog"})
        exec(db, QStringLiteral("delete from %1 where comp = ?").arg(QLatin1String(table)), {company});
    // myfavor names the company in comp_no rather than comp, so it needs its own statement. The
    // company row itself goes last.
    exec(db, QStringLiteral("delete from myfavor where comp_no = ?"), {company});
    exec(db, QStringLiteral("delete from company where comp_name = ?"), {company});
    guard.commit();
}

void reloadRights(const QSqlDatabase &db, const QString &company, const QString &userNo)
{
    // The whole list is read first: a driver may drop an open result when the connection runs another statement.
    std::vector<std::pair<QString, QVariant>> programs;
    QSet<QString> seen;
    QSqlQuery templ =
        exec(db, QStringLiteral("select u_prog, u_progname from sampleright where u_prog <> ? order by rid"),
             {QStringLiteral("000")});
    // Empty codes and repeated codes are dropped, and the first occurrence in rid order wins. For
    // example, codes A01, A02, A01 give two rows, A01 and A02.
    while (templ.next()) {
        const QString code = templ.value(0).toString();
        if (!code.isEmpty() && !seen.contains(code)) {
            seen.insert(code);
            programs.emplace_back(code, templ.value(1));
        }
    }
    templ.finish();

    // The transaction starts only after the read. The delete and the inserts commit together, so a
    // template with no programs leaves the operator with no rights.
    TransactionGuard guard(db);
    exec(db, QStringLiteral("delete from acctright where comp = ? and user_no = ?"), {company, userNo});
    const QString y = QStringLiteral("Y");
    for (const auto &[code, name] : programs)
        exec(db,
             QStringLiteral("insert into acctright (user_no, comp, u_prog, u_progname, u_view, u_add, u_save,"
                            " u_delete, u_ptint, u_lock) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {userNo, company, code, name, y, y, y, y, y, y});
    guard.commit();
}

} // namespace orl
