#include "fees.h"

namespace orl {

qint64 businessTax(qint64 amount, bool taxable)
{
    if (!taxable)
        return 0;
    // 5 % in whole numbers: amount × 5 / 100, a half going up (towards +infinity).
    const qint64 n = amount * 5 + 50;
    qint64 q = n / 100;
    if (n % 100 != 0 && n < 0)
        --q;
    return q;
}

} // namespace orl
