// Lists and guides as people load them, in the real program: an M3U and a TXT playlist whose
// names carry quality and status marks, decorations, zero-padded numbers, prefixes and short
// forms, beside a guide that has look-alike channels and a programme whose stop is written as
// midnight of its start's date, and a second guide long out of date. Every entry goes to its
// channel or stays apart as people would match them; the status bar says the old guide is out of
// date and counts the matched entries; the midnight programme ends at midnight and 回看 replays it.
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"
#include "support/AccessibilityBus.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"
#include "support/StandInPlayer.h"
#include "support/TempProgramDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

using namespace windows;
using namespace Qt::StringLiterals;

namespace {
const QTimeZone Beijing(8 * 3600);

QString xmltvTime(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(u"yyyyMMddHHmmss"_s) + u" +0000"_s;
}

qint64 hourAgo()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), QTime(now.time().hour(), 0), QTimeZone::utc()).toSecsSinceEpoch() - 3600;
}

// Yesterday in Beijing, 22:00: the programme that ends at the next midnight.
QDateTime lateShowStart()
{
    const QDate yesterday = QDateTime::currentDateTimeUtc().toTimeZone(Beijing).date().addDays(-1);
    return QDateTime(yesterday, QTime(22, 0), Beijing);
}

const QList<std::pair<QString, QString>> GuideChannels{
    {u"cctv1"_s, u"CCTV-1 综合"_s},  {u"cctv3"_s, u"CCTV-3"_s},      {u"cctv4"_s, u"CCTV-4"_s},
    {u"cctv4eu"_s, u"CCTV-4 欧洲"_s}, {u"cctv5"_s, u"CCTV-5"_s},      {u"cctv5plus"_s, u"CCTV-5+"_s},
    {u"sjdl"_s, u"世界地理"_s},      {u"cgtn"_s, u"CGTN"_s},          {u"cgtndoc"_s, u"CGTN纪录"_s},
    {u"hunan"_s, u"湖南卫视"_s},      {u"hnjs"_s, u"湖南经视"_s},      {u"bj"_s, u"北京卫视"_s},
    {u"bj4k"_s, u"北京卫视4K"_s},     {u"hlj"_s, u"黑龙江卫视"_s},     {u"yanbian"_s, u"延边卫视"_s},
    {u"cetv1"_s, u"中国教育1台"_s},   {u"hainan"_s, u"海南卫视"_s},    {u"lvyou"_s, u"旅游卫视"_s},
};

QByteArray guideFile()
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"_s;
    for (const auto &[id, name] : GuideChannels)
        xml += u"<channel id=\"%1\"><display-name lang=\"zh\">%2</display-name></channel>\n"_s.arg(id, name);
    const qint64 t = hourAgo();
    for (const auto &[id, name] : GuideChannels)
        if (id != u"yanbian")
            xml += u"<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4 节目</title></programme>\n"_s.arg(
                xmltvTime(t), xmltvTime(t + 3 * 3600), id, name);
    // The stop as guides write it: midnight with the start's own date.
    const QDateTime start = lateShowStart();
    xml += u"<programme start=\"%1 +0800\" stop=\"%2 +0800\" channel=\"yanbian\"><title>深夜剧场</title></programme>\n"_s.arg(
        start.toString(u"yyyyMMddHHmmss"_s), start.toString(u"yyyyMMdd"_s) + u"000000"_s);
    return (xml + u"</tv>\n"_s).toUtf8();
}

QByteArray staleGuideFile()
{
    const qint64 t = hourAgo() - 10 * 86400;
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n<channel id=\"old\"><display-name>老频道</display-name></channel>\n"
           "<programme start=\"%1\" stop=\"%2\" channel=\"old\"><title>旧节目</title></programme>\n</tv>\n"_s
        .arg(xmltvTime(t), xmltvTime(t + 3600))
        .toUtf8();
}

// Playlist names as real lists write them, and the guide channel each must play ("" for none).
const QList<std::pair<QString, QString>> M3uEntries{
    {u"CCTV-1 (1080p)"_s, u"cctv1"_s},   {u"CCTV-01"_s, u"cctv1"_s},           {u"♢CCTV3"_s, u"cctv3"_s},
    {u"CCTV4"_s, u"cctv4"_s},            {u"CCTV-4 欧洲"_s, u"cctv4eu"_s},     {u"CCTV-5 [Not 24/7]"_s, u"cctv5"_s},
    {u"CCTV5+"_s, u"cctv5plus"_s},       {u"CCTV世界地理"_s, u"sjdl"_s},        {u"CGTN 英语高清"_s, u"cgtn"_s},
    {u"CGTN纪录"_s, u"cgtndoc"_s},       {u"Hunan TV (2160p)"_s, u"hunan"_s},   {u"湖南经视"_s, u"hnjs"_s},
    {u"北京衛視 (1080p) [Geo-blocked]"_s, u"bj"_s}, {u"北京卫视4K"_s, u"bj4k"_s}, {u"龙江卫视"_s, u"hlj"_s},
    {u"吉林延边卫视"_s, u"yanbian"_s},   {u"CETV-1"_s, u"cetv1"_s},            {u"海南卫视"_s, u"hainan"_s},
    {u"Hainan TV"_s, u""_s},
};
const QList<std::pair<QString, QString>> TxtEntries{
    {u"海南卫视"_s, u"hainan"_s}, {u"旅游卫视"_s, u"lvyou"_s}, {u"CCTV-09"_s, u""_s},
};
} // namespace

class TestRealListsEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xdesktop::available() || !xdesktop::windowManagerRuns())
            QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
        if (const QString missing = AccessibilityBus::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_server.setResponse("/guide.xml", PageServer::ok("application/xml", guideFile()));
        m_server.setResponse("/old.xml", PageServer::ok("application/xml", staleGuideFile()));
        QByteArray m3u = "#EXTM3U\n";
        int n = 0;
        for (const auto &[name, channel] : M3uEntries) {
            const QByteArray catchup = channel == u"yanbian"
                ? " catchup=\"default\" catchup-days=\"7\" catchup-source=\"" + m_server.url("/replay").toLatin1() + "?s={utc}&e={utcend}\""
                : QByteArray();
            m3u += "#EXTINF:-1" + catchup + "," + name.toUtf8() + "\n" + m_server.url("/live/" + QByteArray::number(n++)).toLatin1() + "\n";
        }
        m_server.setResponse("/list.m3u", PageServer::ok("audio/x-mpegurl", m3u));
        QByteArray txt = "卫视,#genre#\n";
        for (const auto &[name, channel] : TxtEntries)
            txt += name.toUtf8() + "," + m_server.url("/txt/" + QByteArray::number(n++)).toLatin1() + "\n";
        m_server.setResponse("/list.txt", PageServer::ok("text/plain; charset=utf-8", txt));

        QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir.path()));
        m_dir.writeBytes(u"UserSettings.dat"_s, "[DISPALERT]\r\nALERT=0\r\n[XMLTV]\r\nSOURCE1=" + m_server.url("/guide.xml").toLatin1()
                                                    + "\r\nSOURCE2=" + m_server.url("/old.xml").toLatin1() + "\r\nSOURCE3="
                                                    + m_server.url("/list.m3u").toLatin1() + "\r\nSOURCE4="
                                                    + m_server.url("/list.txt").toLatin1() + "\r\n");
        QVERIFY(m_bus.start());
        m_program.setProgramDir(m_dir.path());
        m_program.process().setProcessEnvironment(m_bus.programEnvironment());
    }

    void cleanupTestCase()
    {
        m_program.kill();
        m_bus.stop();
    }

    void listsAndGuidesAsPeopleLoadThem()
    {
        QVERIFY(m_program.startAndWaitUntilReady());
        ListingsStore store(m_dir.file(u"guide.sqlite"_s));
        const int entries = int(M3uEntries.size() + TxtEntries.size());
        QVERIFY2(xdesktop::waitUntil([&] {
                     return store.open() && store.streams() && store.streams()->entries({}, 100).size() == entries
                         && store.channel(u"yanbian"_s);
                 }, 60000),
                 "the guides and the playlists were not imported");

        // Each entry where people would put it, from either file.
        int matched = 0;
        QStringList wrong;
        for (const auto &[list, expected] : {std::pair{"/list.m3u", M3uEntries}, std::pair{"/list.txt", TxtEntries}})
            for (const auto &[name, channel] : expected) {
                const auto entry = store.streams()->entry(m_server.url(list), name, {});
                if (!entry || entry->guideChannel != channel)
                    wrong << name + u" → "_s + (entry ? entry->guideChannel : u"(no entry)"_s);
                matched += !channel.isEmpty();
            }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));

        // The status bar: the old guide named as out of date, the entries counted apart.
        const AccessibilityBus::Reading reading = m_bus.read(u"atspi_grid.py"_s, {u"status"_s, u"节目单已更新"_s});
        QCOMPARE(reading.exitCode, 0);
        const QJsonObject status = QJsonDocument::fromJson(reading.lines.value(0)).object();
        const QString said = status.value(u"text"_s).toString() + u' ' + status.value(u"description"_s).toString();
        QVERIFY2(said.contains(u"已匹配 %1/%2"_s.arg(matched).arg(entries)), qPrintable(said));
        QVERIFY2(said.contains(u"已过期"_s) && said.contains(m_server.url("/old.xml")), qPrintable(said));

        // The midnight stop is the next midnight: the programme has its end, and 回看 replays it.
        const qint64 start = lateShowStart().toSecsSinceEpoch();
        const qint64 stop = start + 2 * 3600;
        const QList<ListingsStore::Programme> day = store.programmes(u"yanbian"_s, start - 3600, stop + 3600);
        QCOMPARE(day.size(), 1);
        QCOMPARE(day[0].stop.value_or(-1), stop);
        const QDate localDay = QDateTime::fromSecsSinceEpoch(start).date();
        QVERIFY(m_program.openAddress(u"orvinta:channel?id=yanbian&day="_s + localDay.toString(Qt::ISODate)));
        QVERIFY(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(BrowserPrefix + u"延边卫视"_s); }, 30000));
        const AccessibilityBus::Reading replay = m_bus.read(u"atspi_page.py"_s, {u"延边卫视"_s, u"回看 深夜剧场"_s});
        QCOMPARE(replay.exitCode, 0);
        QVERIFY2(xdesktop::waitUntil([&] { return !m_player.runs().isEmpty(); }, 20000), "回看 started no player");
        QCOMPARE(m_player.runs().constFirst().constLast(), m_server.url("/replay") + u"?s=%1&e=%2"_s.arg(start).arg(stop));
    }

private:
    PageServer m_server;
    TempProgramDir m_dir;
    AccessibilityBus m_bus;
    StandInPlayer m_player;
    ProgramSession m_program;
};

QTEST_MAIN(TestRealListsEndToEnd)
#include "tst_real_lists_e2e.moc"
