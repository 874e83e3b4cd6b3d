#pragma once

#include "statlists.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace orl {

// Stock is never stored: every figure here is a sum of stock_item.stock_num (each line's signed
// quantity) over the current company's lines, whatever document wrote them.

// Adds " and stock_date >= ?" and " and stock_date <= ?" for the sides of the period that are set.
void addStockDatePeriod(stats::Statement &s, const stats::Period &period);

// A product's movement: what it had before the period, what the period moved, what it has at its end.
struct StockMovement {
    qint64 opening = 0;  // 上期結存
    qint64 movement = 0; // 本期異動
    qint64 closing = 0;  // 本期結存 = opening + movement
    bool operator==(const StockMovement &) const = default;
};

// The product's lines of the period (every kind and warehouse) by date. A blank product lists
// nothing; a blank date sets no limit on its side.
stats::Statement movementLines(const QString &company, const QString &itemNo, const stats::Period &period);
// The balances of that period. A blank from-date has nothing before it, so the opening is 0.
StockMovement stockMovement(const QSqlDatabase &db, const QString &company, const QString &itemNo,
                            const stats::Period &period);

// What the stock on hand is taken up to: a reference date (blank: every line), a warehouse and a
// product (blank: all).
struct StockOnHandFilter {
    QString date;
    QString store;
    QString itemNo;
};

// One row per product number with quantity on hand other than 0, by number: item_no, item_name
// (the product's, or the name its lines carry when the product is gone), stock_qty, item_cost (the
// product's current cost, text as kept).
stats::Statement stockOnHandStatement(const QString &company, const StockOnHandFilter &filter);

// Quantity × cost, when the cost is a whole number; empty otherwise.
std::optional<qint64> stockValue(qint64 quantity, const QVariant &cost);

struct StockOnHandRow {
    QString itemNo;
    QString itemName;
    qint64 quantity = 0;
    QString cost;
    std::optional<qint64> value; // 小計
};
std::vector<StockOnHandRow> stockOnHand(const QSqlDatabase &db, const QString &company,
                                        const StockOnHandFilter &filter);

// The current company's warehouses, for the warehouse box.
QStringList companyStores(const QSqlDatabase &db, const QString &company);

} // namespace orl
