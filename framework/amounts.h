#pragma once

#include <QString>
#include <QVariant>

namespace orl {

// Whether a field holds money. Columns carry their table's stem, so a money column is one wherever
// it is read from (a table, a join, a list); quantities, counts and rates are not.
bool isAmountField(const QString &field);

// An amount as the prints show it ("#,##0"): rounded to a whole number, thousands grouped with
// commas. A text that is not a number stays as it is; an empty value stays empty.
QString amountText(const QVariant &value);

} // namespace orl
