/*
 * Turns a 12- or 13-digit article number into the bar pattern of its symbol. ean13Normalize checks
 * or appends the check digit, and ean13Modules encodes the normalized number through the digit
 * tables below.
 */
#include "ean13.h"

namespace orl {

namespace {
// Seven-module pattern per digit, indexed by the digit's value; kLeft and kEven serve the left
// half as kParity chooses, kRight serves the right half.
const char *const kLeft[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const kEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char *const kRight[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                "1001110", "1010000", "1000100", "1001000", "1110100"};
// Which of the left six digits use the even set, chosen by the leading digit.
const char *const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // An empty string passes the loop, so it is rejected here.
    return !s.isEmpty();
}
} // namespace

QString ean13Normalize(const QString &digits)
{
    const QString s = digits.trimmed();
    if (s.size() == 12 && allDigits(s))
        return s + QString::number(ean13CheckDigit(s));
    // A 13-digit text is kept only when its last digit equals the check digit recomputed from the
    // first twelve.
    if (s.size() == 13 && allDigits(s) && ean13CheckDigit(s.left(12)) == s.at(12).unicode() - '0')
        return s;
    return {};
}

QString ean13Modules(const QString &digits)
{
    const QString n = ean13Normalize(digits);
    if (n.isEmpty())
        return {};
    auto d = [&](int i) { return n.at(i).unicode() - '0'; };
    QString m = QStringLiteral("101");
    // The leading digit is never drawn as bars; it only picks the parity row for digits 1 to 6.
    const char *parity = kParity[d(0)];
    for (int i = 1; i <= 6; ++i)
        m += QLatin1String(parity[i - 1] == 'L' ? kLeft[d(i)] : kEven[d(i)]);
    m += QLatin1String("01010");
    for (int i = 7; i <= 12; ++i)
        m += QLatin1String(kRight[d(i)]);
    // 3 guard + 6×7 + 5 centre + 6×7 + 3 guard gives the 95 modules.
    m += QLatin1String("101");
    return m;
}

} // namespace orl
