/*
 * Builds and performs the HTTP requests of an SMS gateway: one message per recipient, and a
 * balance query, all as key=value pairs whose values go through formEncode in kSmsCodec. Each
 * request starts from the four gateway parameters of gatewayParams. sendWalk sends recipients in
 * list order through an HttpTransport and stops at the first failure, while queryBalance makes a
 * single request. Text bound for the user from either passes through hideAccount, so the account
 * shows only as its last four characters.
 */
#include "smsgateway.h"

#include "smshandoff.h"

#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace orl {

namespace {

const QByteArray kFormType = QByteArrayLiteral("application/x-www-form-urlencoded");

QByteArray baseOf(const QString &base)
{
    // Trailing slashes are dropped so appending "/STANDARD/..." never gives a double slash:
    // "host/sms//" becomes "host/sms".
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b.toUtf8();
}

using Params = QList<QPair<const char *, QString>>;

Params gatewayParams(const SmsSettings &s)
{
    // The account goes out twice, as yhy and dc2a; the caller code is always the fixed kSmsCaller.
    return {
        {"rvg2c", s.dealerCode}, {"vw2a", QString::fromLatin1(kSmsCaller)}, {"yhy", s.account}, {"dc2a", s.account}};
}

// key=value pairs; with trailing, each pair is followed by "&" (the query strings end with it).
QByteArray encodedPairs(const Params &params, bool trailing)
{
    // Example: a=1 and b=2 give "a=1&b=2", or "a=1&b=2&" with trailing.
    QByteArray out;
    for (const auto &[key, value] : params) {
        if (!out.isEmpty() && !trailing)
            out += '&';
        out += key;
        out += '=';
        out += formEncode(value);
        if (trailing)
            out += '&';
    }
    return out;
}

QString failure(const SmsRecipient &r, const HttpResponse &response, const QString &account)
{
    // A recipient without a name is named by the mobile number alone.
    const QString who = r.name.isEmpty() ? r.mobile : QStringLiteral("%1 (%2)").arg(r.name, r.mobile);
    const QString host = QString::fromUtf8(response.host);
    QString why = response.error.isEmpty() ? QStringLiteral("回應狀態 %1").arg(response.status) : response.error;
    // A redirect reaches here as a non-2xx status the send did not follow; its target is added to
    // the message.
    if (!response.location.isEmpty())
        why += QStringLiteral(" (轉址到 %1, 沒有確認發送成功; 請檢查 sms/sendBase)")
                   .arg(QString::fromUtf8(response.location));
    // The whole text passes through hideAccount, as the host or the redirect target may carry the
    // account in a query string.
    return hideAccount(QStringLiteral("發送給 %1 時 %2 失敗: %3\n其後的名單沒有發送.").arg(who, host, why), account);
}

} // namespace

SmsSettings SmsSettings::read(const QSettings &settings)
{
    auto value = [&](const char *key) {
        // Values are trimmed, so a key holding only blanks counts as missing in missingSmsSetting.
        return settings.value(QLatin1String("sms/") + QLatin1String(key)).toString().trimmed();
    };
    return {value("sendBase"), value("accountBase"), value("account"), value("dealerCode")};
}

QString missingSmsSetting(const SmsSettings &s, bool forSending)
{
    // Checked in this order, so a missing base address is reported before the account and the
    // dealer code.
    const QList<QPair<const char *, QString>> needed{
        {forSending ? "sms/sendBase" : "sms/accountBase", forSending ? s.sendBase : s.accountBase},
        {"sms/account", s.account},
        {"sms/dealerCode", s.dealerCode}};
    for (const auto &[key, value] : needed)
        if (value.isEmpty())
            return QLatin1String(key);
    return QString();
}

QByteArray formEncode(const QString &value)
{
    QStringEncoder encoder(kSmsCodec);
    const QByteArray bytes = encoder(value);
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = uchar(ch);
        // Example: "a b/" gives "a+b%2F"; each byte of a multi-byte character becomes its own %XX.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool fitsCodePage(const QString &text)
{
    QStringEncoder encoder(kSmsCodec);
    const QByteArray bytes = encoder(text);
    Q_UNUSED(bytes);
    // The encoded bytes are discarded; only whether the encoder met a character it cannot encode
    // matters.
    return !encoder.hasError();
}

QString shownAccount(const QString &account)
{
    // Example: "12345678" shows as "****5678"; four characters or fewer show as "****" alone.
    return account.size() > 4 ? QStringLiteral("****") + account.right(4) : QStringLiteral("****");
}

QString hideAccount(const QString &text, const QString &account)
{
    // An empty account has nothing to hide, so the text comes back as is.
    if (account.isEmpty())
        return text;
    QString out = text;
    out.replace(account, shownAccount(account));
    return out;
}

QString answerText(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*"?([A-Za-z0-9._:-]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Example: "text/html; charset=UTF-8" picks UTF-8; no charset, or a name QStringDecoder does
    // not know, falls back to kSmsCodec.
    const auto m = charset.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder(body);
    }
    QStringDecoder decoder(kSmsCodec);
    return decoder(body);
}

QString smsDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy/M/d"));
}

QString smsTime(const QTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss"));
}

HttpRequest sendRequest(const SmsSettings &s, const SmsRecipient &r)
{
    Params params = gatewayParams(s);
    // bf joins the recipient's date and time text with one space.
    params << QPair<const char *, QString>{"movetel", r.mobile} << QPair<const char *, QString>{"name", r.name}
           << QPair<const char *, QString>{"bf", r.date + QLatin1Char(' ') + r.time}
           << QPair<const char *, QString>{"sb", r.text};
    // The body is the pairs without a trailing "&", each value encoded by formEncode.
    return {
        "POST", baseOf(s.sendBase) + "/STANDARD/SMS.ASP", {{"Content-Type", kFormType}}, encodedPairs(params, false)};
}

HttpRequest balanceRequest(const SmsSettings &s, const SmsCompany &c)
{
    Params params = gatewayParams(s);
    params << QPair<const char *, QString>{"at", c.title} << QPair<const char *, QString>{"w1", c.invoiceNo}
           << QPair<const char *, QString>{"tel", c.tel} << QPair<const char *, QString>{"fax", c.fax}
           << QPair<const char *, QString>{"add", c.address};
    // The balance query carries its pairs in the address, each followed by "&", and sends no body.
    return {"GET",
            baseOf(s.accountBase) + "/STANDARD/SMS5H.ASP?" + encodedPairs(params, true),
            {{"Content-Type", kFormType}},
            {}};
}

QByteArray pageAddress(const SmsSettings &s, const char *path)
{
    // The same trailing-"&" query as balanceRequest, with only the four gateway parameters.
    return baseOf(s.accountBase) + path + '?' + encodedPairs(gatewayParams(s), true);
}

bool isToSend(const SmsRecipient &r)
{
    // A mobile number of blanks alone counts as none, while the text is checked untrimmed.
    return !r.sent && !r.mobile.trimmed().isEmpty() && !r.text.isEmpty();
}

QString sendRefusal(const QList<SmsRecipient> &recipients)
{
    for (const SmsRecipient &r : recipients) {
        if (!isToSend(r))
            continue;
        const QString who = r.name.isEmpty() ? r.mobile : QStringLiteral("%1 (%2)").arg(r.name, r.mobile);
        // The gateway takes the number as it is sent: spaces would reach it as "+".
        if (std::any_of(r.mobile.cbegin(), r.mobile.cend(), [](QChar c) { return c.isSpace(); }))
            return QStringLiteral("%1 的手機號碼「%2」有空白, 請改正後再發送.").arg(who, r.mobile);
        // size() counts UTF-16 units, so a character beyond the basic plane counts two towards
        // kSmsTextLength.
        if (r.text.size() > kSmsTextLength)
            return QStringLiteral("%1 的簡訊內容超過 %2 字").arg(who).arg(kSmsTextLength);
        // By whole characters: one beyond the basic plane is two UTF-16 units, and half of one
        // shows as "�".
        for (const char32_t c : r.text.toUcs4())
            if (const QString one = QString::fromUcs4(&c, 1); !fitsCodePage(one))
                return QStringLiteral("%1 的簡訊內容有無法發送的字「%2」, 對方會收到「?」. 請改寫後再發送.")
                    .arg(who, one);
    }
    return QString();
}

SendOutcome sendWalk(HttpTransport &transport, const SmsSettings &settings, const QList<SmsRecipient> &recipients,
                     const std::function<void(int, const QString &)> &sentOne, const std::atomic_bool *cancel)
{
    SendOutcome out;
    for (int i = 0; i < recipients.size(); ++i) {
        const SmsRecipient &r = recipients[i];
        // Skipped recipients keep their place: i, failedAt and the index passed to sentOne are
        // positions in the whole list.
        if (!isToSend(r))
            continue;
        // Checked after the skip, so cancelling stops the walk only before its next request;
        // out.sent counts the requests that went before.
        if (cancel && cancel->load())
            break;
        const HttpResponse response = transport.perform(sendRequest(settings, r));
        // A transport error text and any status outside 200-299 both stop the walk at this
        // recipient.
        if (!response.error.isEmpty() || response.status < 200 || response.status >= 300) {
            out.failedAt = i;
            out.error = failure(r, response, settings.account);
            return out;
        }
        ++out.sent;
        if (sentOne)
            sentOne(i, hideAccount(answerText(response.body, response.contentType), settings.account));
    }
    return out;
}

BalanceOutcome queryBalance(HttpTransport &transport, const SmsSettings &settings, const SmsCompany &company)
{
    const HttpResponse response = transport.perform(balanceRequest(settings, company));
    if (!response.error.isEmpty() || response.status < 200 || response.status >= 300) {
        const QString why =
            response.error.isEmpty() ? QStringLiteral("回應狀態 %1").arg(response.status) : response.error;
        // On failure answer is empty and error names the host; on success error is empty.
        return {QString(),
                hideAccount(QStringLiteral("%1: %2").arg(QString::fromUtf8(response.host), why), settings.account)};
    }
    return {hideAccount(answerText(response.body, response.contentType), settings.account), QString()};
}

} // namespace orl
