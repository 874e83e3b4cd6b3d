#pragma once

#include <QString>

namespace orl {

// A document (fee bill, purchase) whose settlement reference holds this is not settled yet.
inline const QString kUnsettled = QStringLiteral("未結");

// The business tax of an amount: 5 %, a half rounded up; 0 when the document is exempt.
qint64 businessTax(qint64 amount, bool taxable);

} // namespace orl
