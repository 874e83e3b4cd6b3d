#pragma once

#include "core/barcode.h"

#include <QString>

namespace orl {

// The full 13-digit number: twelve digits get their check digit, thirteen must carry the right
// one. Empty when the text is not an article number.
QString ean13Normalize(const QString &digits);
// The 95 modules of the symbol ('1' bar, '0' space), guards included; empty when not valid.
QString ean13Modules(const QString &digits);

} // namespace orl
