#include "listings/GuideStore.h"
#include "listings/GuideUpdater.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Fixtures = QStringLiteral(ORVINTA_FIXTURES "/xmltv/");

QByteArray fixture(const QString &name)
{
    QFile file(Fixtures + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A guide server on 127.0.0.1: one gzip guide with an ETag, a redirect to it, a missing and a
// truncated one. Keeps each request's target and conditional header.
class GuideServer : public QObject
{
public:
    GuideServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    const QByteArray &request = m_buffers[socket];
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QByteArray target = request.split(' ').value(1);
                    const bool conditional = request.toLower().contains("if-none-match: \"v1\"");
                    requests << QString::fromLatin1(target) + (conditional ? QStringLiteral(" (conditional)") : QString());
                    m_buffers.remove(socket);
                    socket->write(answer(target, conditional));
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path)); }
    QStringList requests;

private:
    static QByteArray answer(const QByteArray &target, bool conditional)
    {
        if (target == "/moved")
            return "HTTP/1.1 301 Moved\r\nLocation: /guide.xml.gz\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (target == "/guide.xml.gz" && conditional)
            return "HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n";
        QByteArray body;
        if (target == "/guide.xml.gz")
            body = fixture(QStringLiteral("utc.xml.gz"));
        else if (target == "/truncated.xml.gz")
            body = fixture(QStringLiteral("truncated.xml.gz"));
        else
            return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // Named as if it were plain XML: the first bytes tell.
        return "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nETag: \"v1\"\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
} // namespace

class TestGuideUpdater : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    GuideServer m_server;
    qint64 m_now = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC).toSecsSinceEpoch();

    QString storePath() const { return m_dir.filePath(QStringLiteral("guide.sqlite")); }
    // One run of the updater; its outcome text.
    QString run(const QStringList &sources, bool staleOnly = false)
    {
        GuideUpdater updater(GuideUpdater::Settings{storePath(), m_dir.filePath(QStringLiteral("cache")), [this] { return m_now; }});
        QSignalSpy finished(&updater, &GuideUpdater::finished);
        QSignalSpy indexed(&updater, &GuideUpdater::searchIndexReady);
        if (staleOnly)
            updater.updateStale(sources, 12 * 3600);
        else
            updater.update(sources);
        if (!updater.isRunning())
            return {};
        if (!finished.wait(30000))
            return QStringLiteral("(no outcome)");
        if (finished.first().at(1).toBool() && indexed.isEmpty())
            indexed.wait(30000);
        return finished.first().first().toString();
    }
    qint64 programmes() const
    {
        GuideStore store(storePath());
        store.open();
        return store.programmeCount();
    }

private slots:
    void init()
    {
        QFile::remove(storePath());
        m_server.requests.clear();
    }

    void downloadsFollowingRedirectsThenAsksConditionally()
    {
        QCOMPARE(run({m_server.url("/moved")}), QStringLiteral("节目单已更新：2 个频道，5 个节目"));
        QCOMPARE(m_server.requests, (QStringList{"/moved", "/guide.xml.gz"}));
        QCOMPARE(programmes(), qint64(5));
        {
            GuideStore store(storePath());
            QVERIFY(store.open());
            QVERIFY(store.searchReady());
            QCOMPARE(store.search(QStringLiteral("足球"), 0, 10).size(), 1);
        }

        // Unchanged: one small request, nothing imported.
        m_server.requests.clear();
        QCOMPARE(run({m_server.url("/moved")}), QStringLiteral("节目单没有变化。"));
        QCOMPARE(m_server.requests, (QStringList{"/moved (conditional)", "/guide.xml.gz (conditional)"}));
        QCOMPARE(programmes(), qint64(5));

        // Checked just now: not stale; half a day later it is.
        m_server.requests.clear();
        QCOMPARE(run({m_server.url("/moved")}, true), QString());
        QVERIFY(m_server.requests.isEmpty());
        m_now += 13 * 3600;
        QCOMPARE(run({m_server.url("/moved")}, true), QStringLiteral("节目单没有变化。"));
        m_now -= 13 * 3600;
    }

    // A failed source says why and leaves the guide as it was; the others still come in.
    void failuresKeepTheGuide_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "/missing.xml" << "服务器回答 404";
        QTest::newRow("truncated") << "/truncated.xml.gz" << "截断";
    }
    void failuresKeepTheGuide()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QCOMPARE(run({Fixtures + QStringLiteral("offsets.xml")}), QStringLiteral("节目单已更新：2 个频道，3 个节目"));
        const QString outcome = run({m_server.url(path.toLatin1().constData()), Fixtures + QStringLiteral("utc.xml")});
        QVERIFY2(outcome.startsWith(QStringLiteral("节目单已更新：2 个频道，5 个节目；节目单更新失败：")), qPrintable(outcome));
        QVERIFY2(outcome.contains(reason), qPrintable(outcome));
        QCOMPARE(programmes(), qint64(3 + 5));
    }
};

QTEST_GUILESS_MAIN(TestGuideUpdater)
#include "tst_guide_updater.moc"
