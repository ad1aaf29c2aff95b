// A playlist in the real program: added as a source, its header's guide offered and taken, its
// channel matched to the guide's, and 观看 and 回看 pressed with the keyboard on the channel's page
// start a stand-in player (support/StandInPlayer, a script named mpv first in PATH) with the
// stream's user agent, "--" and the address, or the replay address of the past programme.
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"
#include "support/EngineTestMain.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"
#include "support/StandInPlayer.h"
#include "support/TempProgramDir.h"

#include <QFile>
#include <QTimeZone>
#include <QtTest>

using namespace windows;
using namespace keys;

namespace {
// On the hour an hour ago: 体育新闻 from two hours before then, 足球之夜 from then for three hours.
qint64 hourAgo()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), QTime(now.time().hour(), 0), QTimeZone::utc()).toSecsSinceEpoch() - 3600;
}

QString xmltvTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

QByteArray guideFile()
{
    const qint64 t = hourAgo();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                          "<channel id=\"cctv5.cctv.cn\"><display-name lang=\"zh\">CCTV-5 体育</display-name></channel>\n"
                          "<programme start=\"%1\" stop=\"%2\" channel=\"cctv5.cctv.cn\"><title lang=\"zh\">体育新闻</title></programme>\n"
                          "<programme start=\"%2\" stop=\"%3\" channel=\"cctv5.cctv.cn\"><title lang=\"zh\">足球之夜</title></programme>\n"
                          "</tv>\n")
        .arg(xmltvTime(t - 7200), xmltvTime(t), xmltvTime(t + 3 * 3600))
        .toUtf8();
}
} // namespace

class TestWatchEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xdesktop::available() || !xdesktop::windowManagerRuns())
            QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
        m_server.setResponse("/guide.xml", PageServer::ok("application/xml", guideFile()));
        const QByteArray playlist = "#EXTM3U x-tvg-url=\"" + m_server.url("/guide.xml").toLatin1() + "\"\n"
            "#EXTINF:-1 tvg-name=\"CCTV5\" catchup=\"default\" catchup-source=\"" + m_server.url("/replay").toLatin1()
            + "?s={utc}&e={utcend}\" group-title=\"央视\",CCTV-5体育 HD\n#EXTVLCOPT:http-user-agent=TestBox/1.0\n"
            + m_server.url("/live.m3u8").toLatin1() + "\n";
        m_server.setResponse("/list.m3u", PageServer::ok("audio/x-mpegurl", playlist));
    }

    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
        m_dir->writeBytes(QStringLiteral("UserSettings.dat"),
                          "[DISPALERT]\r\nALERT=0\r\n[XMLTV]\r\nSOURCE1=" + m_server.url("/list.m3u").toLatin1() + "\r\n");
        // The stand-in player first in PATH, which the program inherits.
        m_player = std::make_unique<StandInPlayer>();
        QVERIFY(m_player->isValid());
        m_program.setProgramDir(m_dir->path());
    }

    void cleanup()
    {
        m_program.kill();
        m_player.reset();
        m_dir.reset();
    }

    void watchAndReplayFromTheChannelsPage()
    {
        QVERIFY(m_program.startAndWaitUntilReady());
        // The playlist is read at start; its guide is offered, and taken with Enter (是).
        const auto question = m_program.waitForWindow([](const Window &w) { return w.name == u"节目单来源"; }, 30000);
        QVERIFY2(question, "the playlist's guide was not offered");
        xdesktop::focus(*question);
        xdesktop::keys({Return});

        ListingsStore store(m_dir->file(QStringLiteral("guide.sqlite")));
        const QString channel = QStringLiteral("cctv5.cctv.cn");
        QVERIFY2(xdesktop::waitUntil([&] {
                     return store.open() && store.programmeCount() == 2 && store.streams()->watchable().contains(channel);
                 }, 30000),
                 "the playlist's channel was not matched to the guide's");
        const QList<StreamTable::Entry> entries = store.streams()->entries({}, 10);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].guideChannel, channel);

        QVERIFY(m_program.openAddress(QStringLiteral("orvinta:channels")));
        QVERIFY2(m_program.waitForWindow([](const Window &w) { return w.name == u"Browser - 全部频道"; }, 30000),
                 "全部频道 did not open");

        // The channel's page on the local day 体育新闻 began (an hour after midnight that is
        // yesterday): past the address box, the page's menu of six links to 观看; then past
        // 换一个源's absence, the two day links and 体育新闻, the page's first programme, to its 回看.
        const QDate day = QDateTime::fromSecsSinceEpoch(hourAgo() - 7200).date();
        QVERIFY(m_program.openAddress(QStringLiteral("orvinta:channel?id=cctv5.cctv.cn&day=") + day.toString(Qt::ISODate)));
        const auto browser = m_program.waitForWindow([](const Window &w) { return w.name.startsWith(u"Browser - CCTV-5 体育"); }, 30000);
        QVERIFY2(browser, "the channel's page did not open");
        xdesktop::focus(*browser);
        xdesktop::keys({QStringLiteral("ctrl+l")});
        xdesktop::keys(repeat(QStringLiteral("Tab"), 9));
        xdesktop::keys({Return});
        QVERIFY2(xdesktop::waitUntil([&] { return played().size() == 1; }, 20000), "观看 started no player");
        QCOMPARE(played()[0],
                 (QStringList{QStringLiteral("--force-window=immediate"), QStringLiteral("--user-agent=TestBox/1.0"),
                              QStringLiteral("--"), m_server.url("/live.m3u8")}));

        xdesktop::focus(*browser);
        xdesktop::keys({QStringLiteral("ctrl+l")});
        xdesktop::keys(repeat(QStringLiteral("Tab"), 13));
        xdesktop::keys({Return});
        QVERIFY2(xdesktop::waitUntil([&] { return played().size() == 2; }, 20000), "回看 started no player");
        const qint64 t = hourAgo();
        QCOMPARE(played()[1].mid(1), (QStringList{QStringLiteral("--user-agent=TestBox/1.0"), QStringLiteral("--"),
                                                 m_server.url("/replay") + QStringLiteral("?s=%1&e=%2").arg(t - 7200).arg(t)}));
    }

private:
    // The stand-in player's starts, each its arguments.
    QList<QStringList> played() const { return m_player->runs(); }

    PageServer m_server;
    std::unique_ptr<TempProgramDir> m_dir;
    ProgramSession m_program;
    std::unique_ptr<StandInPlayer> m_player;
};

int main(int argc, char *argv[])
{
    return runEngineTest<TestWatchEndToEnd>(argc, argv, [](const QUrl &) { return QByteArray(); });
}

#include "tst_watch_e2e.moc"
