/*
 * Accepts loopback connections and buffers each socket's bytes until the blank line that ends the
 * request headers. It then takes the path from the request line and answers from m_routes. Every
 * path goes into requests before the answer, unknown ones included, and those get a 404 with the
 * body "not found". Sockets are parented to the server and deleted once the peer disconnects.
 */
#include "fakes/testhttpserver.h"

#include <QTcpSocket>

#include <memory>

TestHttpServer::TestHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

bool TestHttpServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void TestHttpServer::set(const QString &path, const Response &response)
{
    m_routes.insert(path, response);
}

quint16 TestHttpServer::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe at once leaves that port with no
    // listener.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            if (!received->contains("\r\n\r\n"))
                return;
            // Only the first request on a connection is handled; any later data on it is ignored.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
            // From "GET /a HTTP/1.1" the second space-separated field, "/a", is the path; a line
            // with no space gives an empty path.
            const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
            requests << path;
            Response notFound;
            notFound.status = 404;
            notFound.body = "not found";
            answer(socket, m_routes.value(path, notFound));
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::answer(QTcpSocket *socket, const Response &response)
{
    if (response.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Whatever\r\n";
    if (response.sendLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // With holdAfter 3 and body "abcdef", only "abc" is sent and the connection stays open.
    if (response.holdAfter >= 0) {
        socket->write(response.body.left(response.holdAfter));
        return;
    }
    socket->write(response.body);
    // The disconnect, together with Connection: close, marks the end of the body when no
    // Content-Length was sent.
    socket->disconnectFromHost();
}
