/*
 * Sends HTTP requests through libcurl with a new easy handle for each attempt, and refuses any
 * address that addressRefusal rejects. perform loops over hops: each hop checks the current URL,
 * runs one transfer with libcurl's own redirect following off, gathers the body through collect,
 * and lets the shared cancel flag stop the transfer through progress. Redirects are followed by
 * hand, so every target passes the same check. A POST ends at any redirect other than 307 or 308
 * and hands back its location instead.
 */
#include "httptransport.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace orl {

namespace {

size_t collect(char *data, size_t size, size_t count, void *target)
{
    // Returning the full size tells libcurl that every byte was taken; a smaller count would make
    // it abort the transfer.
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

int progress(void *cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *flag = static_cast<const std::atomic_bool *>(cancel);
    // A nonzero return makes libcurl abort the transfer; without a flag, a request is never
    // cancelled this way.
    return flag && flag->load() ? 1 : 0;
}

} // namespace

void initCurl()
{
    // The function-local static runs curl_global_init only on the first call, however many
    // transports are made.
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(done);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Matches any four dotted parts that start with 127, the IPv4 loopback range.
    static const QRegularExpression ipv4(QStringLiteral(R"(^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$)"));
    return host == QLatin1String("::1") || ipv4.match(host).hasMatch();
}

QString addressRefusal(const QByteArray &url)
{
    const QUrl u = QUrl::fromEncoded(url);
    if (!u.isValid() || u.host().isEmpty())
        return QStringLiteral("網址不正確");
    if (u.scheme() == QLatin1String("https"))
        return QString();
    if (u.scheme() == QLatin1String("http") && isLoopbackHost(u.host()))
        return QString();
    return QStringLiteral("%1 不是 https 網址, 拒絕連線").arg(u.host());
}

CurlTransport::CurlTransport(const std::atomic_bool *cancel)
    : m_cancel(cancel)
{
    initCurl();
}

HttpResponse CurlTransport::perform(const HttpRequest &request)
{
    HttpResponse out;
    const QByteArray &method = request.method;
    const QByteArray &body = request.body;
    QByteArray url = request.url;
    for (int hop = 0;; ++hop) {
        out.host = QUrl::fromEncoded(url).host().toUtf8();
        // This is checked at the top of each hop, so a redirect target is refused just like the
        // first address.
        if (const QString why = addressRefusal(url); !why.isEmpty()) {
            out.error = why;
            return out;
        }
        CURL *curl = curl_easy_init();
        if (!curl) {
            out.error = QStringLiteral("無法建立連線");
            return out;
        }
        char errors[CURL_ERROR_SIZE] = {};
        curl_slist *headers = nullptr;
        for (const auto &[name, value] : request.headers)
            headers = curl_slist_append(headers, (name + ": " + value).constData());
        QByteArray received;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        // Automatic following stays off: a redirect comes back through CURLINFO_REDIRECT_URL and
        // is checked before the next hop.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Keeps libcurl from raising signals for its timeouts.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        // Progress reporting must be on, or the transfer-info callback that reads the cancel flag
        // is never called.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(m_cancel));
        if (method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        char *type = nullptr;
        char *next = nullptr;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
        out.status = int(status);
        // The content type and redirect strings belong to the handle, so they are copied before
        // curl_easy_cleanup releases it.
        out.contentType = type ? QByteArray(type) : QByteArray();
        out.body = received;
        const QByteArray redirect = next ? QByteArray(next) : QByteArray();
        if (code != CURLE_OK)
            out.error = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code));
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        // A failed transfer, a status outside 3xx, or a 3xx without a target is the final answer.
        if (!out.error.isEmpty() || status < 300 || status >= 400 || redirect.isEmpty())
            return out;
        if (method == "POST" && status != 307 && status != 308) {
            out.location = redirect;
            return out;
        }
        // Hop 0 is the first address, so this error comes only when the fifth followed redirect
        // answers with yet another redirect.
        if (hop == kMaxRedirects) {
            out.error = QStringLiteral("轉址超過 %1 次").arg(kMaxRedirects);
            return out;
        }
        url = redirect;
    }
}

} // namespace orl
