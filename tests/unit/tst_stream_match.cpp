// Playlist channels matched to the guide's, the user's own matches, and what 观看 and 回看 hand
// to the player.
#include "listings/Listings.h"
#include "listings/names/ChannelNameRules.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StoreImport.h"
#include "listings/store/StreamTable.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/PlaylistImport.h"
#include "platform/MediaPlayer.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Midnight is Day's start in UTC, in seconds since the epoch; every programme time below, and the
// "now" that the stores and Listings are given, is counted from it.
const QDate Day(2026, 12, 13);
const qint64 Midnight = QDateTime(Day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
constexpr qint64 Hour = 3600;

// Guide channels by id and names, each with a programme every hour of the day.
QByteArray guide(const QList<std::pair<QString, QStringList>> &channels)
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"_s;
    // Channels are all written first and the programmes in a second pass, so every programme
    // refers to a channel already declared; each entry needs at least one name, because the titles
    // use names[0].
    for (const auto &[id, names] : channels) {
        xml += u"<channel id=\"%1\">"_s.arg(id);
        for (const QString &name : names)
            xml += u"<display-name>%1</display-name>"_s.arg(name);
        xml += u"</channel>\n"_s;
    }
    // Times are formatted in UTC, which the " +0000" written after each stamp states, so hour 8 is
    // Midnight + 28800 and its stamp ends in 080000.
    const auto at = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(u"yyyyMMddHHmmss"); };
    for (const auto &[id, names] : channels)
        for (int h = 0; h < 24; ++h)
            xml += u"<programme channel=\"%1\" start=\"%2 +0000\" stop=\"%3 +0000\"><title>%4 %5</title></programme>\n"_s.arg(
                id, at(Midnight + h * Hour), at(Midnight + (h + 1) * Hour), names[0], QString::number(h));
    return (xml + u"</tv>\n"_s).toUtf8();
}

// The ids differ from the names, and cctv5, cctv5plus and cctv10 have near names, so matching_data
// can show that "+" and a trailing digit keep channels apart.
const QList<std::pair<QString, QStringList>> Channels{
    {u"cctv1.cn"_s, {u"CCTV-1 综合"_s}},
    {u"cctv5"_s, {u"CCTV-5"_s}},
    {u"cctv5plus"_s, {u"CCTV-5+"_s}},
    {u"hunan"_s, {u"湖南卫视"_s}},
    {u"cctv10"_s, {u"CCTV-10"_s}},
};

// A player that keeps what it was given.
class RecordingPlayer final : public MediaPlayer
{
public:
    // Each call is recorded in order and always reports Started with one fixed message, so the
    // acting rows can check both the reply text and the sequence of plays.
    Result play(const QString &address, const StreamHeaders &headers) override
    {
        played.append({address, headers});
        return {Result::Status::Started, u"已用 mpv 打开。"_s};
    }
    QList<std::pair<QString, StreamHeaders>> played;
};
} // namespace

class TestStreamMatch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ListingsStore> m_store;
    // Never reset between tests, so the alias table that oneNameOneChannelWhicheverFile adds stays
    // in place for any test run after it.
    ChannelNameRules m_rules;

    // The XML is read from an in-memory buffer, with Midnight as the import time and the member
    // rules; only the outcome's ok flag comes back.
    bool importGuide(const QString &address, const QByteArray &xml)
    {
        QBuffer file;
        file.setData(xml);
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = address;
        return importListings(file, *m_store, source, Midnight, {}, &m_rules).ok;
    }
    PlaylistImportOutcome importPlaylist(const QString &address, const QString &text)
    {
        QBuffer file;
        file.setData(text.toUtf8());
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = address;
        // The leading :: calls the free importPlaylist rather than this member of the same name,
        // which would otherwise recurse.
        return ::importPlaylist(file, *m_store, source, Midnight, m_rules);
    }
    // The guide channel each playlist channel plays, by name ("" for none).
    QHash<QString, QString> matches() const
    {
        QHash<QString, QString> all;
        // Entries are keyed by name alone, so same-named channels from two playlists would
        // collapse into one key; tests with such duplicates use entry() with the source instead.
        for (const StreamTable::Entry &e : m_store->streams()->entries({}, 1000))
            all.insert(e.name, e.guideChannel);
        return all;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Both files are removed before the store opens; the user file is included so that the
        // matches one test makes cannot carry over into the next.
        QFile::remove(m_dir.filePath(u"guide.sqlite"_s));
        QFile::remove(m_dir.filePath(u"guide-user.sqlite"_s));
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(u"guide.sqlite"_s));
        QVERIFY(m_store->open());
        // Every test therefore starts with the five Channels already in the store, before it
        // imports its playlists.
        QVERIFY(importGuide(u"http://g/guide.xml"_s, guide(Channels)));
    }
    // The store is closed here, so the next init can delete its files.
    void cleanup() { m_store.reset(); }

    void matching_data();
    void matching();
    void userChoiceKept();
    void oneNameOneChannelWhicheverFile();
    void choiceDuringAnImportFollowsAfterIt();
    void guideAfterPlaylist();
    void streamsKeepTheirHeaders();
    void sourceRemoved();
    void acting_data();
    void acting();
};

void TestStreamMatch::matching_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tvg-id is a guide channel's id") << u"tvg-id=\"cctv5\""_s << u"体育"_s << u"cctv5"_s;
    // tvg-id wins here even though tvg-name and the name both point to CCTV-1.
    QTest::newRow("tvg-id before tvg-name and name") << u"tvg-id=\"hunan\" tvg-name=\"CCTV1\""_s << u"CCTV-1"_s << u"hunan"_s;
    // "x9" is no guide id, so tvg-name CCTV5+ decides, while the name 体育赛事 matches nothing.
    QTest::newRow("unknown tvg-id, then tvg-name") << u"tvg-id=\"x9\" tvg-name=\"CCTV5+\""_s << u"体育赛事"_s << u"cctv5plus"_s;
    QTest::newRow("tvg-name before name") << u"tvg-name=\"湖南卫视\""_s << u"CCTV1"_s << u"hunan"_s;
    QTest::newRow("CCTV1 is CCTV-1 综合") << QString() << u"CCTV1"_s << u"cctv1.cn"_s;
    QTest::newRow("CCTV-1 高清 is CCTV-1 综合") << QString() << u"CCTV-1 高清"_s << u"cctv1.cn"_s;
    QTest::newRow("full-width letters") << QString() << u"ＣＣＴＶ－１"_s << u"cctv1.cn"_s;
    QTest::newRow("traditional characters") << QString() << u"湖南衛視"_s << u"hunan"_s;
    QTest::newRow("CCTV5 is not CCTV5+") << QString() << u"CCTV5"_s << u"cctv5"_s;
    QTest::newRow("CCTV5+ is not CCTV5") << QString() << u"CCTV5+"_s << u"cctv5plus"_s;
    QTest::newRow("CCTV1 is not CCTV10") << QString() << u"CCTV10"_s << u"cctv10"_s;
    QTest::newRow("no guide channel") << QString() << u"东方卫视"_s << QString();
    QTest::newRow("quality and status in brackets") << QString() << u"CCTV-5 (1080p) [Not 24/7]"_s << u"cctv5"_s;
    QTest::newRow("zero-padded, decorated") << QString() << u"♢CCTV-01"_s << u"cctv1.cn"_s;
    // An empty tvg-id is skipped, and the name 某台 matches no guide channel either, so the channel
    // stays unmatched.
    QTest::newRow("empty tvg-id matches nothing by id") << u"tvg-id=\"\""_s << u"某台"_s << QString();
}

void TestStreamMatch::matching()
{
    QFETCH(QString, attributes);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const PlaylistImportOutcome outcome = importPlaylist(
        u"http://p/list.m3u"_s, u"#EXTM3U\n#EXTINF:-1 %1,%2\nhttp://s/1.m3u8\n"_s.arg(attributes, name));
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    // value() also gives an empty string for a name that is not stored, so the unmatched rows pass
    // either way.
    QCOMPARE(matches().value(name), expected);
    // The guide's new import keeps the match.
    QVERIFY(importGuide(u"http://g/guide.xml"_s, guide(Channels)));
    QCOMPARE(matches().value(name), expected);
}

void TestStreamMatch::userChoiceKept()
{
    const QString list = u"#EXTM3U\n#EXTINF:-1,CCTV1\nhttp://s/1\n#EXTINF:-1,东方卫视\nhttp://s/2\n"_s;
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, list).ok);
    StreamTable &streams = *m_store->streams();
    // The rules' match undone, and an unmatched channel given one.
    QCOMPARE(streams.choose(u"http://p/a.m3u"_s, u"CCTV1"_s, {}, {}), GuideEdit::Done);
    QCOMPARE(streams.choose(u"http://p/a.m3u"_s, u"东方卫视"_s, {}, u"hunan"_s), GuideEdit::Done);
    // An unknown guide id fails, and the hunan choice made just before it stays, as the chosen
    // hash confirms.
    QCOMPARE(streams.choose(u"http://p/a.m3u"_s, u"东方卫视"_s, {}, u"no-such-channel"_s), GuideEdit::Failed);
    const QHash<QString, QString> chosen{{u"CCTV1"_s, QString()}, {u"东方卫视"_s, u"hunan"_s}};
    QCOMPARE(matches(), chosen);
    // Across the playlist's and the guide's re-imports.
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, list).ok);
    QVERIFY(importGuide(u"http://g/guide.xml"_s, guide(Channels)));
    QCOMPARE(matches(), chosen);
    // Another playlist's channel of the same name is not the user's choice.
    QVERIFY(importPlaylist(u"http://p/b.m3u"_s, u"#EXTM3U\n#EXTINF:-1,CCTV1\nhttp://s/3\n"_s).ok);
    // Choices are kept per source and name, so b.m3u's CCTV1 gets the rules' match instead.
    QCOMPARE(m_store->streams()->entry(u"http://p/b.m3u"_s, u"CCTV1"_s, {})->guideChannel, u"cctv1.cn"_s);
}

// A guide with two channels an alias line joins: an exact name goes to its own channel from a
// TXT and an M3U list alike, and a name only the alias knows is left to the user, who is shown
// the two first.
void TestStreamMatch::oneNameOneChannelWhicheverFile()
{
    // Each line joins its names, split by "|", into one alias group; since 海南卫视 and 旅游卫视 are both
    // guide channels, the alias alone cannot choose between them.
    m_rules.addTable(u"海南卫视|旅游卫视|Hainan TV\n卡酷少儿|卡酷动画|KAKU少儿\n"_s, u"test"_s);
    QVERIFY(importGuide(u"http://g/guide.xml"_s,
                        guide({{u"lvyou"_s, {u"旅游卫视"_s}}, {u"hainan"_s, {u"海南卫视"_s}}, {u"kaku"_s, {u"卡酷动画"_s}},
                               {u"kakushaoer"_s, {u"卡酷少儿"_s}}, {u"hunan"_s, {u"湖南卫视"_s}}})));
    // In the TXT form, a "name,#genre#" line opens a group, and each line after it is
    // "name,address".
    QVERIFY(importPlaylist(u"http://p/a.txt"_s, u"卫视,#genre#\n海南卫视,http://s/1\n卡酷少儿,http://s/2\n"_s).ok);
    QVERIFY(importPlaylist(u"http://p/b.m3u"_s, u"#EXTM3U\n#EXTINF:-1,海南卫视\nhttp://s/3\n#EXTINF:-1,卡酷少儿\nhttp://s/4\n"
                                                  u"#EXTINF:-1,Hainan TV\nhttp://s/5\n"_s).ok);
    const StreamTable &streams = *m_store->streams();
    for (const QString &list : {u"http://p/a.txt"_s, u"http://p/b.m3u"_s}) {
        QCOMPARE(streams.entry(list, u"海南卫视"_s, {})->guideChannel, u"hainan"_s);
        QCOMPARE(streams.entry(list, u"卡酷少儿"_s, {})->guideChannel, u"kakushaoer"_s);
    }
    // "Hainan TV" is known only through the alias, which covers both hainan and lvyou, so it stays
    // unmatched rather than taking either one.
    QCOMPARE(streams.entry(u"http://p/b.m3u"_s, u"Hainan TV"_s, {})->guideChannel, QString());

    ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [] { return Day; }, [] { return Midnight; }});
    auto render = [&](const OwnRequest &request) { return QString::fromUtf8(pages.render(OwnAddress::of(request))); };
    // The unmatched list names Hainan TV with the "都叫这个名字" note and both alias channels quoted;
    // 卡酷少儿 is matched, so it appears only on the full list.
    const QString unmatched = render(AllChannelsRequest{.unmatched = true});
    QVERIFY(unmatched.contains(u"Hainan TV"_s) && unmatched.contains(u"都叫这个名字"_s));
    QVERIFY(unmatched.contains(u"“旅游卫视”"_s) && unmatched.contains(u"“海南卫视”"_s));
    QVERIFY(!unmatched.contains(u"卡酷少儿"_s));
    QVERIFY(render(AllChannelsRequest{}).contains(u"卡酷少儿"_s));
    const QString choose = render(StreamMatchRequest{u"http://p/b.m3u"_s, u"Hainan TV"_s, {}, {}});
    const qsizetype hunan = choose.indexOf(u"匹配“湖南卫视”"_s);
    QVERIFY(hunan > 0);
    // hunan is outside the alias group, so finding it after both alias channels shows that the
    // alias's candidates are listed first.
    QVERIFY(choose.indexOf(u"匹配“旅游卫视”"_s) < hunan && choose.indexOf(u"匹配“海南卫视”"_s) < hunan);
}

// A playlist read before its guide is matched once the guide comes.
void TestStreamMatch::guideAfterPlaylist()
{
    // With no source left in the order, the guide's data goes too, as sourceRemoved shows for a
    // playlist, so the playlist below has nothing to match against.
    QVERIFY(m_store->setSourceOrder({}));
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, u"#EXTM3U\n#EXTINF:-1 tvg-name=\"CCTV5\",CCTV5 高清\nhttp://s/1\n"_s).ok);
    QCOMPARE(matches().value(u"CCTV5 高清"_s), QString());
    QVERIFY(importGuide(u"http://g/guide.xml"_s, guide(Channels)));
    // The new guide is matched through tvg-name "CCTV5", even though the shown name carries 高清.
    QCOMPARE(matches().value(u"CCTV5 高清"_s), u"cctv5"_s);
}

void TestStreamMatch::streamsKeepTheirHeaders()
{
    // The first channel gets its headers from #EXTVLCOPT lines before its address; the second puts
    // them after "|" in the address, as key=value pairs joined by "&".
    const QString list = u"#EXTM3U\n#EXTINF:-1 tvg-id=\"cctv5\" catchup=\"default\" catchup-source=\"http://s/r?b={utc}\" catchup-days=\"3\",体育\n"
                         "#EXTVLCOPT:http-user-agent=Box/1.0\n#EXTVLCOPT:http-referrer=http://ref/\nhttp://s/a.m3u8\n"
                         "#EXTINF:-1 tvg-id=\"cctv5\",体育 备用\nhttp://s/b.m3u8|User-Agent=Other&X-Key=1\n"_s;
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, list).ok);
    // Both playlist channels point to cctv5 by tvg-id, and the test reads them in playlist order.
    const QList<StreamTable::Entry> entries = m_store->streams()->streamsOf(u"cctv5"_s);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].streams.value(0).address, u"http://s/a.m3u8"_s);
    QCOMPARE(entries[0].streams.value(0).headers.userAgent, u"Box/1.0"_s);
    QCOMPARE(entries[0].streams.value(0).headers.referrer, u"http://ref/"_s);
    QCOMPARE(entries[0].catchup, (CatchupSettings{u"default"_s, u"http://s/r?b={utc}"_s, 3}));
    // User-Agent fills userAgent; any other key goes to others, with its order kept.
    QCOMPARE(entries[1].streams.value(0).headers.userAgent, u"Other"_s);
    QCOMPARE(entries[1].streams.value(0).headers.others, (QList<std::pair<QString, QString>>{{u"X-Key"_s, u"1"_s}}));
    // The days come from catchup-days="3" on the first channel.
    QCOMPARE(m_store->streams()->watchable().value(u"cctv5"_s).days, 3);

    // The column's text keeps whatever a value holds: quotes, backslashes, control characters.
    PlaylistStream odd;
    odd.address = u"http://s/\"a\"\\b/直播.m3u8"_s;
    odd.headers.userAgent = u"Box \"1\"\u0001"_s;
    odd.headers.others = {{u"X-Key"_s, u"\\\"\t"_s}, {u"X-Two"_s, QString()}};
    odd.label = u"备用 \"1\"\\"_s;
    // The empty PlaylistStream is passed as well, so an all-empty record has to survive the text
    // form as its own element instead of being lost.
    const QList<PlaylistStream> back = StreamTable::streamsFrom(StreamTable::streamsText({odd, PlaylistStream{}}).toUtf8());
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0].address, odd.address);
    QCOMPARE(back[0].headers.userAgent, odd.headers.userAgent);
    QCOMPARE(back[0].headers.referrer, QString());
    QCOMPARE(back[0].headers.others, odd.headers.others);
    QCOMPARE(back[0].label, odd.label);
    QCOMPARE(back[1].address, QString());
}

void TestStreamMatch::sourceRemoved()
{
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, u"#EXTM3U\n#EXTINF:-1,CCTV1\nhttp://s/1\n"_s).ok);
    QVERIFY(m_store->streams()->watchable().contains(u"cctv1.cn"_s));
    // The order keeps only the guide, so the playlist left out of it loses both its entries and
    // what they made watchable.
    QVERIFY(m_store->setSourceOrder({u"http://g/guide.xml"_s}));
    QVERIFY(m_store->streams()->entries({}, 10).isEmpty());
    QVERIFY(m_store->streams()->watchable().isEmpty());
}

// Actions go to Listings::act in order; played lists "address|user agent" for each play; said is
// matched as a prefix of the last reply, and only for rows with one action.
void TestStreamMatch::acting_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<QString>("said");
    // In acting, now is noon, so 20:00 has not begun while the programme from 8:00 to 9:00 is
    // over.
    const QString at20 = QString::number(Midnight + 20 * Hour);
    const QString at8 = QString::number(Midnight + 8 * Hour);

    QTest::newRow("watch: the first address")
        << QStringList{u"orvinta:watch?channel=cctv5"_s} << QStringList{u"http://s/a.m3u8|Box/1.0"_s}
        << u"正在播放 线路 1（第 1 个源，共 2 个）。已用 mpv 打开。"_s;
    // Each n=2 moves on from the source last played and wraps after the second, giving a, b, a, b;
    // said goes unchecked because the row has four actions.
    QTest::newRow("换一个源 goes on, then round")
        << QStringList{u"orvinta:watch?channel=cctv5"_s, u"orvinta:watch?channel=cctv5&n=2"_s, u"orvinta:watch?channel=cctv5&n=2"_s,
                       u"orvinta:watch?channel=cctv5&n=2"_s}
        << QStringList{u"http://s/a.m3u8|Box/1.0"_s, u"http://s/b.m3u8|"_s, u"http://s/a.m3u8|Box/1.0"_s, u"http://s/b.m3u8|"_s}
        << u"已用 mpv 打开。（第 1 个源，共 2 个）"_s;
    // The template's b and e take the programme's start and stop in UTC, 08:00 and 09:00, and the
    // first source's user agent goes along with the replay address.
    QTest::newRow("replay a past programme, times in UTC")
        << QStringList{u"orvinta:replay?channel=cctv5&start="_s + at8}
        << QStringList{u"http://s/r?b=20261213080000&e=20261213090000|Box/1.0"_s} << u"已用 mpv 打开。"_s;
    QTest::newRow("replay what has not begun")
        << QStringList{u"orvinta:replay?channel=cctv5&start="_s + at20} << QStringList{} << u"无法回看“CCTV-5 20”：节目还没有开始，不能回看。"_s;
    // The channel matched to hunan plays, but its line has no catchup attributes.
    QTest::newRow("replay where the playlist has none")
        << QStringList{u"orvinta:replay?channel=hunan&start="_s + at8} << QStringList{} << u"这个频道不能回看。"_s;
    // cctv1.cn's catchup source is not an address template, so nothing is played and the reply
    // starts with 无法回看.
    QTest::newRow("a broken template")
        << QStringList{u"orvinta:replay?channel=cctv1.cn&start="_s + at8} << QStringList{} << u"无法回看"_s;
    // cctv10 is in the guide, but no playlist line matches it.
    QTest::newRow("watch a channel no playlist plays")
        << QStringList{u"orvinta:watch?channel=cctv10"_s} << QStringList{} << u"没有这个频道的播放地址。"_s;
}

// 改匹配 while an import holds the guide's file: kept at once and said so; once the update is
// over, the entries follow it.
void TestStreamMatch::choiceDuringAnImportFollowsAfterIt()
{
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, u"#EXTM3U\n#EXTINF:-1,东方卫视\nhttp://s/2\n"_s).ok);
    // The store is closed, so that Listings and the two stores below can each open the file
    // themselves.
    m_store.reset();
    Listings listings(Listings::Settings{m_dir.path(), m_dir.filePath(u"guide.sqlite"_s), m_dir.path(),
                                         [] { return Midnight; }, [] { return Day; }, {}, nullptr});
    const QUrl match = OwnAddress::of(MatchStreamAction{u"http://p/a.m3u"_s, u"东方卫视"_s, {}, u"hunan"_s});
    ListingsStore importer(m_dir.filePath(u"guide.sqlite"_s));
    QVERIFY(importer.open());
    {
        // A second connection holds an import for another guide address, which keeps the guide's
        // file busy while act runs.
        StoreImport holding(importer, u"http://g/other.xml"_s, Midnight);
        QVERIFY(holding.ok());
        const QString said = listings.act(match);
        // The choice is accepted at once, and the reply says it takes effect once the update is
        // done.
        QVERIFY2(said.contains(u"节目单更新完后生效"_s), qPrintable(said));
    }
    ListingsStore reader(m_dir.filePath(u"guide.sqlite"_s));
    QVERIFY(reader.open());
    // The hold ended with the block, but the entry still shows no match, because the choice waits
    // for the update's end.
    QVERIFY(reader.streams()->entry(u"http://p/a.m3u"_s, u"东方卫视"_s, {})->guideChannel.isEmpty());
    // Emitting finished on the updater is what applies the held choice, so a separate reader then
    // sees hunan.
    emit listings.updater().finished(QString(), false);
    QCOMPARE(reader.streams()->entry(u"http://p/a.m3u"_s, u"东方卫视"_s, {})->guideChannel, u"hunan"_s);
}

void TestStreamMatch::acting()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, played);
    QFETCH(QString, said);
    // 体育 matches cctv5 by tvg-id and carries the template; 体育 备用 matches it by tvg-name, giving
    // cctv5 two sources in this order; 湖南卫视 has no catchup; CCTV1's catchup source is a
    // javascript: address.
    const QString list =
        u"#EXTM3U\n#EXTINF:-1 tvg-id=\"cctv5\" catchup=\"default\" catchup-source=\"http://s/r?b=${(b)yyyyMMddHHmmss|UTC}&e=${(e)yyyyMMddHHmmss|UTC}\",体育\n"
        "#EXTVLCOPT:http-user-agent=Box/1.0\nhttp://s/a.m3u8\n"
        "#EXTINF:-1 tvg-name=\"CCTV5\",体育 备用\nhttp://s/b.m3u8\n"
        "#EXTINF:-1,湖南卫视\nhttp://s/h.m3u8\n"
        "#EXTINF:-1 catchup=\"default\" catchup-source=\"javascript:alert(1)\",CCTV1\nhttp://s/1.m3u8\n"_s;
    QVERIFY(importPlaylist(u"http://p/a.m3u"_s, list).ok);
    m_store.reset();

    RecordingPlayer player;
    const qint64 now = Midnight + 12 * Hour;
    Listings listings(Listings::Settings{m_dir.path(), m_dir.filePath(u"guide.sqlite"_s), m_dir.path(), [now] { return now; },
                                         [] { return Day; }, {}, &player});
    QString last;
    for (const QString &action : actions)
        last = listings.act(QUrl(action));
    QStringList got;
    for (const auto &[address, headers] : player.played)
        got << address + u'|' + headers.userAgent;
    QCOMPARE(got, played);
    if (actions.size() == 1)
        QVERIFY2(last.startsWith(said), qPrintable(last));
}

QTEST_GUILESS_MAIN(TestStreamMatch)
#include "tst_stream_match.moc"
