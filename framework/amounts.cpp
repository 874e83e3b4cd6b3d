/*
 * Decides which fields hold money and turns such values into display text: rounded whole numbers
 * with commas between thousands. isAmountField looks a name up in a fixed set, ignoring case.
 * amountText converts a value to a number and returns the value's own text when that fails.
 */
#include "amounts.h"

#include "core/values.h"

#include <QLocale>
#include <QSet>
#include <cmath>

namespace orl {

bool isAmountField(const QString &field)
{
    // The set is built once, on the first call, by the lambda. C++ guarantees that this
    // function-local static is initialised only once, even with concurrent callers.
    static const QSet<QString> amounts = [] {
        QSet<QString> out{
            QStringLiteral("rent_money"), QStringLiteral("rent_money1"),   QStringLiteral("acct_money"),
            QStringLiteral("acct_cash"),  QStringLiteral("acct_checknum"), QStringLiteral("acct_other"),
            QStringLiteral("acct_bank"),  QStringLiteral("acct_re"),       QStringLiteral("stock_sum"),
            QStringLiteral("stock_text"), QStringLiteral("stock_total"),   QStringLiteral("stock_option"),
            QStringLiteral("stock_re"),   QStringLiteral("stock_re1"),     QStringLiteral("stock_re2"),
            QStringLiteral("stock_acct"), QStringLiteral("stock_ar"),      QStringLiteral("stock_value"),
            QStringLiteral("item_p"),     QStringLiteral("item_s"),        QStringLiteral("item_p0"),
            QStringLiteral("item_p1"),    QStringLiteral("item_p2"),       QStringLiteral("item_p3"),
            QStringLiteral("item_p4"),    QStringLiteral("item_pt"),       QStringLiteral("par_ar"),
            QStringLiteral("par_armon"),  QStringLiteral("par_mon"),       QStringLiteral("ser_sum"),
            QStringLiteral("ser_text"),   QStringLiteral("ser_total"),     QStringLiteral("ser_re"),
            QStringLiteral("ser_ar"),     QStringLiteral("ser_num"),       QStringLiteral("class_acct"),
            QStringLiteral("class_re"),   QStringLiteral("class_ar"),      QStringLiteral("class_p"),
        };
        // Adds class_mon1 through class_mon10 to the names listed above.
        for (int i = 1; i <= 10; ++i)
            out.insert(QStringLiteral("class_mon%1").arg(i));
        return out;
    }();
    // The name is lowered before the lookup, so "RENT_MONEY" matches. The set itself holds only
    // lower-case names.
    return amounts.contains(field.toLower());
}

QString amountText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A numeric value converts directly. Any other value is parsed from its trimmed text: " 1234.5
    // " gives 1234.5, while "abc" fails and is returned unchanged.
    bool ok = isNumeric(value);
    const double d = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
    // Infinity and NaN also come back as the value's own text.
    if (!ok || !std::isfinite(d))
        return value.toString();
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions); // with the group separator
    // std::round rounds halves away from zero, so 1234.5 becomes 1235 and shows as "1,235", and
    // -0.5 becomes -1. Resetting the C locale's options turns on the comma group separator.
    return c.toString(qint64(std::round(d)));
}

} // namespace orl
