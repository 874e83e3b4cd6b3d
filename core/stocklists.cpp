/*
 * Reads stock figures out of stock_item: period filters, a product's movement lines and balances,
 * stock on hand per product with its value, and the company's warehouses. The statement builders
 * grow the SQL text and its bound values side by side, so each placeholder meets the value pushed
 * at the same step. stockOnHand runs stockOnHandStatement and values each row through stockValue;
 * stockMovement gets opening and movement from one aggregate query and adds them for the closing.
 */
#include "stocklists.h"

#include "sqldialect.h"
#include "stockdocuments.h"

namespace orl {

// Each clause is appended together with its value, so the values stay in placeholder order after
// whatever the statement already holds; both ends are inclusive.
void addStockDatePeriod(stats::Statement &s, const stats::Period &period)
{
    if (!period.from.isEmpty()) {
        s.sql += QStringLiteral(" and stock_date >= ?");
        s.values << period.from;
    }
    if (!period.to.isEmpty()) {
        s.sql += QStringLiteral(" and stock_date <= ?");
        s.values << period.to;
    }
}

stats::Statement movementLines(const QString &company, const QString &itemNo, const stats::Period &period)
{
    stats::Statement s;
    s.sql = QStringLiteral("select stock_date, stock_type, stock_no, item_no, item_name, stock_num, stock_store "
                           "from stock_item where comp = ? and item_no = ?");
    s.values = {company, itemNo.trimmed()};
    addStockDatePeriod(s, period);
    // stock_sn as the last sort key keeps the lines of one document in their line order.
    s.sql += QStringLiteral(" order by stock_date, stock_no, stock_sn");
    return s;
}

StockMovement stockMovement(const QSqlDatabase &db, const QString &company, const QString &itemNo,
                            const stats::Period &period)
{
    StockMovement m;
    const QString item = itemNo.trimmed();
    // A blank product skips the query and leaves all three balances at 0.
    if (item.isEmpty())
        return m;
    // One pass over the product's lines up to the end of the period; the index on (comp, item_no,
    // stock_date) keeps it to this product.
    QString sql = QStringLiteral("select coalesce(sum(case when stock_date < ? then stock_num else 0 end), 0), "
                                 "coalesce(sum(case when stock_date >= ? then stock_num else 0 end), 0) "
                                 "from stock_item where comp = ? and item_no = ?");
    // A blank from-date: nothing lies before the period, everything up to its end is in it.
    QVariantList values{period.from, period.from, company, item};
    if (!period.to.isEmpty()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << period.to;
    }
    QSqlQuery q = exec(db, sql, values);
    // coalesce makes both sums 0 for a product without lines, and a missing row keeps the
    // defaults; example: opening 30 and movement −5 give a closing of 25.
    if (q.next()) {
        m.opening = q.value(0).toLongLong();
        m.movement = q.value(1).toLongLong();
    }
    m.closing = m.opening + m.movement;
    return m;
}

stats::Statement stockOnHandStatement(const QString &company, const StockOnHandFilter &filter)
{
    // Grouped by the product number alone: the name copied into each line differs after a rename
    // or is missing on adjustments, and must not split a product's stock into several rows.
    stats::Statement s;
    // The filter is built apart because it goes into the inner select through %1, after the name
    // subquery's placeholder in the text.
    QString where = QStringLiteral("comp = ?");
    QVariantList whereValues{company};
    if (!filter.date.isEmpty()) {
        where += QStringLiteral(" and stock_date <= ?");
        whereValues << filter.date;
    }
    if (!filter.store.trimmed().isEmpty()) {
        where += QStringLiteral(" and stock_store = ?");
        whereValues << filter.store.trimmed();
    }
    if (!filter.itemNo.trimmed().isEmpty()) {
        where += QStringLiteral(" and item_no = ?");
        whereValues << filter.itemNo.trimmed();
    }
    // having drops products whose lines add up to 0; the left join keeps products no longer in
    // item, named from their latest line that carries a name, with a null cost.
    s.sql =
        QStringLiteral("select s.item_no, case when i.item_no is null then "
                       "(select x.item_name from stock_item x where x.comp = ? and x.item_no = s.item_no "
                       "and coalesce(x.item_name, '') <> '' order by x.stock_date desc limit 1) else i.item_name end "
                       "as item_name, s.stock_qty, i.item_cost "
                       "from (select item_no, sum(stock_num) as stock_qty from stock_item where %1 "
                       "group by item_no having sum(stock_num) <> 0) s "
                       "left join item i on i.item_no = s.item_no order by s.item_no")
            .arg(where);
    // The name subquery's comp placeholder comes first in the text, so company is bound once ahead
    // of the filter's values.
    s.values = QVariantList{company} + whereValues;
    return s;
}

std::optional<qint64> stockValue(qint64 quantity, const QVariant &cost)
{
    const std::optional<qint64> whole = wholeOf(cost);
    if (!whole)
        return std::nullopt;
    // Example: quantity 12 at cost "80" gives 960; a cost of "80.5" leaves the value empty.
    return quantity * *whole;
}

std::vector<StockOnHandRow> stockOnHand(const QSqlDatabase &db, const QString &company, const StockOnHandFilter &filter)
{
    const stats::Statement s = stockOnHandStatement(company, filter);
    QSqlQuery q = exec(db, s.sql, s.values);
    std::vector<StockOnHandRow> rows;
    while (q.next()) {
        StockOnHandRow r;
        r.itemNo = q.value(0).toString();
        r.itemName = q.value(1).toString();
        r.quantity = q.value(2).toLongLong();
        // The cost stays the text read, while the value is worked from the raw column.
        r.cost = q.value(3).toString();
        r.value = stockValue(r.quantity, q.value(3));
        rows.push_back(std::move(r));
    }
    return rows;
}

QStringList companyStores(const QSqlDatabase &db, const QString &company)
{
    QSqlQuery q = exec(db, QStringLiteral("select store_no from store where comp = ? order by store_no"), {company});
    QStringList stores;
    while (q.next())
        stores << q.value(0).toString();
    return stores;
}

} // namespace orl
