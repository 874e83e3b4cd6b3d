#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace orl {

struct MailAttachment {
    QString fileName;
    QByteArray contentType; // "application/pdf"
    QByteArray data;
    QString member = {}; // the one member it belongs to (a receipt); empty: for anyone listed
};

struct MailMessage {
    QString fromName;
    QString fromAddress;
    QString toName;
    QString toAddress;
    QString subject;
    QString text; // plain text; the HTML alternative is made from it
    QList<MailAttachment> attachments;
};

// Where a message takes its date and its Message-ID from; tests fix both.
struct MailStamp {
    std::function<QDateTime()> now;
    std::function<QByteArray()> uniqueId; // the part before "@"
    static MailStamp system();
};

// True for an address a server can route: local part and a dotted domain, ASCII, no spaces.
bool isMailAddress(const QString &address);

// "=?UTF-8?B?...?=" words of at most 75 characters for a header value that is not plain ASCII;
// plain ASCII stays as it is.
QByteArray encodeHeaderWord(const QString &text);

// The text as a small HTML document: escaped, line breaks kept.
QString htmlAlternative(const QString &text);

// The whole message as sent: headers, a text/plain and a text/html alternative (UTF-8, base64)
// and, when there are attachments, a multipart/mixed with each attachment in base64. Lines end
// in CR LF.
QByteArray buildMime(const MailMessage &message, const QDateTime &date, const QByteArray &uniqueId);
QByteArray buildMime(const MailMessage &message, const MailStamp &stamp);

// The date as a mail header writes it: "Sun, 13 Dec 2026 20:47:52 +0800".
QByteArray mailDate(const QDateTime &date);

} // namespace orl
