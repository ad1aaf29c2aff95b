#pragma once
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A fixed page served on 127.0.0.1; the requests are kept for inspection. It answers from the
// event loop of the thread that made it, so a test must keep that loop running while it waits.
class PageServer : public QObject
{
public:
    PageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    if (!m_buffers[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray head = m_buffers.take(socket);
                    requests << QString::fromLatin1(head.left(head.indexOf("\r\n")));
                    const QByteArray path = requests.last().section(u' ', 1, 1).section(u'?', 0, 0).toLatin1();
                    if (m_responders.contains(path)) {
                        socket->write(m_responders.value(path)(head));
                        socket->disconnectFromHost();
                        return;
                    }
                    if (m_hanging.contains(path))
                        return; // answered never: a load that stays in progress
                    if (m_responses.contains(path)) {
                        socket->write(m_responses.value(path));
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                                           "<title>今日节目 Guide</title></head><body><p>19:00 新闻</p>"
                                                           "</body></html>").toUtf8();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                // A request left unfinished (a TLS handshake, say) must not be read as the start of
                // the next one, when a new socket happens to get the same address.
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

    // Another answer for one path (without the query): the whole response, head and body.
    void setResponse(const QByteArray &path, const QByteArray &response) { m_responses.insert(path, response); }
    // A complete response of status 200.
    static QByteArray ok(const QByteArray &type, const QByteArray &body, const QByteArray &headers = {})
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n" + headers
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    // An HTML page of the given body with a 200 status.
    void setPage(const QByteArray &path, const QByteArray &html, const QByteArray &headers = {})
    {
        setResponse(path, ok("text/html; charset=utf-8", html, headers));
    }
    // An answer made for each request of this path from the request's head (its headers).
    void setResponder(const QByteArray &path, const std::function<QByteArray(const QByteArray &head)> &respond)
    {
        m_responders.insert(path, respond);
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(path)); }
    // Requests for this path get no answer, so their load stays in progress.
    void hang(const QByteArray &path) { m_hanging.insert(path); }

    // The request targets as sent ("/guide.html?day=05"), in the order they came.
    QStringList paths() const
    {
        QStringList targets;
        for (const QString &line : requests)
            targets << line.section(u' ', 1, 1);
        return targets;
    }

    QStringList requests; // request lines, "GET /guide.html HTTP/1.1"

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, QByteArray> m_responses;
    QSet<QByteArray> m_hanging;
    QHash<QByteArray, std::function<QByteArray(const QByteArray &)>> m_responders;
};
