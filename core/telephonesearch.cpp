#include "telephonesearch.h"

#include "sqldialect.h"

#include <QRegularExpression>

#include <cstring>

namespace orl {

namespace {

// What telephone numbers are written with besides their digits.
const char kTelephoneSeparators[] = "- ().#+";

bool isTelephoneSeparator(QChar ch)
{
    return ch.unicode() > 0 && ch.unicode() < 128 && std::strchr(kTelephoneSeparators, ch.toLatin1()) != nullptr;
}

} // namespace

bool isTelephoneColumn(const QString &column)
{
    static const QRegularExpression re(QStringLiteral(R"((^|[._])tel\d*$)"));
    return re.match(column).hasMatch();
}

QString telephoneSearchDigits(const QString &text)
{
    QString digits;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
        else if (!isTelephoneSeparator(ch))
            return QString();
    }
    return digits;
}

QString searchContains(const QString &column, const QString &text, QVariantList &values, const QString &like)
{
    const QString digits = isTelephoneColumn(column) ? telephoneSearchDigits(text) : QString();
    if (digits.isEmpty()) {
        values << likeContains(text);
        return column + like + QLatin1String(kLikeEscape);
    }
    // The same nested replace on every backend, so that each finds the same members. The digits
    // in order with anything between them come first: a cheap test that passes over most rows
    // before the replace is worked out.
    QString stripped = column;
    for (const char *sep = kTelephoneSeparators; *sep; ++sep)
        stripped = QStringLiteral("replace(%1, '%2', '')").arg(stripped, QString(QLatin1Char(*sep)));
    QString inOrder = QStringLiteral("%");
    for (const QChar digit : digits)
        inOrder += digit + QLatin1Char('%');
    values << inOrder << likeContains(digits);
    return QStringLiteral("(%1 like ?%3 and %2 like ?%3)").arg(column, stripped, QLatin1String(kLikeEscape));
}

} // namespace orl
