#include "smshandoff.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace orl {

namespace {

QString cleanField(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char(','))
            out += QChar(0xFF0C); // "，"
        else if (c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            out += c;
    }
    return out;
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
        text += cleanField(e.name) + QLatin1Char(',') + cleanField(e.mobile) + QLatin1Char(',');
        if (!e.text.isEmpty())
            text += cleanField(e.text) + QLatin1Char(',');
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
    for (QString line : text.split(QLatin1Char('\n'))) {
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
