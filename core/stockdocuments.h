#pragma once

#include "dataset.h"
#include "docnumber.h"
#include "usererror.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace orl {

// Stock documents of the purchase side: purchases, purchase returns and stock adjustments. A
// document is a stock_m header with its lines in stock_item; the lines' stock_num make the stock on
// hand, the header's stock_ar the amount still owed to the vendor.

struct StockKind {
    QString stockType;  // "進貨", "進貨退回", "調整"
    int moneySign;      // multiplies the amounts stored signed (stock_acct, stock_ar, acct_type)
    int stockDirection; // multiplies a line's quantity into stock_num
    DocumentKind numbering;
    bool priced; // purchases carry a party and amounts; adjustments only quantities
};
const StockKind &purchaseKind();
const StockKind &purchaseReturnKind();
const StockKind &adjustmentKind();

// A number or a text holding a whole number ("80", "80.0"); empty for blank, not whole or not a number.
std::optional<qint64> wholeOf(const QVariant &value);

// numerator / denominator (> 0), an exact half to the even neighbour.
qint64 roundHalfEven(qint64 numerator, qint64 denominator);

// The figures of one purchase line; an empty value is an empty cell.
struct LineFigures {
    std::optional<qint64> quantity;  // item_q
    std::optional<qint64> listPrice; // item_p0
    std::optional<qint64> discount;  // item_dis, a percentage of the list price
    std::optional<qint64> price;     // item_p, the unit price
    std::optional<qint64> amount;    // item_s
    std::optional<qint64> stockNum;  // stock_num
    std::optional<qint64> stockAcct; // stock_acct
    bool operator==(const LineFigures &) const = default;
};

// A product set on a line: its cost becomes the unit price (a cost that is not whole is left for the
// operator to type), quantity 1, the discount from the list price (0 when the list price is 0).
LineFigures productLine(const StockKind &kind, const QVariant &cost, const QVariant &listPrice);
// Quantity or unit price changed: with both filled, amount, discount, stock_num and stock_acct follow.
void quantityOrPriceChanged(const StockKind &kind, LineFigures &line);
// Discount typed: the unit price becomes that share of the list price, and the rule above runs. With
// a list price of 0 there is nothing to take a share of: the discount goes back to 0, nothing else changes.
void discountChanged(const StockKind &kind, LineFigures &line);

// The figures of the lines' current row, and written back (only the cells that differ).
LineFigures lineFigures(const Dataset &lines);
void setLineFigures(Dataset &lines, const LineFigures &figures);

struct StockTotals {
    qint64 sum = 0;           // stock_sum: the lines' amounts, net of tax for "內含"
    qint64 tax = 0;           // stock_text
    qint64 option = 0;        // stock_option: surcharge (+) or deduction (−)
    qint64 total = 0;         // stock_total
    qint64 settledAtOnce = 0; // stock_re1: the part of the total the cash paid
    qint64 acct = 0;          // stock_acct = total × money sign
    qint64 open = 0;          // stock_ar = (total − stock_re1) × money sign
    qint64 change = 0;        // 找零: cash above the total
    bool operator==(const StockTotals &) const = default;
};
// "外加" adds 5 % tax (a half up); "內含" holds it (net = sum × 100 / 105 to the nearest); anything
// else has none. The cash settles at most the total, and never a negative amount.
StockTotals stockTotals(const StockKind &kind, qint64 linesSum, const QString &invoiceKind, qint64 option, qint64 cash);

// A line's number: 1 → "01" … 99 → "99", then "100" ….
QString lineNumber(int position);

// True when the settlement reference names a vendor payment (neither empty nor "未結").
bool settledByPayment(const QVariant &acctNo);
// The message of a document a vendor payment settled.
QString settledMessage(const QString &number, const QString &payment);

// Drops lines without a product, then sets the header's totals from the lines, the invoice kind, the
// surcharge and the cash (stock_re). Returns them. The current line stays current unless dropped.
StockTotals recomputeStockTotals(const StockKind &kind, Dataset &header, Dataset &lines);

// The product's row of item (number, name, cost, list price); empty when there is none.
QVariantMap productRow(const QSqlDatabase &db, const QString &itemNo);
// The warehouse adjustment lines get: the header's when the company has it in store, else empty.
QString listedWarehouse(const QSqlDatabase &db, const QString &company, const QString &store);

// Saves a document (header and lines) in one transaction; true when a new one was renumbered.
// - refused (UserError, nothing written): no party (purchases), no warehouse, no lines with a
//   product, a product that is not in item (checked inside the transaction);
// - a document a vendor payment settled (as read) may change only 備註, 發票號碼 and 負責業務, and its
//   totals are not recomputed;
// - lines are numbered 01… and carry the header's number, kind, date and warehouse, and their
//   amounts and stock follow their quantity and price (adjustments: item_q = stock_num);
// - inside the transaction a stored header must still hold the acct_no and stock_ar it was read
//   with: a payment that settled it meanwhile is named (UserError), any other change is a
//   RowChangedError.
// Throws UserError, RowChangedError, DbError, NumberingError.
bool saveStockDocument(const StockKind &kind, const QString &company, Dataset &header, Dataset &lines);

// Why the document as read can't be deleted (a settled purchase), or nothing.
std::optional<QString> stockDeleteRefusal(const StockKind &kind, const QVariant &acctNo, const QVariant &openAmount,
                                          const QString &number);
// Deletes a document and its lines (that number, kind and company only) in one transaction, after
// checking inside it that the header still holds the acct_no and stock_ar it was read with and may be
// deleted. Throws UserError, RowChangedError, DbError.
void deleteStockDocument(const StockKind &kind, const QSqlDatabase &db, const QString &company, const QString &number,
                         const QVariant &loadedAcctNo, const QVariant &loadedOpen);

} // namespace orl
