// Playlist groups on the grid and 全部频道: a group limits them, radio (radio="true" or a group the
// user marks) is listed apart, a playlist's channel number or place orders its channels, and the
// user's marks outlive the playlist's re-import.
#include "listings/Listings.h"
#include "listings/names/ChannelNameRules.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/PlaylistImport.h"

#include <QBuffer>
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Day and Now pin the date and time that every import and page render sees, so the output does not
// follow the real clock; Now is noon UTC on Day, after the guide's programmes, which run from
// 10:00 to 11:00 UTC.
const QDate Day(2026, 12, 13);
const qint64 Now = QDateTime(Day, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
// Group marks are keyed by this playlist address: importPlaylist, mark() and MarkGroupAction all
// pass this same string. Its '&' in the query means any link to it in a page is written with
// '&amp;', which href() reproduces.
const QString Source = u"http://p/list.m3u?a=1&b=2"_s;

// Eight guide channels as id and display-name pairs; g1 and g2 have no playlist entry, so on the
// grid they come after every playlist channel, ordered by name ("Alpha TV" before "Beta").
const QList<std::pair<QString, QString>> Channels{
    {u"c1"_s, u"CCTV-1"_s}, {u"c2"_s, u"CCTV-2"_s}, {u"s1"_s, u"湖南卫视"_s}, {u"s2"_s, u"浙江卫视"_s},
    {u"r1"_s, u"中国之声"_s}, {u"n1"_s, u"新闻广播"_s}, {u"g1"_s, u"Alpha TV"_s}, {u"g2"_s, u"Beta"_s},
};

// Builds an XMLTV document with one channel element and one programme per Channels entry, so every
// channel has a programme on Day and appears on the grid.
QByteArray guide()
{
    QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"_s;
    for (const auto &[id, name] : Channels)
        xml += u"<channel id=\"%1\"><display-name>%2</display-name></channel>\n"_s.arg(id, name);
    for (const auto &[id, name] : Channels)
        xml += u"<programme channel=\"%1\" start=\"20261213100000 +0000\" stop=\"20261213110000 +0000\"><title>%2 新闻</title></programme>\n"_s
                   .arg(id, name);
    // The names include Chinese, so the finished document is encoded as UTF-8 to match the
    // encoding its header declares.
    return (xml + u"</tv>\n"_s).toUtf8();
}

// In the playlist's order 浙江 before 湖南 (the names' order is the other way), CCTV-2 numbered
// before CCTV-1; 中国之声 radio by its entry, 新闻台 a group the user may mark.
const QString Playlist = u"#EXTM3U\n"
                         "#EXTINF:-1 tvg-id=\"s2\" group-title=\"卫视\",浙江卫视\nhttp://s/s2\n"
                         "#EXTINF:-1 tvg-id=\"s1\" group-title=\"卫视\",湖南卫视\nhttp://s/s1\n"
                         "#EXTINF:-1 tvg-id=\"c2\" tvg-chno=\"2\" group-title=\"央视\",CCTV-2\nhttp://s/c2\n"
                         "#EXTINF:-1 tvg-id=\"c1\" tvg-chno=\"10\" group-title=\"央视\",CCTV-1\nhttp://s/c1\n"
                         "#EXTINF:-1 tvg-id=\"r1\" radio=\"true\" group-title=\"音乐\",中国之声\nhttp://s/r1\n"
                         "#EXTINF:-1 tvg-id=\"n1\" group-title=\"新闻台\",新闻广播\nhttp://s/n1\n"_s;

// Collects capture group 1 of every non-overlapping match in document order, so comparing the
// result also checks the order of rows.
QStringList matches(const QRegularExpression &pattern, const QString &html)
{
    QStringList found;
    for (const QRegularExpressionMatch &m : pattern.globalMatch(html))
        found << m.captured(1);
    return found;
}
// Matches a grid row header, skips the optional favourite link before the channel link, and
// captures the channel link's text, which is the name shown.
QStringList gridRows(const QString &html)
{
    static const QRegularExpression row(uR"re(<th class="ch" scope="row">(?:<a class="fav"[^>]*>[^<]*</a>)?<a [^>]*>([^<]*)</a>)re"_s);
    return matches(row, html);
}
// On 全部频道 each item always has a favourite link first, so unlike the grid pattern it is not
// optional; the name is the text of the link that follows.
QStringList channelItems(const QString &html)
{
    static const QRegularExpression item(u"<li><a class=\"fav\"[^>]*>[^<]*</a><a [^>]*>([^<]*)</a>"_s);
    return matches(item, html);
}
// Builds the exact attribute text a page holds for a request: the encoded URL, HTML-escaped so '&'
// becomes '&amp;', in double quotes.
QString href(const OwnRequest &request)
{
    return u"href=\""_s + QString::fromUtf8(OwnAddress::of(request).toEncoded()).toHtmlEscaped() + u'"';
}
} // namespace

class TestStreamGroups : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole test object; init deletes the database files in it instead of
    // making a new directory.
    QTemporaryDir m_dir;
    // Held by pointer so init can replace it and marksKept can open a new store on the same file
    // to stand in for a restart.
    std::unique_ptr<ListingsStore> m_store;
    ChannelNameRules m_rules;

    // Each call reads the same Playlist under the same Source and Now, so a second call re-imports
    // the same playlist, which marksKept relies on; only the ok flag is returned.
    bool importPlaylist()
    {
        QBuffer list;
        list.setData(Playlist.toUtf8());
        list.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = Source;
        return ::importPlaylist(list, *m_store, source, Now, m_rules).ok;
    }
    QString render(const OwnRequest &request)
    {
        // The context holds callbacks, not values, so the store callback reads m_store when a page
        // is rendered and sees a store that was replaced after init.
        ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [] { return Day; }, [] { return Now; }});
        return QString::fromUtf8(pages.render(OwnAddress::of(request)));
    }
    // Names of the groups whose radio flag is set, in the order groups() gives them, which the
    // expected lists in marksKept follow.
    QStringList radioGroups() const
    {
        QStringList radio;
        for (const StreamGroups::Group &group : m_store->streams()->groups().groups())
            if (group.radio)
                radio << group.name;
        return radio;
    }

private slots:
    // Removing both database files gives each data row a store with no marks, favourites or
    // streams left from the row before; the guide and then the playlist are imported so every row
    // starts from the same channels.
    void init()
    {
        QFile::remove(m_dir.filePath(u"guide.sqlite"_s));
        QFile::remove(m_dir.filePath(u"guide-user.sqlite"_s));
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(u"guide.sqlite"_s));
        QVERIFY(m_store->open());
        QBuffer file;
        file.setData(guide());
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = u"http://g/guide.xml"_s;
        QVERIFY(importListings(file, *m_store, source, Now, {}, &m_rules).ok);
        QVERIFY(importPlaylist());
    }
    // Destroys the store before the next init deletes its files.
    void cleanup() { m_store.reset(); }

    void groupsLimitAndOrder_data();
    void groupsLimitAndOrder();
    void marksKept_data();
    void marksKept();
};

// Columns: a group filter (empty for none), whether the radio list is asked for, a channel id to
// mark as favourite (empty for none), and the names expected in order.
void TestStreamGroups::groupsLimitAndOrder_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("radio");
    QTest::addColumn<QString>("favourite");
    QTest::addColumn<QStringList>("rows");

    // CCTV-2 (tvg-chno 2) comes before CCTV-1 (10); the unnumbered 浙江 and 湖南 follow in playlist
    // order; the guide-only channels come last by name. 中国之声 and 新闻广播 are left out because one has
    // radio="true" and the test marks the other's group radio.
    QTest::newRow("TV: numbered, then the playlist's place, then the guide's names")
        << QString() << false << QString()
        << QStringList{u"CCTV-2"_s, u"CCTV-1"_s, u"浙江卫视"_s, u"湖南卫视"_s, u"Alpha TV"_s, u"Beta"_s};
    QTest::newRow("a group") << u"央视"_s << false << QString() << QStringList{u"CCTV-2"_s, u"CCTV-1"_s};
    QTest::newRow("another group") << u"卫视"_s << false << QString() << QStringList{u"浙江卫视"_s, u"湖南卫视"_s};
    QTest::newRow("radio: an entry's own and a marked group")
        << QString() << true << QString() << QStringList{u"中国之声"_s, u"新闻广播"_s};
    // A group named directly lists its channels even when it is a radio group and radio is false.
    QTest::newRow("a radio group") << u"音乐"_s << false << QString() << QStringList{u"中国之声"_s};
    // A group no channel belongs to yields no rows; the current-group check below is waived for
    // it.
    QTest::newRow("a group of no guide channel") << u"无此组"_s << false << QString() << QStringList{};
    // n1's group is marked radio, yet as a favourite it is listed first on the TV grid.
    QTest::newRow("a radio channel of mine stays first on TV")
        << QString() << false << u"n1"_s
        << QStringList{u"新闻广播"_s, u"CCTV-2"_s, u"CCTV-1"_s, u"浙江卫视"_s, u"湖南卫视"_s, u"Alpha TV"_s, u"Beta"_s};
    // g1 has no playlist group, so filtering by 央视 leaves it out even though it is a favourite.
    QTest::newRow("my channel outside the group is not in it") << u"央视"_s << false << u"g1"_s
                                                             << QStringList{u"CCTV-2"_s, u"CCTV-1"_s};
}

void TestStreamGroups::groupsLimitAndOrder()
{
    QFETCH(QString, group);
    QFETCH(bool, radio);
    QFETCH(QString, favourite);
    QFETCH(QStringList, rows);
    // Marked in every row, so 新闻台 is radio whatever the row asks for.
    QVERIFY(m_store->streams()->groups().mark(Source, u"新闻台"_s, true));
    if (!favourite.isEmpty())
        QVERIFY(m_store->setFavourite(favourite, true));
    const QString grid = render(GridRequest{Day, 1, group, radio});
    QCOMPARE(gridRows(grid), rows);
    // 全部频道 lists the same channels in the same order, so that its links find their rows.
    const QString all = render(AllChannelsRequest{{}, {}, 1, group, radio});
    QCOMPARE(channelItems(all), rows);
    // The group links lead from one to another, the one shown is no link.
    for (const QString &page : {grid, all}) {
        QVERIFY2(page.contains(u"<p class=\"groups\">分组："_s), qPrintable(page));
        // The label of the list being shown: 广播 for radio, 电视 for no group, otherwise the group's
        // own name; it must appear as the current page, not as a link.
        const QString current = radio ? u"广播"_s : group.isEmpty() ? u"电视"_s : group;
        QVERIFY2(group == u"无此组" || page.contains(u"<strong aria-current=\"page\">%1</strong>"_s.arg(current)), qPrintable(page));
    }
    // Each page links to the 卫视 group except when 卫视 is the one shown; href() gives the escaped
    // form the page holds.
    QVERIFY(all.contains(href(AllChannelsRequest{{}, {}, 1, u"卫视"_s})) || group == u"卫视");
    // The grid links to the radio grid for the same day except when it already shows radio.
    QVERIFY(grid.contains(u"orvinta:grid?day=2026-12-13&amp;radio=1"_s) || radio);
}

// Each row applies its "group=flag" marks in turn, then expects these radio groups and this reply
// to the last mark.
void TestStreamGroups::marksKept_data()
{
    QTest::addColumn<QStringList>("marks"); // group=1 (radio) or group=0 (TV), in turn
    QTest::addColumn<QStringList>("radioGroups");
    QTest::addColumn<QString>("said");

    // 新闻台 joins 音乐, which is radio from its entry's radio="true"; the order follows groups().
    QTest::newRow("a group marked radio") << QStringList{u"新闻台=1"_s} << QStringList{u"音乐"_s, u"新闻台"_s} << u"分组“新闻台”已设为广播。"_s;
    // Marking 音乐 as TV overrides its entry's radio attribute, which leaves no radio group.
    QTest::newRow("radio=\"true\" marked TV") << QStringList{u"音乐=0"_s} << QStringList{} << u"分组“音乐”已设为电视。"_s;
    QTest::newRow("radio, then TV again") << QStringList{u"卫视=1"_s, u"卫视=0"_s} << QStringList{u"音乐"_s}
                                          << u"分组“卫视”已设为电视。"_s;
    // A group the playlist lacks cannot be marked; the reply refuses and the radio groups stay as
    // imported.
    QTest::newRow("a group the playlist lacks") << QStringList{u"无此组=1"_s} << QStringList{u"音乐"_s}
                                                << u"无法改动分组“无此组”。"_s;
}

void TestStreamGroups::marksKept()
{
    QFETCH(QStringList, marks);
    QFETCH(QStringList, radioGroups);
    QFETCH(QString, said);
    QString last;
    {
        // Listings lives only in this block, so it is gone before the checks read the store file
        // through m_store; no player is given.
        Listings listings(Listings::Settings{m_dir.path(), m_dir.filePath(u"guide.sqlite"_s), m_dir.path(), [] { return Now; },
                                             [] { return Day; }, {}, nullptr});
        for (const QString &mark : marks) {
            const QStringList parts = mark.split(u'=');
            // parts[0] is the group and parts[1] is "1" for radio, anything else for TV; only the
            // reply to the last act is kept.
            last = listings.act(OwnAddress::of(MarkGroupAction{Source, parts[0], parts[1] == u"1"}));
        }
    }
    QCOMPARE(last, said);
    QCOMPARE(this->radioGroups(), radioGroups);
    // The playlist read again and the program started again keep them.
    QVERIFY(importPlaylist());
    m_store = std::make_unique<ListingsStore>(m_dir.filePath(u"guide.sqlite"_s));
    QVERIFY(m_store->open());
    QCOMPARE(this->radioGroups(), radioGroups);
    // 全部频道 lists each radio group under 广播, offering to make it TV again.
    const QString all = render(AllChannelsRequest{});
    for (const QString &group : radioGroups) {
        // Each radio group's heading must come after the 广播 heading.
        QVERIFY2(all.indexOf(u"<h2>广播</h2>"_s) < all.indexOf(u"<h3>%1</h3>"_s.arg(group)), qPrintable(all));
        // Each radio group offers a link that marks it TV again.
        QVERIFY2(all.contains(href(MarkGroupAction{Source, group, false})), qPrintable(all));
    }
    // The 广播 heading appears only when at least one group is radio.
    QCOMPARE(all.contains(u"<h2>广播</h2>"_s), !radioGroups.isEmpty());
}

QTEST_GUILESS_MAIN(TestStreamGroups)
#include "tst_stream_groups.moc"
