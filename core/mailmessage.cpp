/*
 * Builds a whole MIME message as bytes, with CR LF line ends. buildMime writes the headers,
 * encoding names and the subject through addressHeader and encodeHeaderWord. It then writes a
 * multipart/alternative of the plain text and the HTML made from it; when there are attachments, a
 * multipart/mixed wraps this. Both boundaries and the Message-ID come from the one unique id. The
 * date is written by hand with English day and month names.
 */
#include "mailmessage.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

namespace orl {

namespace {

const char *const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only printable ASCII counts as plain: a tab or a line break makes the text not plain, so it gets
// encoded instead of being written into a header.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Base64 in lines of 76 characters, each ended by CR LF.
void appendBase64(QByteArray &out, const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    // The extra room is two bytes of CR LF for every 76 characters of base64.
    out.reserve(out.size() + encoded.size() + encoded.size() / 38 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out.append(encoded.constData() + i, std::min<qsizetype>(76, encoded.size() - i));
        out += "\r\n";
    }
}

QByteArray addressHeader(const QString &name, const QString &address)
{
    // Line breaks are removed so a name can't start a header line of its own; an empty name leaves
    // just the bare address.
    const QString clean = QString(name).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).trimmed();
    if (clean.isEmpty())
        return address.toLatin1();
    QByteArray shown;
    if (!isPlainAscii(clean)) {
        shown = encodeHeaderWord(clean);
    } else {
        // A quoted string keeps commas and angle brackets of the name out of the address list.
        QString quoted = clean;
        // Backslashes are doubled before quotes are escaped; otherwise the backslash added for
        // each quote would be doubled as well.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        shown = '"' + quoted.toLatin1() + '"';
    }
    return shown + " <" + address.toLatin1() + '>';
}

// The part letter, 'a' for the inner part and 'm' for the outer one, keeps the two boundaries of
// one message apart.
QByteArray boundaryOf(const QByteArray &uniqueId, char part)
{
    // "=_" never occurs in base64 text, so no body line can be taken for a boundary.
    return "=_" + QCryptographicHash::hash(uniqueId, QCryptographicHash::Sha1).toHex().left(24) + '_' + part;
}

QByteArray textPart(const QByteArray &type, const QString &text)
{
    QByteArray out = "Content-Type: " + type + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    appendBase64(out, text.toUtf8());
    return out;
}

QByteArray alternative(const QString &text, const QByteArray &boundary)
{
    QString plain = text;
    // CR LF is first turned into LF, so every line break ends up as exactly one CR LF: "a\r\nb\nc"
    // becomes "a\r\nb\r\nc".
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray out = "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart("text/plain", plain);
    out += "--" + boundary + "\r\n" + textPart("text/html", htmlAlternative(text));
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray attachmentPart(const MailAttachment &a)
{
    // Quotes are dropped from the file name so it can't close the quoted name and filename
    // parameters early.
    const QByteArray name = encodeHeaderWord(QString(a.fileName).remove(QLatin1Char('"')));
    const QByteArray type = a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType;
    QByteArray out = "Content-Type: " + type + "; name=\"" + name + "\"\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    appendBase64(out, a.data);
    return out;
}

} // namespace

MailStamp MailStamp::system()
{
    return {[] { return QDateTime::currentDateTime(); },
            [] { return QUuid::createUuid().toByteArray(QUuid::WithoutBraces); }};
}

bool isMailAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?$)"));
    return address.size() <= 254 && re.match(address).hasMatch();
}

QByteArray encodeHeaderWord(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // 75 characters a word: "=?UTF-8?B?" and "?=" leave 63, that is 45 bytes of UTF-8 whole
    // characters (a character is never split between two words).
    QByteArray out;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken whole; a high surrogate at the very end of the text is taken
        // alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // Three-byte characters such as CJK fit 15 to a word; each word after the first starts a
        // folded line, made of CR LF and a space.
        if (chunk.size() + bytes.size() > 45) {
            out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
        i += n;
    }
    if (!chunk.isEmpty())
        out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
    return out;
}

QString htmlAlternative(const QString &text)
{
    // Escaping comes first so that the <br> tags added next are not escaped themselves.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("<br>\r\n"));
    return QStringLiteral("<html><head><meta charset=\"UTF-8\"></head><body>\r\n") + body +
           QStringLiteral("\r\n</body></html>\r\n");
}

QByteArray mailDate(const QDateTime &date)
{
    // offsetFromUtc is given in seconds; in minutes, 28800 becomes 480 and gives +0800, and -12600
    // becomes -210 and gives -0330.
    const int offset = date.offsetFromUtc() / 60;
    const int absolute = std::abs(offset);
    const QDate d = date.date();
    // dayOfWeek counts Monday as 1 and months count from 1, hence the minus one when indexing the
    // name tables.
    return QByteArray(kDays[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' + kMonths[d.month() - 1] +
           ' ' + QByteArray::number(d.year()) + ' ' + date.time().toString(QStringLiteral("HH:mm:ss")).toLatin1() +
           ' ' + (offset < 0 ? '-' : '+') +
           QStringLiteral("%1%2")
               .arg(absolute / 60, 2, 10, QLatin1Char('0'))
               .arg(absolute % 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
}

QByteArray buildMime(const MailMessage &message, const QDateTime &date, const QByteArray &uniqueId)
{
    const QString domain = message.fromAddress.section(QLatin1Char('@'), 1);
    QString subject = message.subject;
    // CR is removed and LF becomes a space, so the subject stays on one header line.
    subject.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray out;
    out += "From: " + addressHeader(message.fromName, message.fromAddress) + "\r\n";
    out += "To: " + addressHeader(message.toName, message.toAddress) + "\r\n";
    out += "Subject: " + encodeHeaderWord(subject) + "\r\n";
    out += "Date: " + mailDate(date) + "\r\n";
    out += "Message-ID: <" + uniqueId + '@' + domain.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    const QByteArray inner = boundaryOf(uniqueId, 'a');
    // Without attachments, the alternative part's own Content-Type follows the headers directly,
    // and its blank line ends the header block.
    if (message.attachments.isEmpty())
        return out + alternative(message.text, inner);
    const QByteArray outer = boundaryOf(uniqueId, 'm');
    out += "Content-Type: multipart/mixed; boundary=\"" + outer + "\"\r\n\r\n";
    out += "--" + outer + "\r\n" + alternative(message.text, inner);
    for (const MailAttachment &a : message.attachments)
        out += "--" + outer + "\r\n" + attachmentPart(a);
    out += "--" + outer + "--\r\n";
    return out;
}

QByteArray buildMime(const MailMessage &message, const MailStamp &stamp)
{
    return buildMime(message, stamp.now(), stamp.uniqueId());
}

} // namespace orl
