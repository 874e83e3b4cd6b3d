/*
 * Runs a small HTTP/1.1 server on the loopback interface, optionally over TLS, so tests can send
 * real requests and see exactly what arrived. FakeGateway owns a thread. Its constructor moves a
 * GatewayServer onto that thread and blocks until listen has bound a port. Each accepted socket
 * buffers bytes until the header block and the declared body are complete. It then records the
 * request, writes the reply that the test's script returns, and closes the connection. The script
 * and the list of received requests sit on GatewayServer and are shared between the test thread
 * and the server thread under its mutex.
 */
#include "fakegateway.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace orl::test {

GatewayServer::GatewayServer(bool tls)
    : m_tls(tls)
{
}

quint16 GatewayServer::listen()
{
    if (m_tls) {
        auto *ssl = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(QStringLiteral(SMS_TEST_DIR "/selfsigned.crt"));
        QFile key(QStringLiteral(SMS_TEST_DIR "/selfsigned.key"));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        config.setLocalCertificate(QSslCertificate(cert.readAll()));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        ssl->setSslConfiguration(config);
        // A handshake the client breaks off is what the test expects; nothing to record.
        m_server = ssl;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    // Port 0 lets the system choose a free port, which serverPort then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    return m_server->serverPort();
}

void GatewayServer::serve(QTcpSocket *socket)
{
    // There is one buffer per connection, held by the lambda so that partial reads add up across
    // readyRead calls.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        // The header block ends at the first blank line; until that has arrived, the bytes wait in
        // the buffer for the next read.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Received r;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length reads as 0, so a GET is complete once its headers are. For a
        // POST whose headers end at 100 with length 30, the buffer must hold 134 bytes.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buffer->size() < end + 4 + length)
            return;
        r.body = buffer->mid(end + 4, length);
        Reply reply;
        {
            QMutexLocker lock(&mutex);
            received << r;
            // Without a script, the default Reply goes out: status 200 with an empty body.
            if (script)
                reply = script(r);
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        socket->write(out);
        // Closing after one reply means each connection carries a single request, so the buffer
        // never holds a second one.
        socket->disconnectFromHost();
    });
}

FakeGateway::FakeGateway(bool tls)
    : m_server(new GatewayServer(tls))
{
    m_server->moveToThread(&m_thread);
    // Deleting on finished makes the server die on its own thread once the destructor quits the
    // loop.
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    m_thread.start();
    // Blocking here makes m_port valid before the constructor returns, and runs listen on the
    // thread that will own the sockets.
    QMetaObject::invokeMethod(
        m_server, [this] { m_port = m_server->listen(); }, Qt::BlockingQueuedConnection);
}

FakeGateway::~FakeGateway()
{
    m_thread.quit();
    m_thread.wait();
}

QByteArray FakeGateway::base() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

void FakeGateway::answer(std::function<Reply(const Received &)> script)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->script = std::move(script);
}

QList<Received> FakeGateway::received() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->received;
}

} // namespace orl::test
