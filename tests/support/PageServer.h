#pragma once
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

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
                    requests << QString::fromLatin1(m_buffers[socket].left(m_buffers[socket].indexOf("\r\n")));
                    m_buffers.remove(socket);
                    const QByteArray path = requests.last().section(u' ', 1, 1).section(u'?', 0, 0).toLatin1();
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
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

    // Another answer for one path (without the query): the whole response, head and body.
    void setResponse(const QByteArray &path, const QByteArray &response) { m_responses.insert(path, response); }
    // An HTML page of the given body with a 200 status.
    void setPage(const QByteArray &path, const QByteArray &html, const QByteArray &headers = {})
    {
        setResponse(path, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n" + headers
                              + "Content-Length: " + QByteArray::number(html.size()) + "\r\n\r\n" + html);
    }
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
};
