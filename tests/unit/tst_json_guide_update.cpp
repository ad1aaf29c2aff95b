// A guide asked per channel and day, served on 127.0.0.1 by the test, brought in by the updater
// beside an XMLTV guide and a playlist: the channels the playlist plays are asked for each day,
// the answers merge with the XMLTV guide by the sources' order, a 429 is asked again after its
// Retry-After, answers kept are not asked again while valid, and a server that keeps failing is
// given up for the update.
#include "listings/reading/JsonGuideReader.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"
#include "listings/updating/ListingsSources.h"
#include "listings/updating/ListingsUpdater.h"
#include "support/PageServer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
const QDate Today(2026, 12, 14); // in Beijing
const QString Phoenix = QStringLiteral("凤凰卫视 中文台");

qint64 beijing(QDate day, const char *clock)
{
    const QTime time = QTime::fromString(QString::fromLatin1(clock), u"HH:mm");
    return JsonGuideReader::beijingTime(day, time.msecsSinceStartOfDay() / 1000);
}

QByteArray json(const QByteArray &body)
{
    return PageServer::ok("application/json; charset=utf-8", body);
}
} // namespace

class TestJsonGuideUpdate : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PageServer m_server;
    qint64 m_now = beijing(Today, "12:00");
    QStringList m_asked;            // "name date" of each question, in order
    QList<qint64> m_phoenixToday;   // when (ms) each question for 凤凰卫视 today came
    QElapsedTimer m_clock;
    bool m_refusedOnce = false;
    QStringList m_progress;

    QString programDir() const { return m_dir.filePath(QStringLiteral("program")); }
    QString storePath() const { return m_dir.filePath(QStringLiteral("guide.sqlite")); }
    QString xmltv() const { return m_dir.filePath(QStringLiteral("guide.xml")); }
    QString playlist() const { return m_dir.filePath(QStringLiteral("list.m3u")); }
    QString source(const char *path) const
    {
        return m_server.url(path) + QStringLiteral("?ch={name}&date={date}");
    }

    QByteArray answer(const QString &name, const QString &date)
    {
        m_asked << name + u' ' + date;
        if (name == u"CCTV1" && date == u"2026-12-14")
            return json(R"({"channel_name":"CCTV1","date":"2026-12-14","epg_data":[)"
                        R"({"start":"18:00","end":"19:00","title":"JSON 新闻","desc":"<b>要闻</b>"},)"
                        R"({"start":"19:00","end":"20:00","title":"JSON 联播"},)"
                        R"({"start":"23:30","end":"00:30","title":"JSON 夜"}]})");
        if (name == u"CCTV1" && date == u"2026-12-16")
            return json("<html>not json</html>");
        if (name == Phoenix && date == u"2026-12-14") {
            m_phoenixToday << m_clock.elapsed();
            // Too many questions at first: asked again after the second it says.
            if (!std::exchange(m_refusedOnce, true))
                return "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            return json(QStringLiteral(R"({"%1":[{"st":"%2","et":"%3","title":"凤凰 时事"}]})")
                            .arg(Phoenix)
                            .arg(beijing(Today, "20:00"))
                            .arg(beijing(Today, "21:00"))
                            .toUtf8());
        }
        if (name == Phoenix && date == u"2026-12-15")
            return json(QStringLiteral(R"({"%1":[{"st":%2,"et":%3,"title":"凤凰 早班车"}]})")
                            .arg(Phoenix)
                            .arg(beijing(Today.addDays(1), "08:00"))
                            .arg(beijing(Today.addDays(1), "09:00"))
                            .toUtf8());
        if (name == Phoenix && date == u"2026-12-16")
            return json(QByteArray(JsonGuideReader::AnswerLimit + 1024, ' '));
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    // One run of the updater over the user's list (of the sources due alone when asked); its
    // outcome text, empty when nothing was due.
    QString run(bool dueOnly = false)
    {
        ListingsUpdater updater(ListingsUpdater::Settings{storePath(), m_dir.filePath(QStringLiteral("cache")),
                                                          [this] { return m_now; }, programDir()});
        QSignalSpy finished(&updater, &ListingsUpdater::finished);
        QSignalSpy indexed(&updater, &ListingsUpdater::searchIndexReady);
        connect(&updater, &ListingsUpdater::progress, this, [this](const QString &text) { m_progress << text; });
        if (dueOnly)
            updater.updateStale(ListingsSources(programDir()).list(), 12 * 3600);
        else
            updater.update(ListingsSources(programDir()).list());
        if (!updater.isRunning() && finished.isEmpty())
            return {};
        if (finished.isEmpty() && !finished.wait(60000))
            return QStringLiteral("(no outcome)");
        if (finished.first().at(1).toBool() && indexed.isEmpty())
            indexed.wait(30000);
        return finished.first().first().toString();
    }
    // The titles a guide channel shows from today's start in Beijing on for two days.
    QStringList shown(ListingsStore &store, const QString &channel)
    {
        QStringList titles;
        for (const auto &p : store.programmes(channel, beijing(Today, "00:00"), beijing(Today.addDays(2), "00:00")))
            titles << p.title;
        return titles;
    }
    QString channelNamed(ListingsStore &store, const QString &name)
    {
        for (const auto &channel : store.channels(false))
            if (channel.names.contains(name))
                return channel.id;
        return {};
    }

private slots:
    void initTestCase()
    {
        m_clock.start();
        auto respond = [this](const QByteArray &head) {
            const QUrl url(QStringLiteral("http://x") + QString::fromLatin1(head.left(head.indexOf("\r\n")).split(' ').value(1)));
            const QUrlQuery query(url);
            return answer(query.queryItemValue(QStringLiteral("ch"), QUrl::FullyDecoded), query.queryItemValue(QStringLiteral("date")));
        };
        m_server.setResponder("/epg", respond);
        m_server.setResponder("/down", [](const QByteArray &) {
            return QByteArray("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        QVERIFY(QDir().mkpath(programDir()));
        QFile guide(xmltv());
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="cctv1.cctv.cn"><display-name>CCTV-1 综合</display-name><display-name>CCTV1</display-name></channel>
  <programme channel="cctv1.cctv.cn" start="20261214183000 +0800" stop="20261214193000 +0800"><title>XML 节目</title></programme>
  <programme channel="cctv1.cctv.cn" start="20261214210000 +0800" stop="20261214220000 +0800"><title>XML 晚间</title></programme>
</tv>
)");
        guide.close();
        QFile list(playlist());
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\n#EXTINF:-1 tvg-name=\"CCTV1\",CCTV-1 综合\nhttp://s/1\n#EXTINF:-1,凤凰卫视 中文台\nhttp://s/2\n"
                   "#EXTINF:-1 tvg-name=\"CCTV-1\",CCTV1 高清\nhttp://s/3\n");
        list.close();
    }

    void mergesWithAnXmltvGuide()
    {
        const QString asked = source("/epg");
        QVERIFY(ListingsSources(programDir()).store({xmltv(), playlist(), asked}));
        m_progress.clear();
        const QString outcome = run();
        // CCTV1 and 凤凰卫视 of the JSON guide beside CCTV1 of the file: 2 + 3 + 2 programmes.
        QVERIFY2(outcome.startsWith(QStringLiteral("节目单已更新：3 个频道，7 个节目；播放列表 3 个条目")), qPrintable(outcome));
        QVERIFY2(outcome.contains(QStringLiteral("127.0.0.1 的 2 个回答无法读取，没有采用")), qPrintable(outcome));
        QVERIFY2(!outcome.contains(QStringLiteral("失败")), qPrintable(outcome));
        QVERIFY2(m_progress.join(u'\n').contains(QStringLiteral("正在更新节目单：向 127.0.0.1 询问各频道的节目")),
                 qPrintable(m_progress.join(u'\n')));

        // CCTV1 and CCTV-1 are one channel: asked once. Yesterday, today and two days after.
        QStringList expected;
        for (const char *date : {"2026-12-14", "2026-12-15", "2026-12-16", "2026-12-13"})
            for (const QString &name : {QStringLiteral("CCTV1"), Phoenix})
                expected << name + u' ' + QLatin1String(date);
        QStringList once = m_asked;
        once.removeDuplicates();
        QCOMPARE(once.size(), expected.size());
        for (const QString &each : expected)
            QVERIFY2(once.contains(each), qPrintable(each));
        // The name went encoded as a query value.
        QVERIFY(m_server.paths().contains(QStringLiteral("/epg?ch=%E5%87%A4%E5%87%B0%E5%8D%AB%E8%A7%86%20%E4%B8%AD%E6%96%87%E5%8F%B0&date=2026-12-14")));
        // The 429 was asked again, after its Retry-After.
        QCOMPARE(m_asked.count(Phoenix + QStringLiteral(" 2026-12-14")), 2);
        QCOMPARE(m_phoenixToday.size(), 2);
        QVERIFY2(m_phoenixToday[1] - m_phoenixToday[0] >= 900, qPrintable(QString::number(m_phoenixToday[1] - m_phoenixToday[0])));
        QCOMPARE(m_asked.size(), expected.size() + 1);

        {
            ListingsStore store(storePath());
            QVERIFY(store.open());
            // The file is higher: where the two overlap its programme shows; the JSON guide fills
            // the rest of the evening.
            const QString cctv1 = channelNamed(store, QStringLiteral("CCTV1"));
            QCOMPARE(cctv1, QStringLiteral("cctv1.cctv.cn"));
            QCOMPARE(shown(store, cctv1), (QStringList{"XML 节目", "XML 晚间", "JSON 夜"}));
            // A channel only the JSON guide has, with its programmes, which its playlist entry plays.
            const QString phoenix = channelNamed(store, Phoenix);
            QVERIFY(!phoenix.isEmpty());
            QCOMPARE(shown(store, phoenix), (QStringList{"凤凰 时事", "凤凰 早班车"}));
            const auto entries = store.streams()->entries(QStringLiteral("凤凰"), 10);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries[0].guideChannel, phoenix);
            // The JSON guide first: its programmes win the overlap.
            QVERIFY(store.setSourceOrder({asked, xmltv(), playlist()}));
            QCOMPARE(shown(store, cctv1), (QStringList{"JSON 新闻", "JSON 联播", "XML 晚间", "JSON 夜"}));
            const auto news = store.programmes(cctv1, beijing(Today, "18:00"), beijing(Today, "18:01"));
            QCOMPARE(news.value(0).desc, QStringLiteral("<b>要闻</b>"));
            QVERIFY(store.setSourceOrder({xmltv(), playlist(), asked}));
        }

        // Asked again at once: only the answers that could not be read.
        m_asked.clear();
        QString again = run();
        m_asked.sort();
        QCOMPARE(m_asked, (QStringList{"CCTV1 2026-12-16", Phoenix + QStringLiteral(" 2026-12-16")}));
        QVERIFY2(again.contains(QStringLiteral("127.0.0.1 的 2 个回答无法读取")), qPrintable(again));

        // Seven hours later today and the days after are asked again, yesterday never.
        m_asked.clear();
        m_now += 7 * 3600;
        again = run();
        m_now -= 7 * 3600;
        QCOMPARE(m_asked.size(), 6);
        for (const QString &each : std::as_const(m_asked))
            QVERIFY2(!each.endsWith(QStringLiteral("2026-12-13")), qPrintable(each));
        ListingsStore store(storePath());
        QVERIFY(store.open());
        QCOMPARE(shown(store, channelNamed(store, Phoenix)), (QStringList{"凤凰 时事", "凤凰 早班车"}));
    }

    // My channels are asked for too: by the name a playlist plays them by where one does, else
    // by their guide name.
    void myChannelsAreAsked()
    {
        const QString other = m_dir.filePath(QStringLiteral("other.xml"));
        QFile guide(other);
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="cctv1.cctv.cn"><display-name>CCTV-1 综合</display-name><display-name>CCTV1</display-name></channel>
  <channel id="cctv5.cctv.cn"><display-name>CCTV-5 体育</display-name></channel>
  <programme channel="cctv5.cctv.cn" start="20261214183000 +0800" stop="20261214193000 +0800"><title>足球</title></programme>
</tv>
)");
        guide.close();
        QVERIFY(ListingsSources(programDir()).store({other, playlist(), source("/epg")}));
        run();
        {
            ListingsStore store(storePath());
            QVERIFY(store.open());
            QVERIFY(store.setFavourite(QStringLiteral("cctv5.cctv.cn"), true));
            QVERIFY(store.setFavourite(QStringLiteral("cctv1.cctv.cn"), true));
        }
        m_asked.clear();
        m_now += 7 * 3600;
        run();
        m_now -= 7 * 3600;
        QVERIFY2(m_asked.contains(QStringLiteral("CCTV-5 体育 2026-12-14")), qPrintable(m_asked.join(u',')));
        QVERIFY2(m_asked.contains(QStringLiteral("CCTV1 2026-12-14")), qPrintable(m_asked.join(u',')));
        for (const QString &each : std::as_const(m_asked))
            QVERIFY2(!each.startsWith(QStringLiteral("CCTV-1")), qPrintable(each));
    }

    // A server that keeps failing is given up for this update, and the status says so; the
    // guide keeps what it had.
    void givesUpAFailingServer()
    {
        const QString down = source("/down");
        QVERIFY(ListingsSources(programDir()).store({playlist(), down}));
        m_server.requests.clear();
        const QString outcome = run();
        QVERIFY2(outcome.contains(QStringLiteral("节目单更新失败：") + down), qPrintable(outcome));
        QVERIFY2(outcome.contains(QStringLiteral("127.0.0.1 连续 4 次没有正常回答（服务器回答 503），本次更新不再向它询问")),
                 qPrintable(outcome));
        int asked = 0;
        for (const QString &path : m_server.paths())
            asked += path.startsWith(QStringLiteral("/down"));
        // Four at a time: a round of four that fail together is one failure.
        QVERIFY2(asked >= JsonGuideFetch::FailuresToGiveUp && asked <= 4 * (JsonGuideFetch::FailuresToGiveUp + 1),
                 qPrintable(QString::number(asked)));
        ListingsStore store(storePath());
        QVERIFY(store.open());
        QVERIFY(!store.source(down));
    }

    // A guide asked per day is due again on a new day, however recently it was asked.
    void aNewDayIsAskedForJustPastMidnight()
    {
        QVERIFY(ListingsSources(programDir()).store({source("/epg")}));
        const qint64 saved = m_now;
        m_now = QDateTime(Today, QTime(23, 30)).toSecsSinceEpoch();
        QVERIFY(!run().isEmpty());
        m_asked.clear();
        m_now += 10 * 60;
        QCOMPARE(run(true), QString());
        QVERIFY(m_asked.isEmpty());
        m_now = QDateTime(Today.addDays(1), QTime(0, 5)).toSecsSinceEpoch();
        const QString outcome = run(true);
        m_now = saved;
        QVERIFY2(!outcome.isEmpty(), "the new day started no update");
    }
};

QTEST_GUILESS_MAIN(TestJsonGuideUpdate)
#include "tst_json_guide_update.moc"
