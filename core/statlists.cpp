/*
 * Builds the parameterised queries of the statistics windows as SQL text plus bound values, and
 * sums dataset columns for their totals. Each builder starts from a select limited to one company,
 * appends an " and column op ?" condition only for each filter that was given, and adds its order
 * by last, so every condition lands inside the where clause. Values are appended in the same order
 * as their placeholders. periodOf turns typed date boxes into the Period the builders take and
 * refuses malformed dates with a UserError.
 */
#include "statlists.h"

#include "services.h"
#include "session.h"

#include <QDate>

namespace orl::stats {

namespace {

// Appends " and <column> <op> ?" with its value when the value is given.
void limit(Statement &s, const QString &column, const char *op, const QString &value)
{
    // An empty filter adds neither text nor value, so each appended "?" still pairs with exactly
    // one bound value.
    if (value.isEmpty())
        return;
    s.sql += QStringLiteral(" and %1 %2 ?").arg(column, QLatin1String(op));
    s.values << value;
}

void addPeriod(Statement &s, const QString &column, const Period &period)
{
    // Both ends are inclusive. Text comparison orders dates correctly only because every date is a
    // zero-padded "yyyy/mm/dd", e.g. "2023/09/30" < "2023/10/01".
    limit(s, column, ">=", period.from);
    limit(s, column, "<=", period.to);
}

QString checkedDate(const QString &text, const QString &caption)
{
    // A box holding no digit at all, such as a bare input mask, counts as blank and sets no limit.
    bool typed = false;
    for (const QChar c : text)
        typed = typed || c.isDigit();
    if (!typed)
        return {};
    const QString date = text.trimmed();
    // Besides parsing as a real day, the trimmed text must be exactly ten characters long. The
    // message quotes the text as it was typed.
    if (!QDate::fromString(date, QLatin1String(Session::kDateFormat)).isValid() || date.size() != 10)
        throw UserError(
            QStringLiteral("%1的日期「%2」不正確，請輸入完整的日期（yyyy/mm/dd）或留空。").arg(caption, text));
    return date;
}

qint64 columnSum(const Dataset &set, const char *column)
{
    const int f = set.fieldIndex(QLatin1String(column));
    qint64 sum = 0;
    // A missing column (f < 0) gives 0 without reading any row.
    for (int row = 0; f >= 0 && row < set.recordCount(); ++row) {
        // Whole numbers as the backends return them are added as they are; anything else is read as text.
        const QVariant v = set.valueAt(row, f);
        const int type = v.typeId();
        sum += type == QMetaType::LongLong || type == QMetaType::Int ? v.toLongLong() : amountOf(v);
    }
    return sum;
}

// The fee-bill conditions on the columns of the alias (empty: none).
void addFeeBillConditions(Statement &s, const QString &company, const FeeBillFilter &filter, const QString &alias)
{
    const auto col = [&alias](const char *name) {
        return alias.isEmpty() ? QLatin1String(name) : alias + QLatin1Char('.') + QLatin1String(name);
    };
    // The company and the fixed stock type "會費" are always the first two bound values, ahead of
    // any period or member limit.
    s.sql += QStringLiteral(" where %1 = ? and %2 = ?").arg(col("comp"), col("stock_type"));
    s.values << company << QStringLiteral("會費");
    addPeriod(s, col("stock_date"), filter.period);
    // Null open amounts count as 0, so a bill with no stock_ar is listed as collected.
    // Collection::All adds no condition.
    if (filter.collection == Collection::Open)
        s.sql += QStringLiteral(" and coalesce(%1, 0) <> 0").arg(col("stock_ar"));
    else if (filter.collection == Collection::Collected)
        s.sql += QStringLiteral(" and coalesce(%1, 0) = 0").arg(col("stock_ar"));
    // Member numbers compare as text, so a range "1" to "2" also takes "10" and "19".
    limit(s, col("stock_ip"), ">=", filter.memberFrom);
    limit(s, col("stock_ip"), "<=", filter.memberTo);
}

} // namespace

Period periodOf(const QString &fromText, const QString &toText, const QString &fromCaption, const QString &toCaption)
{
    return Period{checkedDate(fromText, fromCaption), checkedDate(toText, toCaption)};
}

Statement chargeItemLines(const QString &company, const Period &period, const QString &category)
{
    // Lines belong to the header of their own company: document numbers repeat across companies.
    Statement s{QStringLiteral("select i.ser_no, i.ser_date, i.item_cat, i.item_name, i.item_p, m.ser_ip, m.ser_att, "
                               "m.ser_tel1 from service_m m inner join service_item i "
                               "on i.comp = m.comp and i.ser_no = m.ser_no where m.comp = ?"),
                {company}};
    // The period limits the header's date, not the line's.
    addPeriod(s, QStringLiteral("m.ser_date"), period);
    limit(s, QStringLiteral("i.item_cat"), "=", category);
    // Ordering by i.rid last keeps the lines of one document in rid order.
    s.sql += QStringLiteral(" order by i.item_cat, m.ser_date, i.ser_no, i.rid");
    return s;
}

Statement chargeCategories(const QString &company)
{
    return {QStringLiteral("select distinct item_cat from service_list where comp = ? and item_cat is not null "
                           "order by item_cat"),
            {company}};
}

Statement memberCharges(const QString &company, const Period &period, const QString &member)
{
    Statement s{QStringLiteral("select ser_type, ser_date, ser_no, ser_ip, ser_att, ser_tel1, ser_invtype, ser_sum, "
                               "ser_text, ser_total, ser_re, ser_ar, ser_invname, ser_ivno from service_m "
                               "where comp = ?"),
                {company}};
    addPeriod(s, QStringLiteral("ser_date"), period);
    limit(s, QStringLiteral("ser_ip"), "=", member);
    s.sql += QStringLiteral(" order by ser_ip, ser_date, ser_no");
    return s;
}

MemberChargeTotals memberChargeTotals(const Dataset &documents)
{
    // The three sums fill the struct's members in declaration order: outstanding, received, gross.
    return {columnSum(documents, "ser_ar"), columnSum(documents, "ser_re"), columnSum(documents, "ser_total")};
}

Statement classCharges(const QString &company, const QString &classNo, const QString &classPeriod)
{
    QString items;
    // Produces "class_item1, class_mon1, " through "class_item8, class_mon8, ". The trailing comma
    // and space let the list sit directly before class_acct in the select.
    for (int i = 1; i <= 8; ++i)
        items += QStringLiteral("class_item%1, class_mon%1, ").arg(i);
    Statement s{QStringLiteral("select class_no, class_day, class_velta, class_username, %1class_acct, class_re "
                               "from student_ar where comp = ? and class_no = ?")
                    .arg(items),
                {company, classNo}};
    limit(s, QStringLiteral("class_velta"), "=", classPeriod);
    s.sql += QStringLiteral(" order by class_no, class_velta, rid");
    return s;
}

Statement classPeriods(const QString &company, const QString &classNo)
{
    return {QStringLiteral("select distinct class_velta from student_ar where comp = ? and class_no = ? "
                           "and class_velta is not null order by class_velta"),
            {company, classNo}};
}

QStringList monthPeriods()
{
    QStringList out;
    // Gives "01" through "12": a width of 2 with '0' fill pads the single digits.
    for (int m = 1; m <= 12; ++m)
        out << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return out;
}

Statement dailyReceipts(const QString &company, const Period &period)
{
    Statement s{QStringLiteral("select acct_date, acct_no, acct_ip, acct_name, acct_cash, acct_checknum, acct_other, "
                               "acct_money from acct_m where comp = ? and acct_type = ?"),
                {company, QStringLiteral("學費")}};
    addPeriod(s, QStringLiteral("acct_date"), period);
    s.sql += QStringLiteral(" order by acct_date, acct_no, acct_ip, acct_name");
    return s;
}

Collection collectionOf(const QString &caption)
{
    if (caption == QStringLiteral("已收"))
        return Collection::Collected;
    if (caption == QStringLiteral("全部"))
        return Collection::All;
    // Any other caption, "未收" or an unexpected one alike, selects open bills.
    return Collection::Open;
}

Statement feeBills(const QString &company, const FeeBillFilter &filter)
{
    Statement s{QStringLiteral("select stock_type, stock_no, stock_date, stock_ip, stock_name, stock_sum, stock_text, "
                               "stock_total, stock_ar, stock_ivno, acct_no from stock_m"),
                {}};
    // An empty alias makes the conditions use the bare column names of stock_m.
    addFeeBillConditions(s, company, filter, {});
    s.sql += QStringLiteral(" order by stock_ip, stock_date, stock_no");
    return s;
}

Statement feeBillMembers(const QString &company, const FeeBillFilter &filter)
{
    // The company is bound twice: once for the outer custom row and again as the first value of
    // the subquery's conditions, matching placeholder order.
    Statement s{QStringLiteral("select c.cus_no, c.cus_add, c.cus_tel1 from custom c where c.comp = ? "
                               "and c.cus_no in (select b.stock_ip from stock_m b"),
                {company}};
    addFeeBillConditions(s, company, filter, QStringLiteral("b"));
    // Closes the subquery opened in the select, after all of its conditions are appended.
    s.sql += QLatin1Char(')');
    return s;
}

FeeTotals feeTotals(const Dataset &bills)
{
    FeeTotals t;
    t.outstanding = columnSum(bills, "stock_ar");
    t.total = columnSum(bills, "stock_total");
    // Collected is derived, not summed: a total of 5000 with 1200 outstanding gives 3800.
    t.collected = t.total - t.outstanding;
    return t;
}

Statement expiringAgreements(const QString &company, const Period &period)
{
    Statement s{QStringLiteral("select rent_fdate, rent_no, rent_ip, rent_name, rent_money from rent_m where comp = ?"),
                {company}};
    // Only the expiry date rent_fdate is limited, and the result is ordered by agreement number
    // alone, not by date.
    addPeriod(s, QStringLiteral("rent_fdate"), period);
    s.sql += QStringLiteral(" order by rent_no");
    return s;
}

Statement memberOf(const QString &company, const QString &memberNo)
{
    return {QStringLiteral("select * from custom where comp = ? and cus_no = ?"), {company, memberNo}};
}

} // namespace orl::stats
