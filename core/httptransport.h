#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <memory>

namespace orl {

struct HttpRequest {
    QByteArray method; // "GET" or "POST"
    QByteArray url;    // fully encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpResponse {
    QString error;  // the request did not complete (refused, unreachable, timed out); empty otherwise
    int status = 0; // the final status after redirects
    QByteArray contentType;
    QByteArray body;
    QByteArray host;          // the host that answered (or failed)
    QByteArray location = {}; // where a redirect that was not followed pointed
};

// libcurl's global set-up, once a run, before the first handle.
void initCurl();

// True for "localhost" and the loopback addresses, where nothing travels over a network.
bool isLoopbackHost(const QString &host);

// Why an address may not be asked: https with its certificate checked, or plain http only to this
// machine, where nothing travels over a network. Empty when it may be asked.
QString addressRefusal(const QByteArray &url);

// Makes one request at a time. Replaceable, so that the sending can be tested without a network.
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse perform(const HttpRequest &request) = 0;
};

// libcurl with a new handle for every request: certificate and host checked, at most five
// redirects, each checked by addressRefusal before it is followed, 10 s to connect, 30 s a request.
// A GET follows any redirect; a POST follows only 307 and 308, repeated with its body: a POST
// turned into a GET would lose what it sends, so any other redirect is its final answer.
// cancel, when set, ends a request under way.
class CurlTransport : public HttpTransport
{
public:
    explicit CurlTransport(const std::atomic_bool *cancel = nullptr);
    HttpResponse perform(const HttpRequest &request) override;

    static constexpr int kMaxRedirects = 5;

private:
    const std::atomic_bool *m_cancel;
};

} // namespace orl
