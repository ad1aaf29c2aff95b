// 观看 and 回看 on the guide's pages only where a playlist can play the channel or replay the
// programme, and the playlists' channels on 全部频道 and the page that changes a match.
#include "listings/names/ChannelNameRules.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/PlaylistImport.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
const QDate Day(2026, 12, 13);
// Gives a UTC instant at a whole hour on a day of Day's month, so at(13, 12) is noon on Day.
qint64 at(int day, int hour)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}
const qint64 Now = at(13, 12);

// Channel a can be replayed for a day, b only watched, c not at all.
QByteArray guide()
{
    // Channel a's name holds escaped markup; once parsed it reads "甲台 <i>", which the pages have
    // to escape again.
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                  "<channel id=\"a\"><display-name>甲台 &lt;i&gt;</display-name></channel>\n"
                  "<channel id=\"b\"><display-name>乙台</display-name></channel>\n"
                  "<channel id=\"c\"><display-name>丙台</display-name></channel>\n"_s;
    const auto stamp = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(u"yyyyMMddHHmmss"); };
    // Each channel gets three one-hour programmes: at 10:00 two days before Day, at 10:00 on Day,
    // which has ended by Now, and at 14:00 on Day, which has not begun.
    for (const char *channel : {"a", "b", "c"})
        for (const qint64 start : {at(11, 10), at(13, 10), at(13, 14)})
            xml += u"<programme channel=\"%1\" start=\"%2 +0000\" stop=\"%3 +0000\"><title>节目 %2</title></programme>\n"_s.arg(
                QString::fromLatin1(channel), stamp(start), stamp(start + 3600));
    return (xml + u"</tv>\n"_s).toUtf8();
}

// 甲 and 甲 备用 both go to a, so a has two sources and one day of replay; 乙 reaches b through
// tvg-name; the script-named line matches nothing; 音乐之声 is radio; the group titles carry markup.
const QString Playlist = u"#EXTM3U\n"
                         "#EXTINF:-1 tvg-id=\"a\" group-title=\"央视 <b>x</b>\" catchup=\"append\" catchup-source=\"?s={utc}\" catchup-days=\"1\",甲\n"
                         "http://s/a.m3u8\n"
                         "#EXTINF:-1 tvg-id=\"a\" group-title=\"央视 <b>x</b>\",甲 备用\nhttp://s/a2.m3u8\n"
                         "#EXTINF:-1 tvg-name=\"乙台\" group-title=\"卫视\",乙\nhttp://s/b.m3u8\n"
                         "#EXTINF:-1 group-title=\"卫视\",<script>x</script>\nhttp://s/x.m3u8\n"
                         "#EXTINF:-1 radio=\"true\" group-title=\"音乐\",音乐之声\nhttp://s/r.mp3\n"_s;

QString href(const OwnRequest &request)
{
    // The link is built as the pages write it: the encoded address, HTML-escaped, so "&" in it
    // becomes "&amp;".
    return u"href=\""_s + QString::fromUtf8(OwnAddress::of(request).toEncoded()).toHtmlEscaped() + u'"';
}
} // namespace

class TestStreamPages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ListingsStore> m_store;

private slots:
    void initTestCase()
    {
        // TZ is set before any store opens or any page renders, so local times on the pages line
        // up with the UTC stamps.
        qputenv("TZ", "UTC");
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(u"guide.sqlite"_s));
        QVERIFY(m_store->open());
        const ChannelNameRules rules;
        QBuffer file;
        file.setData(guide());
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = u"http://g/guide.xml"_s;
        QVERIFY(importListings(file, *m_store, source, Now, {}, &rules).ok);
        QBuffer list;
        list.setData(Playlist.toUtf8());
        list.open(QIODevice::ReadOnly);
        // The query with "&" tests that the source is escaped in links and form values.
        source.address = u"http://p/list.m3u?a=1&b=2"_s;
        QVERIFY(importPlaylist(list, *m_store, source, Now, rules).ok);
    }

    void links_data();
    void links();
};

void TestStreamPages::links_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QString source = u"http://p/list.m3u?a=1&b=2"_s;

    QTest::newRow("a replayable channel's day")
        << OwnAddress::of(ChannelDayRequest{.channel = u"a"_s, .day = Day})
        << QStringList{href(WatchAction{u"a"_s}), href(WatchAction{u"a"_s, 2}), u">换一个源<"_s,
                       href(ReplayAction{u"a"_s, at(13, 10)})}
        << QStringList{href(ReplayAction{u"a"_s, at(13, 14)})}; // not begun
    // Two days before Day lies beyond catchup-days="1", so only watching is offered.
    QTest::newRow("beyond the days it replays")
        << OwnAddress::of(ChannelDayRequest{.channel = u"a"_s, .day = QDate(2026, 12, 11)})
        << QStringList{href(WatchAction{u"a"_s})} << QStringList{u"orvinta:replay"_s};
    QTest::newRow("a channel with one address and no replay")
        << OwnAddress::of(ChannelDayRequest{.channel = u"b"_s, .day = Day}) << QStringList{href(WatchAction{u"b"_s})}
        << QStringList{u"orvinta:replay"_s, u"换一个源"_s};
    QTest::newRow("a channel no playlist plays")
        << OwnAddress::of(ChannelDayRequest{.channel = u"c"_s, .day = Day}) << QStringList{}
        << QStringList{u"orvinta:watch"_s, u"orvinta:replay"_s};
    QTest::newRow("now") << OwnAddress::of(NowRequest{})
                         << QStringList{href(WatchAction{u"a"_s}), href(WatchAction{u"b"_s}), u"aria-label=\"观看 甲台 &lt;i&gt;\""_s}
                         << QStringList{href(WatchAction{u"c"_s})};
    QTest::newRow("grid") << OwnAddress::of(GridRequest{.day = Day})
                          << QStringList{href(WatchAction{u"a"_s}), href(WatchAction{u"b"_s})}
                          << QStringList{href(WatchAction{u"c"_s})};
    QTest::newRow("all channels")
        << OwnAddress::of(AllChannelsRequest{})
        << QStringList{href(WatchAction{u"a"_s}), u"<h3>央视 &lt;b&gt;x&lt;/b&gt;</h3>"_s, u"<h3>卫视</h3>"_s, u"<h2>广播</h2>"_s,
                       u"&lt;script&gt;x&lt;/script&gt; <span class=\"note\">未匹配</span>"_s,
                       href(StreamMatchRequest{source, u"<script>x</script>"_s}), href(StreamMatchRequest{source, u"甲"_s, u"a"_s})}
        << QStringList{href(WatchAction{u"c"_s})};
    // Filtering by the radio group shows the 广播 heading and hides the 卫视 group.
    QTest::newRow("all channels, filtered to the playlist's radio")
        << OwnAddress::of(AllChannelsRequest{u"音乐"_s}) << QStringList{u"<h2>广播</h2>"_s, u"音乐之声"_s}
        << QStringList{u"<h3>卫视</h3>"_s};
    QTest::newRow("a match to change")
        << OwnAddress::of(StreamMatchRequest{source, u"乙"_s})
        << QStringList{u"匹配“乙台”"_s, href(MatchStreamAction{source, u"乙"_s, {}, u"a"_s}),
                       href(MatchStreamAction{source, u"乙"_s, {}, {}}), u"name=\"source\" value=\"http://p/list.m3u?a=1&amp;b=2\""_s}
        << QStringList{href(MatchStreamAction{source, u"乙"_s, {}, u"b"_s})}; // its match now is not offered
    QTest::newRow("a match to change, filtered")
        << OwnAddress::of(StreamMatchRequest{source, u"乙"_s, {}, u"丙"_s})
        << QStringList{href(MatchStreamAction{source, u"乙"_s, {}, u"c"_s})}
        << QStringList{href(MatchStreamAction{source, u"乙"_s, {}, u"a"_s})};
}

void TestStreamPages::links()
{
    QFETCH(QUrl, url);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [] { return Day; }, [] { return Now; }});
    const QString html = QString::fromUtf8(pages.render(url));
    for (const QString &text : present)
        QVERIFY2(html.contains(text), qPrintable(text + u"\n\n"_s + html));
    for (const QString &text : absent)
        QVERIFY2(!html.contains(text), qPrintable(text + u"\n\n"_s + html));
    // Every row must also show the markup from the guide and the playlist only in escaped form.
    QVERIFY2(!html.contains(u"<script"_s) && !html.contains(u"<b>"_s) && !html.contains(u"<i>"_s), qPrintable(html));
}

QTEST_GUILESS_MAIN(TestStreamPages)
#include "tst_stream_pages.moc"
