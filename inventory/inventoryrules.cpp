/*
 * Builds the SQL and the checks behind the product master without touching widgets. The query
 * builders return a statement and fill the caller's values list with its bound parameters, in the
 * order of the placeholders. The refusal checks return a message, or nothing when the action may
 * go ahead, and they query the given database. The check-digit and picture helpers are pure
 * computations. Search patterns come from likeContains and likeStartsWith, and each such
 * placeholder is followed by kLikeEscape.
 */
#include "inventoryrules.h"

#include "core/barcode.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace orl::inventoryrules {

namespace {

// Null and whitespace-only values both count as empty, so a price of "  " is refused or filled
// just like a missing one.
bool isEmptyValue(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// The columns filledPrices fills from item_p0 when they are left empty.
const char *const kFilledFromListPrice[] = {"item_p1", "item_p2", "item_p3", "item_p4", "item_cost"};

} // namespace

QString listSql(const QString &search, QVariantList &values)
{
    QString sql = QStringLiteral("select * from item");
    // The list is cleared so placeholders and values stay in step; an empty search leaves the
    // statement with no parameters.
    values.clear();
    if (!search.isEmpty()) {
        QStringList parts;
        // There are four columns and four placeholders, each bound to the same contains-pattern
        // and joined with "or", so a product matches when any one of the columns contains the
        // text.
        for (const char *column : {"item_no", "item_name", "item_cat", "item_label"}) {
            parts << QStringLiteral("%1 like ?%2").arg(QLatin1String(column), QLatin1String(kLikeEscape));
            values << likeContains(search);
        }
        sql += QStringLiteral(" where ") + parts.join(QStringLiteral(" or "));
    }
    return sql + QStringLiteral(" order by item_no");
}

std::optional<QString> saveRefusal(const QSqlDatabase &db, const QVariantMap &row, bool isNew)
{
    const QString number = row.value(QStringLiteral("item_no")).toString().trimmed();
    if (number.isEmpty())
        return QStringLiteral("產品編號不可以為空!");
    if (isEmptyValue(row.value(QStringLiteral("item_p0"))))
        return QStringLiteral("產品定價不可以為空!");
    const QString cost = row.value(QStringLiteral("item_cost")).toString().trimmed();
    // whole starts true so an empty cost passes; only a non-empty cost that toLongLong cannot
    // parse, such as "12.5" or "abc", sets it false.
    bool whole = true;
    if (!cost.isEmpty())
        cost.toLongLong(&whole);
    if (!whole)
        return QStringLiteral("成本「%1」必須是整數!").arg(cost);
    // The duplicate count runs only for new rows, because an existing row would count itself.
    if (isNew && scalar(db, QStringLiteral("select count(*) from item where item_no = ?"), {number}).toInt() > 0)
        return QStringLiteral("產品編號重覆!");
    return std::nullopt;
}

QVariantMap filledPrices(const QVariantMap &row)
{
    QVariantMap filled;
    const QVariant listPrice = row.value(QStringLiteral("item_p0"));
    for (const char *column : kFilledFromListPrice) {
        const QString name = QLatin1String(column);
        if (isEmptyValue(row.value(name)))
            filled.insert(name, name == QLatin1String("item_cost") ? QVariant(listPrice.toString()) : listPrice);
    }
    return filled;
}

std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &number)
{
    QSqlQuery q = exec(db,
                       QStringLiteral("select comp, stock_type, count(*) from stock_item where item_no = ? "
                                      "group by comp, stock_type order by comp, stock_type"),
                       {number});
    // There is one entry per company and document type that uses the product, such as "A 銷貨 3 筆".
    // Any entry at all means refusal.
    QStringList used;
    while (q.next())
        used << QStringLiteral("%1 %2 %3 筆").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    if (used.isEmpty())
        return std::nullopt;
    return QStringLiteral("產品 %1 已用於單據明細：\n%2\n不可刪除!").arg(number, used.join(QLatin1Char('\n')));
}

CheckDigit withCheckDigit(const QString &text)
{
    const QString twelve = text.trimmed();
    // Only exactly twelve characters after trimming are completed; any other length comes back
    // untrimmed, as given.
    if (twelve.size() != 12)
        return {CheckDigit::Unchanged, text};
    const int digit = ean13CheckDigit(twelve);
    // A negative answer from ean13CheckDigit is taken to mean a non-digit among the twelve
    // characters.
    if (digit < 0)
        return {CheckDigit::NotDigits, text};
    return {CheckDigit::Completed, twelve + QString::number(digit)};
}

QRect pictureFit(const QSize &picture, int box)
{
    double factor = 1.0;
    // The smaller of the two ratios keeps the whole picture inside the box. For example, 332x166
    // in a box of 166 gives a factor of 0.5 and a 166x83 rect at (0, 42), since 41.5 rounds to 42.
    // A zero or negative dimension leaves the factor at 1.
    if (picture.width() > 0 && picture.height() > 0)
        factor = std::min(double(box) / picture.width(), double(box) / picture.height());
    const int width = int(std::lround(picture.width() * factor));
    const int height = int(std::lround(picture.height() * factor));
    return QRect(int(std::lround((box - width) / 2.0)), int(std::lround((box - height) / 2.0)), width, height);
}

QString movementSql(const QString &company, const QString &number, const QString &kind, const QString &from,
                    const QString &to, QVariantList &values)
{
    QString sql = QStringLiteral("select stock_type, stock_date, stock_no, stock_store, item_q, item_dis, item_p, "
                                 "item_s from stock_item where comp = ? and item_no = ? and stock_type <> ?");
    // The first three values bind comp, item_no and the excluded type 調整; later conditions append
    // their values in the same order they add their text.
    values = {company, number, QStringLiteral("調整")};
    // Returns belong to their kind: "進貨退回" starts like "進貨".
    if (kind == QStringLiteral("銷貨") || kind == QStringLiteral("進貨")) {
        sql += QStringLiteral(" and stock_type like ?") + QLatin1String(kLikeEscape);
        // Only the first character of the kind is matched as a prefix.
        values << likeStartsWith(kind.left(1));
    }
    // "to" is appended before "from"; the values list follows the same order, so the two must move
    // together.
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

QString stockSql(const QString &number, QVariantList &values)
{
    // Values is replaced, not appended, and holds only the product number. The literal '' in the
    // statement leaves out lines with no warehouse.
    values = {number};
    return QStringLiteral("select comp, stock_store, sum(stock_num) as stock_num from stock_item "
                          "where item_no = ? and stock_store <> '' group by comp, stock_store "
                          "order by comp, stock_store");
}

} // namespace orl::inventoryrules
