#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace orl::test {

// One request as the gateway received it.
struct Received {
    QByteArray method;
    QByteArray target;                     // path and query string as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// What the gateway answers.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html; charset=big5";
    QByteArray location = {}; // for redirects
};

class GatewayServer;

// An SMS gateway on 127.0.0.1 for tests, in a thread of its own: it records every request and
// answers as the test says. With tls it speaks https with a self-signed certificate.
class FakeGateway
{
public:
    explicit FakeGateway(bool tls = false);
    ~FakeGateway();

    quint16 port() const { return m_port; }
    QByteArray base() const; // "http://127.0.0.1:port"
    void answer(std::function<Reply(const Received &)> script);
    QList<Received> received() const;

private:
    QThread m_thread;
    GatewayServer *m_server;
    quint16 m_port = 0;
};

class GatewayServer : public QObject
{
    Q_OBJECT
public:
    explicit GatewayServer(bool tls);
    quint16 listen();

    mutable QMutex mutex;
    std::function<Reply(const Received &)> script;
    QList<Received> received;

private:
    void serve(QTcpSocket *socket);
    bool m_tls;
    QTcpServer *m_server = nullptr;
};

} // namespace orl::test
