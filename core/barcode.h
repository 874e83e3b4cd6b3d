#pragma once

#include <QString>

namespace orl {

// Check digit of the first twelve digits of an article number; -1 unless twelve digits are given.
int ean13CheckDigit(const QString &twelveDigits);

} // namespace orl
