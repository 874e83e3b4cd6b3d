#pragma once

#include <QRect>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace orl {

// The rules of the product master, with no widgets: saving and deleting a product, the barcode
// check digit, the picture's place in its box, and the movement and stock queries.
namespace inventoryrules {

// The product list (products are shared by the companies), optionally searched (the text anywhere
// in number, name, category or brand), ordered by number.
QString listSql(const QString &search, QVariantList &values);

// Why a product row (columns of item) may not be saved, or nothing: an empty number or list price,
// a cost that is not a whole number (purchases take their price from it), or, for a new row, a
// number another product has. Run it again inside the saving transaction.
std::optional<QString> saveRefusal(const QSqlDatabase &db, const QVariantMap &row, bool isNew);

// The discount prices and the cost the row leaves empty, each with the list price.
QVariantMap filledPrices(const QVariantMap &row);

// Why a product may not be deleted, or nothing: the document lines of any company that name it.
// Run it inside the deleting transaction.
std::optional<QString> deleteRefusal(const QSqlDatabase &db, const QString &number);

// The check-digit button: twelve characters get the article number's check digit; a character
// that is not a digit is refused; any other length leaves the number as it is.
struct CheckDigit {
    enum Outcome { Unchanged, NotDigits, Completed };
    Outcome outcome = Unchanged;
    QString number;
};
CheckDigit withCheckDigit(const QString &text);

// Where a picture of the size is drawn in a square box: scaled to fit keeping its proportions
// (small pictures are enlarged), centred. A zero dimension keeps the picture's size.
QRect pictureFit(const QSize &picture, int box = 166);

// The product's lines in the company's documents, adjustments left out, of one kind ("銷貨",
// "進貨", returns included) or of all ("全部"), within the dates that are given (empty: no limit).
QString movementSql(const QString &company, const QString &number, const QString &kind, const QString &from,
                    const QString &to, QVariantList &values);

// The product's stock per company and warehouse, summed from its document lines; lines without a
// warehouse don't count.
QString stockSql(const QString &number, QVariantList &values);

} // namespace inventoryrules
} // namespace orl
