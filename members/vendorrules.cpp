/*
 * Builds SQL and refusal messages for the custom1 partner table and its use in stock_m and acct_m.
 * The SQL builders return text and fill a caller-owned values list with positional parameters, in
 * the order their placeholders appear. The refusal checks run their own queries and return a
 * message, or nothing when the action may go ahead.
 */
#include "vendorrules.h"

#include "core/schema.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QStringList>

namespace orl::vendorrules {

namespace {

// "總公司 3 張、分公司 1 張" from rows of company and count.
QString countsByCompany(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    QStringList parts;
    while (q.next())
        parts << QStringLiteral("%1 %2 張").arg(q.value(0).toString(), q.value(1).toString());
    return parts.join(QStringLiteral("、"));
}

} // namespace

QString listSql(const QString &search, QVariantList &values)
{
    QString sql = QStringLiteral("select * from custom1");
    // Cleared first, so a reused list never carries old parameters.
    values.clear();
    if (!search.isEmpty()) {
        QStringList parts;
        for (const char *column : {"cus_no", "cus_name", "cus_add", "cus_tel1"}) {
            // Each of the four columns gets its own placeholder and the same likeContains value,
            // plus the escape clause. A search therefore binds four identical values joined by or.
            parts << QStringLiteral("%1 like ?%2").arg(QLatin1String(column), QLatin1String(kLikeEscape));
            values << likeContains(search);
        }
        sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" or "));
    }
    return sql + QStringLiteral(" order by cus_no");
}

std::optional<QString> saveRefusal(const QSqlDatabase &db, const QString &number, bool isNew)
{
    // A number of only spaces is refused, but the length check below counts the untrimmed text.
    if (number.trimmed().isEmpty())
        return QStringLiteral("客戶編號不可以為空!");
    // The limit comes from the cus_no column width in the schema.
    const int width = findTable(QStringLiteral("custom1"))->column(QStringLiteral("cus_no"))->width;
    if (number.size() > width)
        return QStringLiteral("客戶編號最多只能輸入 %1 個字!").arg(width);
    // The duplicate check runs only for new partners; editing an existing one keeps its number.
    if (isNew && scalar(db, QStringLiteral("select count(*) from custom1 where cus_no = ?"), {number}).toInt() > 0)
        return QStringLiteral("客戶編號重覆!");
    return std::nullopt;
}

std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &number)
{
    QStringList found;
    // The query has no company filter, so documents of every company count, grouped by company.
    const QString documents =
        countsByCompany(db,
                        QStringLiteral("select comp, count(*) from stock_m where stock_ip = ? and stock_type in (?, ?) "
                                       "group by comp order by comp"),
                        {number, QStringLiteral("進貨"), QStringLiteral("進貨退回")});
    if (!documents.isEmpty())
        found << QStringLiteral("進貨及進貨退回單據：%1").arg(documents);
    const QString payments = countsByCompany(
        db,
        QStringLiteral(
            "select comp, count(*) from acct_m where acct_ip = ? and acct_type = ? group by comp order by comp"),
        {number, QStringLiteral("貨款")});
    if (!payments.isEmpty())
        found << QStringLiteral("廠商付款單：%1").arg(payments);
    if (found.isEmpty())
        return std::nullopt;
    // Each kind of use found becomes one line of the message.
    return QStringLiteral("廠商 %1 已用於\n%2\n不可刪除!").arg(number, found.join(QLatin1Char('\n')));
}

QString documentsSql(const QString &company, const QString &number, const QString &from, const QString &to,
                     QVariantList &values)
{
    // Fee bills are excluded by type, even when they carry the partner's number.
    QString sql = QStringLiteral("select * from stock_m where comp = ? and stock_ip = ? and stock_type <> ?");
    values = {company, number, QStringLiteral("會費")};
    // Values follow the placeholders in order. With both dates given they are company, number, the
    // fee type, to, from.
    if (!to.isEmpty()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << to;
    }
    if (!from.isEmpty()) {
        sql += QStringLiteral(" and stock_date >= ?");
        values << from;
    }
    return sql + QStringLiteral(" order by stock_date, stock_no");
}

} // namespace orl::vendorrules
