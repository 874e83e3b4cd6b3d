#include "smshandoff.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace orl {

namespace {

// A value with a comma, a quote or a line break is written in quotes the reader takes apart
// again: a double quote inside single quotes, everything else inside double quotes. Other values
// are written as they are, as lists always were.
QString quotedField(const QString &value)
{
    static const QString special = QStringLiteral(",\"'\r\n");
    if (std::none_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); }))
        return value;
    QString out;
    bool inDouble = false;
    for (const QChar c : value) {
        if (c == QLatin1Char('"')) {
            if (inDouble)
                out += QLatin1Char('"');
            out += QLatin1String("'\"'");
            inDouble = false;
            continue;
        }
        if (!inDouble)
            out += QLatin1Char('"');
        inDouble = true;
        out += c;
    }
    if (inDouble)
        out += QLatin1Char('"');
    return out;
}

// The lines of the list. A line break inside double quotes belongs to the value; a single quote
// left open ends with its line, as lists written before quoting are read.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    QString line;
    QChar quote;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') && quote != QLatin1Char('"')) {
            lines << line;
            line.clear();
            quote = QChar();
            continue;
        }
        if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\'')))
            quote = c;
        else if (c == quote)
            quote = QChar();
        line += c;
    }
    lines << line;
    return lines;
}

QStringList fieldsOf(const QString &line)
{
    QStringList fields;
    QString field;
    QChar quote;
    bool closed = false; // the field has its ending comma; more commas belong to it
    for (const QChar c : line) {
        if (closed) {
            if (c == QLatin1Char(','))
                continue;
            fields << field;
            field.clear();
            closed = false;
        }
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                field += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            field += c;
            closed = c == QLatin1Char(',');
        }
    }
    if (!field.isEmpty())
        fields << field;
    for (QString &f : fields)
        f.chop(1);
    return fields;
}

} // namespace

QByteArray handoffBytes(const QList<HandoffEntry> &entries)
{
    QString text;
    for (const HandoffEntry &e : entries) {
        // An empty field can't be written (commas in a row are one separator): without its mobile
        // number a recipient's text would be read as the number. It would be left out anyway.
        if (e.mobile.isEmpty())
            continue;
        text += quotedField(e.name) + QLatin1Char(',') + quotedField(e.mobile) + QLatin1Char(',');
        if (!e.text.isEmpty())
            text += quotedField(e.text) + QLatin1Char(',');
        text += QLatin1String("\r\n");
    }
    QStringEncoder encoder(kSmsCodec);
    return encoder(text);
}

bool writeHandoff(const QString &path, const QList<HandoffEntry> &entries, QString *error)
{
    QSaveFile file(path);
    // Names and mobile numbers are the members' own: nobody else on the machine reads them.
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    file.write(handoffBytes(entries)) >= 0 && file.commit();
    if (ok)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok && error)
        *error = QStringLiteral("無法寫入簡訊名單 %1：%2").arg(path, file.errorString());
    return ok;
}

QList<HandoffEntry> parseHandoff(const QByteArray &bytes)
{
    QStringDecoder decoder(kSmsCodec);
    const QString text = decoder(bytes);
    QList<HandoffEntry> out;
    for (QString line : linesOf(text)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = fieldsOf(line);
        HandoffEntry e{fields.value(0), fields.value(1), fields.value(2)};
        if (!e.mobile.isEmpty())
            out << e;
    }
    return out;
}

} // namespace orl
