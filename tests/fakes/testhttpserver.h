#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 for the update tests: answers GET requests from a table of
// paths, one request per connection. Unknown paths get 404.
class TestHttpServer : public QObject
{
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray location;    // a Location header (for redirects)
        bool sendLength = true; // without Content-Length the body ends when the connection does
        qint64 holdAfter = -1;  // >= 0: send the headers and this many body bytes, then hold the line
        bool silent = false;    // take the request and never answer
    };

    explicit TestHttpServer(QObject *parent = nullptr);

    // Listens on a free loopback port.
    bool listen();
    QUrl url(const QString &path) const;
    void set(const QString &path, const Response &response);

    // The paths requested, in order.
    QStringList requests;

    // A loopback port nobody listens on: connecting to it is refused.
    static quint16 closedPort();

private:
    void accept();
    void answer(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
};
