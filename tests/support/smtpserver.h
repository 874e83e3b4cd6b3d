#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QTcpServer>
#include <QThread>

namespace orl::test {

// One message as the server took it.
struct SmtpMessage {
    QByteArray from;
    QList<QByteArray> to;
    QByteArray data; // dots unstuffed, without the final "."
    qint64 atMs = 0; // when MAIL FROM came, milliseconds since the epoch
};

class SmtpListener;

// A mail server on 127.0.0.1 for tests, in a thread of its own. It takes any login and message,
// refuses the recipients it is told to, and with startTls offers STARTTLS with a self-signed
// certificate (which a checking client must refuse).
class SmtpServer
{
public:
    explicit SmtpServer(bool startTls = false);
    ~SmtpServer();

    quint16 port() const { return m_port; }
    void refuse(const QByteArray &address); // "550 5.1.1 <address>: no such user"
    // Cuts the connection, without a reply, when the n-th MAIL FROM (from 1) arrives.
    void dropAtMessage(int n);
    QList<SmtpMessage> messages() const;
    // Every command line the clients sent, in order (the login among them).
    QList<QByteArray> commands() const;

private:
    QThread m_thread;
    SmtpListener *m_listener;
    quint16 m_port = 0;
};

class SmtpListener : public QTcpServer
{
    Q_OBJECT
public:
    explicit SmtpListener(bool startTls);

    mutable QMutex mutex;
    QSet<QByteArray> refused;
    int dropAt = 0;
    int mailCount = 0;
    QList<SmtpMessage> messages;
    QList<QByteArray> commands;

protected:
    void incomingConnection(qintptr handle) override;

private:
    bool m_startTls;
};

} // namespace orl::test
