/*
 * Runs a scripted SMTP server for tests. SmtpServer owns a thread that SmtpListener is moved to.
 * Each accepted connection gets its own QSslSocket and Session, and a readyRead handler parses
 * complete CRLF lines and answers each command in turn. Accepted messages, command lines, refused
 * addresses and the drop counter live in the listener and are guarded by its mutex. The server
 * thread writes them and the test thread reads or sets them through SmtpServer.
 */
#include "smtpserver.h"

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <memory>

namespace orl::test {

namespace {

// State for one connection. buffer holds bytes not yet ending in CRLF, inData is set between DATA
// and the lone ".", authPending is set after an AUTH without credentials, and current is the
// message being built.
struct Session {
    QByteArray buffer;
    bool inData = false;
    bool authPending = false;
    SmtpMessage current;
};

} // namespace

SmtpListener::SmtpListener(bool startTls)
    : m_startTls(startTls)
{
}

void SmtpListener::incomingConnection(qintptr handle)
{
    // Parented to the listener, so the socket lives in the listener's thread and the handler below
    // runs there.
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(handle);
    // The certificate and key are loaded for every connection in TLS mode but are used only once
    // the client sends STARTTLS.
    if (m_startTls) {
        QFile cert(QStringLiteral(SMTP_CERT_DIR "/selfsigned.crt"));
        QFile key(QStringLiteral(SMTP_CERT_DIR "/selfsigned.key"));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        socket->setLocalCertificate(QSslCertificate(cert.readAll()));
        socket->setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    }
    // The lambda's capture keeps the session alive for as long as the connection's handler exists.
    auto state = std::make_shared<Session>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
        state->buffer += socket->readAll();
        qsizetype end;
        // Only complete lines are handled, and a partial line waits in buffer for the next read.
        // For example, "EHLO a\r\nMAI" answers EHLO and keeps "MAI".
        while ((end = state->buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = state->buffer.left(end);
            state->buffer.remove(0, end + 2);
            if (state->inData) {
                // A lone "." ends the data. The message is appended under the mutex because
                // messages() reads it from the test thread.
                if (line == ".") {
                    state->inData = false;
                    QMutexLocker lock(&mutex);
                    messages << state->current;
                    socket->write("250 2.0.0 OK queued\r\n");
                } else {
                    // Dot unstuffing: a line sent as "..x" is stored as ".x".
                    state->current.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                }
                continue;
            }
            {
                QMutexLocker lock(&mutex);
                // Every non-data line is recorded, including the credentials line that follows a
                // bare AUTH.
                commands << line;
            }
            const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
            // After a bare AUTH, the next line is taken as the credentials and accepted whatever
            // it holds.
            if (state->authPending) {
                state->authPending = false;
                socket->write("235 2.7.0 Authentication successful\r\n");
            } else if (verb == "EHLO" || verb == "HELO") {
                QByteArray out = "250-localhost\r\n250-AUTH PLAIN\r\n";
                // STARTTLS is offered only while the connection is still plain, so a client that
                // asks for EHLO again after the upgrade no longer sees it.
                if (m_startTls && !socket->isEncrypted())
                    out += "250-STARTTLS\r\n";
                socket->write(out + "250 8BITMIME\r\n");
            } else if (verb == "STARTTLS") {
                socket->write("220 2.0.0 Ready to start TLS\r\n");
                socket->startServerEncryption();
            } else if (verb == "AUTH") {
                // "AUTH PLAIN <credentials>" has three words and succeeds at once. "AUTH PLAIN"
                // gets an empty 334 challenge.
                if (line.split(' ').size() > 2) {
                    socket->write("235 2.7.0 Authentication successful\r\n");
                } else {
                    state->authPending = true;
                    socket->write("334 \r\n");
                }
            } else if (verb == "MAIL") {
                bool drop;
                {
                    QMutexLocker lock(&mutex);
                    // mailCount counts MAIL commands across all connections. Because it is
                    // incremented before the comparison, the first MAIL sees 1, and a dropAt of 0
                    // never matches.
                    drop = ++mailCount == dropAt;
                }
                if (drop) {
                    // The connection is cut with no reply, and return abandons any further lines
                    // already in the buffer.
                    socket->abort();
                    return;
                }
                state->current = SmtpMessage{};
                // The sender keeps everything after the colon, angle brackets included.
                state->current.from = line.mid(line.indexOf(':') + 1).trimmed();
                state->current.atMs = QDateTime::currentMSecsSinceEpoch();
                socket->write("250 2.1.0 OK\r\n");
            } else if (verb == "RCPT") {
                const QByteArray to = line.mid(line.indexOf(':') + 1).trimmed();
                // Removes the first and last characters, so "<a@b>" becomes "a@b". refuse() is
                // therefore given the address without brackets.
                const QByteArray bare = to.mid(1, to.size() - 2);
                bool refuse;
                {
                    QMutexLocker lock(&mutex);
                    refuse = refused.contains(bare);
                }
                if (refuse) {
                    socket->write("550 5.1.1 <" + bare + ">: no such user\r\n");
                } else {
                    state->current.to << to;
                    socket->write("250 2.1.5 OK\r\n");
                }
            } else if (verb == "DATA") {
                state->inData = true;
                socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
            } else if (verb == "QUIT") {
                socket->write("221 2.0.0 Bye\r\n");
                socket->disconnectFromHost();
            } else {
                // Any other command, such as RSET or NOOP, is simply acknowledged.
                socket->write("250 2.0.0 OK\r\n");
            }
        }
    });
    // The greeting goes out before the client sends anything.
    socket->write("220 localhost ESMTP test\r\n");
}

SmtpServer::SmtpServer(bool startTls)
    : m_listener(new SmtpListener(startTls))
{
    // The listener is moved before the thread starts, so its slots and incomingConnection run in
    // m_thread.
    m_listener->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.start();
    // The blocking call returns only after listen has run in the server thread. Port 0 lets the
    // system choose a free port, so port() is valid once the constructor returns.
    QMetaObject::invokeMethod(
        m_listener,
        [this] {
            m_listener->listen(QHostAddress::LocalHost, 0);
            m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

SmtpServer::~SmtpServer()
{
    // Stopping the thread fires finished, which deletes the listener. wait() makes sure that has
    // happened before m_thread is destroyed.
    m_thread.quit();
    m_thread.wait();
}

void SmtpServer::refuse(const QByteArray &address)
{
    // Settings made here take effect for commands that arrive later, because the handler reads
    // them under the same mutex.
    QMutexLocker lock(&m_listener->mutex);
    m_listener->refused.insert(address);
}

void SmtpServer::dropAtMessage(int n)
{
    QMutexLocker lock(&m_listener->mutex);
    m_listener->dropAt = n;
}

QList<SmtpMessage> SmtpServer::messages() const
{
    QMutexLocker lock(&m_listener->mutex);
    return m_listener->messages;
}

QList<QByteArray> SmtpServer::commands() const
{
    QMutexLocker lock(&m_listener->mutex);
    return m_listener->commands;
}

} // namespace orl::test
