#include "listings/updating/ListingsImport.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsSources.h"
#include "listings/updating/ListingsUpdater.h"

#include <QDir>

#include <QFile>
#include <QSignalSpy>
#include "support/PageServer.h"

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

// Guide responses: one gzip guide with an ETag (named as if it were plain XML: the first bytes
// tell), unchanged for a request that names that ETag.
QByteArray guideResponse(const QByteArray &fixtureName, const QByteArray &head)
{
    if (head.toLower().contains("if-none-match: \"v1\""))
        return "HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n";
    return PageServer::ok("application/xml", fixture(QString::fromLatin1(fixtureName)), "ETag: \"v1\"\r\n");
}

} // namespace

class TestGuideUpdater : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PageServer m_server;
    QList<bool> m_conditional; // of each request for the guide, whether it named the ETag
    qint64 m_now = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC).toSecsSinceEpoch();

    QString storePath() const { return m_dir.filePath(QStringLiteral("guide.sqlite")); }
    // One run of the updater; its outcome text.
    QString run(const QStringList &sources, bool staleOnly = false, const QString &programDir = {})
    {
        ListingsUpdater updater(
            ListingsUpdater::Settings{storePath(), m_dir.filePath(QStringLiteral("cache")), [this] { return m_now; }, programDir});
        QSignalSpy finished(&updater, &ListingsUpdater::finished);
        QSignalSpy indexed(&updater, &ListingsUpdater::searchIndexReady);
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
        ListingsStore store(storePath());
        store.open();
        return store.programmeCount();
    }

private slots:
    void initTestCase()
    {
        m_server.setResponse("/moved", "HTTP/1.1 301 Moved\r\nLocation: /guide.xml.gz\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_server.setResponse("/missing.xml", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_server.setResponder("/guide.xml.gz", [this](const QByteArray &head) {
            m_conditional << head.toLower().contains("if-none-match: \"v1\"");
            return guideResponse("utc.xml.gz", head);
        });
        m_server.setResponder("/truncated.xml.gz", [](const QByteArray &head) { return guideResponse("truncated.xml.gz", head); });
        const QByteArray nul(3 << 20, '\0');
        m_server.setResponse("/huge-said", PageServer::ok("application/xml", nul));
        m_server.setResponse("/huge-unsaid", "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nConnection: close\r\n\r\n" + nul);
    }

    void init()
    {
        QFile::remove(storePath());
        m_server.requests.clear();
        m_conditional.clear();
    }

    void downloadsFollowingRedirectsThenAsksConditionally()
    {
        QCOMPARE(run({m_server.url("/moved")}), QStringLiteral("节目单已更新：2 个频道，5 个节目"));
        QCOMPARE(m_server.paths(), (QStringList{"/moved", "/guide.xml.gz"}));
        QCOMPARE(m_conditional, QList<bool>{false});
        QCOMPARE(programmes(), qint64(5));
        {
            ListingsStore store(storePath());
            QVERIFY(store.open());
            QVERIFY(store.searchReady());
            QCOMPARE(store.search(QStringLiteral("足球"), 0, 10).size(), 1);
        }

        // Unchanged: one small request, nothing imported.
        m_server.requests.clear();
        QCOMPARE(run({m_server.url("/moved")}), QStringLiteral("节目单没有变化。"));
        QCOMPARE(m_server.paths(), (QStringList{"/moved", "/guide.xml.gz"}));
        QCOMPARE(m_conditional, (QList<bool>{false, true}));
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

    // A guide whose programmes all ended over a week ago says it is out of date, and when it ends.
    void anOutdatedGuideSaysSo()
    {
        const qint64 now = m_now;
        m_now += 10 * 24 * 3600;
        const QString outcome = run({Fixtures + QStringLiteral("utc.xml")});
        m_now = now;
        QVERIFY2(outcome.startsWith(QStringLiteral("节目单已更新：2 个频道，0 个节目；节目单已过期：") + Fixtures
                                    + QStringLiteral("utc.xml（最后的节目在 2026年12月1")),
                 qPrintable(outcome));
        QVERIFY2(outcome.endsWith(QStringLiteral("结束）；5 个一周前已结束的节目没有导入")), qPrintable(outcome));
    }

    // A playlist's entries are no guide channels: counted apart, with how many the guide has.
    void playlistEntriesCountedApart()
    {
        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("list.m3u")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXTINF:-1 tvg-id=\"cctv5.cctv.cn\",CCTV5\nhttp://s/5\n#EXTINF:-1,某台\nhttp://s/x\n");
        list.close();
        QCOMPARE(run({Fixtures + QStringLiteral("utc.xml"), list.fileName()}),
                 QStringLiteral("节目单已更新：2 个频道，5 个节目；播放列表 2 个条目，已匹配 1/2"));
        QCOMPARE(run({list.fileName()}), QStringLiteral("播放列表已更新：2 个条目，已匹配 1/2"));
    }

    // A download past its cap, or a download or import that would leave the disk less than its
    // floor, stops with the reason; the guide stays as it was and no file is left behind.
    void limitsStopADownloadOrAnImport_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("reason");
        QTest::newRow("past the cap, its length said") << m_server.url("/huge-said") << QByteArray("MAXDOWNLOADMB=1") << "超过下载上限";
        QTest::newRow("past the cap, no length said") << m_server.url("/huge-unsaid") << QByteArray("MAXDOWNLOADMB=1") << "超过下载上限";
        QTest::newRow("a download below the floor") << m_server.url("/guide.xml.gz") << QByteArray("MINFREEMB=16777216")
                                                   << "磁盘剩余空间不足";
        QTest::newRow("an import below the floor") << Fixtures + QStringLiteral("utc.xml") << QByteArray("MINFREEMB=16777216")
                                                  << "磁盘剩余空间不足";
    }
    void limitsStopADownloadOrAnImport()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, setting);
        QFETCH(QString, reason);
        const QString kept = Fixtures + QStringLiteral("offsets.xml");
        QCOMPARE(run({kept}), QStringLiteral("节目单已更新：2 个频道，3 个节目"));
        QTemporaryDir programDir;
        QFile settings(programDir.filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[XMLTV]\r\nSOURCE1=" + kept.toUtf8() + "\r\nSOURCE2=" + source.toUtf8() + "\r\n" + setting + "\r\n");
        settings.close();
        const QStringList before = QDir(m_dir.filePath(QStringLiteral("cache"))).entryList(QDir::Files);

        const QString outcome = run({source}, false, programDir.path());
        QVERIFY2(outcome.contains(reason), qPrintable(outcome));
        QCOMPARE(programmes(), qint64(3));
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("cache"))).entryList(QDir::Files), before);
    }

    // The user's list rules the guide: its order at the import, and a source taken out of it
    // leaves the guide at once, without a download or an import of the others. The correction
    // moves its source's times.
    void followsTheUsersList()
    {
        const QString programDir = m_dir.filePath(QStringLiteral("program"));
        QDir().mkpath(programDir);
        const QString utc = Fixtures + QStringLiteral("utc.xml"), offsets = Fixtures + QStringLiteral("offsets.xml");
        ListingsSources sources(programDir);
        QVERIFY(sources.store({offsets, utc}, {0, 60}));
        ListingsUpdater updater(ListingsUpdater::Settings{storePath(), m_dir.filePath(QStringLiteral("cache")), [this] { return m_now; }, programDir});
        QSignalSpy indexed(&updater, &ListingsUpdater::searchIndexReady);
        updater.update(sources.list());
        QVERIFY(indexed.wait(30000));
        {
            ListingsStore store(storePath());
            QVERIFY(store.open());
            QCOMPARE(store.programmeCount(), qint64(3 + 5));
            // 新闻联播 an hour later than its file says, after 朝闻天下 (00–01 h) of the other file.
            QStringList titles;
            for (const auto &p : store.programmes(QStringLiteral("cctv1.cctv.cn"), 0, m_now * 2))
                titles << p.title + QDateTime::fromSecsSinceEpoch(p.start, Qt::UTC).toString(u" HH:mm");
            QCOMPARE(titles, (QStringList{"朝闻天下 00:00", "新闻联播 01:00", "焦点访谈 02:30", "电视剧 03:00"}));
        }
        QVERIFY(sources.store({utc}));
        QCOMPARE(sources.offsets(), QList<int>{60});
        updater.applySourceList(sources.list());
        QVERIFY(indexed.wait(30000));
        ListingsStore store(storePath());
        QVERIFY(store.open());
        QCOMPARE(store.programmeCount(), qint64(5));
        QVERIFY(!store.source(offsets));
        QCOMPARE(store.programmes(QStringLiteral("cctv1.cctv.cn"), 0, m_now * 2).value(0).title, QStringLiteral("新闻联播"));
        QVERIFY(m_server.requests.isEmpty());
    }

    // The program ended while the search index was built: the next start builds it, though no
    // source is due, and says nothing in the status bar.
    void unfinishedSearchIndexIsBuiltAtStart()
    {
        const QString source = m_server.url("/guide.xml.gz");
        QCOMPARE(run({source}), QStringLiteral("节目单已更新：2 个频道，5 个节目"));
        {
            ListingsStore store(storePath());
            QVERIFY(store.open());
            QFile file(Fixtures + QStringLiteral("offsets.xml"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ListingsStore::Source other;
            other.address = QStringLiteral("other");
            QVERIFY(importListings(file, store, other, m_now).ok);
            QVERIFY(!store.rebuildSearchIndex([] { return true; }));
            QVERIFY(!store.searchReady());
        }
        m_server.requests.clear();
        ListingsUpdater updater(ListingsUpdater::Settings{storePath(), m_dir.filePath(QStringLiteral("cache")), [this] { return m_now; }});
        QSignalSpy finished(&updater, &ListingsUpdater::finished);
        QSignalSpy indexed(&updater, &ListingsUpdater::searchIndexReady);
        updater.updateStale({source}, 12 * 3600);
        QVERIFY(indexed.wait(30000));
        QVERIFY(finished.isEmpty());
        QVERIFY(m_server.requests.isEmpty());
        ListingsStore store(storePath());
        QVERIFY(store.open());
        QVERIFY(store.searchReady());
        QCOMPARE(store.search(QStringLiteral("足球"), 0, 10).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestGuideUpdater)
#include "tst_guide_updater.moc"
