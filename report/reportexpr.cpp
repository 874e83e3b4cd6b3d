/*
 * Parses and prints the bracketed expressions of report text objects. splitText cuts a text into
 * literal pieces and bracket contents. parseExpression classifies one content as a dataset field,
 * a SUM over one, or a bare name. formatValue turns values into printed text, and truthy turns
 * them into conditions.
 */
#include "reportexpr.h"

#include "core/values.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace orl {

// A SUM(...) wrapper is removed first, then the body is tried as dataset.field, where a quoted
// name may hold any characters except quotes. For example, SUM(Orders."Total Amount") gives Sum,
// Orders, Total Amount. A bare name, which may contain #, is accepted only outside SUM, so SUM(x)
// stays Invalid.
ReportExpr parseExpression(const QString &inner)
{
    static const QRegularExpression sumRe(QStringLiteral(R"re(^\s*SUM\s*\((.*)\)\s*$)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fieldRe(QStringLiteral(R"re(^\s*([\w]+)\s*\.\s*(?:"([^"]+)"|(\w+))\s*$)re"));
    static const QRegularExpression nameRe(QStringLiteral(R"re(^\s*([\w#]+)\s*$)re"));
    ReportExpr e;
    QString body = inner;
    bool sum = false;
    if (const auto m = sumRe.match(body); m.hasMatch()) {
        body = m.captured(1);
        sum = true;
    }
    if (const auto m = fieldRe.match(body); m.hasMatch()) {
        e.kind = sum ? ReportExpr::Kind::Sum : ReportExpr::Kind::Field;
        e.dataset = m.captured(1);
        e.field = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    } else if (const auto n = nameRe.match(body); n.hasMatch() && !sum) {
        e.kind = ReportExpr::Kind::Name;
        e.field = n.captured(1);
    }
    return e;
}

QList<TextPiece> splitText(const QString &text)
{
    QList<TextPiece> pieces;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            // Find the matching bracket; quoted field names may hold brackets of their own.
            int depth = 0;
            bool quoted = false;
            int j = i;
            for (; j < text.size(); ++j) {
                const QChar d = text.at(j);
                if (d == QLatin1Char('"'))
                    quoted = !quoted;
                else if (!quoted && d == QLatin1Char('['))
                    ++depth;
                else if (!quoted && d == QLatin1Char(']') && --depth == 0)
                    break;
            }
            // An unmatched '[' is kept as an ordinary character, and the scan resumes at the next
            // character.
            if (j < text.size()) {
                if (!literal.isEmpty())
                    pieces << TextPiece{false, literal};
                literal.clear();
                pieces << TextPiece{true, text.mid(i + 1, j - i - 1)};
                i = j + 1;
                continue;
            }
        }
        literal += c;
        ++i;
    }
    if (!literal.isEmpty())
        pieces << TextPiece{false, literal};
    return pieces;
}

QString formatValue(const QVariant &value, const QString &format)
{
    // Invalid and null values both print as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    double d = 0;
    if (isNumeric(value)) {
        d = value.toDouble();
    } else {
        // Texts print as they are, unless the object asks for a number format and the text is one.
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        if (format.isEmpty() || !ok)
            return value.toString();
    }
    // For example, 1234.5 prints as 1234.50 with "0.00". With "#,##0" it is rounded to 1235 and
    // prints as 1,235.
    if (format == QLatin1String("0.00"))
        return QString::number(d, 'f', 2);
    if (format == QLatin1String("#,##0") || format == QLatin1String("0")) {
        const double whole = std::round(d); // halves away from zero
        if (format == QLatin1String("0"))
            return QString::number(qint64(whole));
        QLocale c = QLocale::c();
        // The C locale omits group separators by default; resetting the options turns grouping on.
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(qint64(whole));
    }
    // Any other format string, or none, falls through to here: a whole value below 1e15 prints
    // without decimals, and any other value prints with two decimals and trailing zeros dropped,
    // so 2.5 prints as 2.5.
    if (d == std::floor(d) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

bool truthy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    // A boolean is checked before the numeric test, and a number counts as true when it is
    // non-zero. Text is trimmed and compared without regard to case.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumeric(value))
        return value.toDouble() != 0;
    const QString s = value.toString().trimmed();
    return !(s.isEmpty() || s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
             s.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0);
}

} // namespace orl
