#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace orl {

// One bracketed expression of a text object: [ds."field"], [variable], [SUM(ds."field")].
struct ReportExpr {
    enum class Kind { Field, Name, Sum, Invalid };
    Kind kind = Kind::Invalid;
    QString dataset;
    QString field; // field, or the variable / built-in name
};

ReportExpr parseExpression(const QString &inner);

// A text split into literal pieces and bracketed expressions, in order.
struct TextPiece {
    bool expression = false;
    QString text; // the literal, or the expression without its brackets
};
QList<TextPiece> splitText(const QString &text);

// Amounts are whole numbers here: a numeric value without a fraction prints without decimals.
// format "#,##0" groups thousands, "0" rounds to a whole number, "0.00" keeps two decimals.
QString formatValue(const QVariant &value, const QString &format = {});

// A condition holds unless it is empty, "0", "false", "N" or a false boolean.
bool truthy(const QVariant &value);

} // namespace orl
