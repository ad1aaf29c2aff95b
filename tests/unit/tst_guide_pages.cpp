/*
 * Tests the guide's HTML pages and the helpers around them. initTestCase imports one guide, whose
 * texts carry markup, into a store that every slot shares. render() builds a new ListingsPages per
 * call, whose lambdas read m_day and m_now when a page is rendered. Slots that move m_day put it
 * back to the 13th, because later slots expect that day. Other slots check the channel-name key,
 * the panel's channels.dat map, the station-page fallback, the now page and how listings sources
 * are cleaned and stored.
 */
#include "listings/Listings.h"
#include "listings/channels/ChannelMap.h"
#include "listings/names/NameFolding.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/NowPage.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/ListingsSources.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {
// A guide whose texts try to break out of the page, and a channel id with a "+".
const QByteArray Hostile = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
<channel id="cctv5+.cn"><display-name>CCTV-5+ &lt;script&gt;alert(1)&lt;/script&gt;</display-name>
<url>javascript:alert(1)</url></channel>
<channel id="news.cn"><display-name>新闻台</display-name><url>http://news.example.cn/</url></channel>
<programme start="20261213100000 +0800" stop="20261213110000 +0800" channel="cctv5+.cn">
<title>&lt;img src=x onerror=alert(1)&gt; 足球</title><desc>"quoted" &amp; 'single'</desc></programme>
<programme start="20261213110000 +0800" stop="20261213120000 +0800" channel="cctv5+.cn"><title>篮球</title></programme>
<programme start="20261214100000 +0800" stop="20261214110000 +0800" channel="cctv5+.cn"><title>明日足球</title></programme>
<programme start="20261213100000 +0800" stop="20261213110000 +0800" channel="news.cn"><title>足球新闻</title></programme>
</tv>
)";
} // namespace

class TestGuidePages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ListingsStore> m_store;
    QDate m_day{2026, 12, 13};
    // Set to 10:30 Shanghai time on the 13th, halfway through the two 10:00–11:00 programmes.
    qint64 m_now = 0;

    QString render(const QUrl &url)
    {
        ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [this] { return m_day; },
                                                   [this] { return m_now; }});
        return QString::fromUtf8(pages.render(url));
    }

private slots:
    void initTestCase()
    {
        // Shanghai time lines the local times on the pages up with the +0800 times in the file, so
        // 10:00–11:00 shows as written.
        qputenv("TZ", "Asia/Shanghai");
        m_now = QDateTime(QDate(2026, 12, 13), QTime(10, 30), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch();
        m_store = std::make_unique<ListingsStore>(m_dir.filePath(QStringLiteral("guide.sqlite")));
        QVERIFY(m_store->open());
        QBuffer file;
        file.setData(Hostile);
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = QStringLiteral("test");
        QVERIFY(importListings(file, *m_store, source, m_now).ok);
        // The search slots need the index; the import alone does not fill it for them.
        QVERIFY(m_store->rebuildSearchIndex());
    }

    // Every page: escaped texts, no script allowed, nothing loaded from elsewhere.
    void pagesAreInert_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("channels") << OwnAddress::of(AllChannelsRequest{});
        // The filter "<b>" must come back escaped, or the check for "<b>" would find it.
        QTest::newRow("channels filtered") << OwnAddress::of(AllChannelsRequest{QStringLiteral("<b>")});
        QTest::newRow("channel") << OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5+.cn"), .day = m_day});
        QTest::newRow("search") << OwnAddress::of(SearchRequest{QStringLiteral("足球")});
        QTest::newRow("search for markup") << OwnAddress::of(SearchRequest{QStringLiteral("<script>")});
        QTest::newRow("grid") << OwnAddress::of(GridRequest{.day = m_day});
        QTest::newRow("programme") << OwnAddress::of(ProgrammeRequest{
            QStringLiteral("cctv5+.cn"), QDateTime(m_day, QTime(10, 0), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch()});
        // An address with markup in its query must still produce an inert page.
        QTest::newRow("unknown") << QUrl(QStringLiteral("orvinta:nothing?<x>"));
    }
    void pagesAreInert()
    {
        QFETCH(QUrl, url);
        const QString html = render(url);
        // Every page carries this policy: no scripts, only inline style, and images and forms only
        // from the orvinta: scheme.
        QVERIFY(html.contains(QStringLiteral("Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
                                             "img-src orvinta:; form-action orvinta:\">")));
        // None of the markup hidden in the guide or the addresses appears raw. On failure the page
        // is printed.
        QVERIFY2(!html.contains(QStringLiteral("<script")) && !html.contains(QStringLiteral("<img"))
                     && !html.contains(QStringLiteral("<b>")) && !html.contains(QStringLiteral("javascript:")),
                 qPrintable(html));
    }

    void channelDay()
    {
        // No day given: the guide day; "+" in the id survives the address.
        m_day = QDate(2026, 12, 13);
        // No day in the request means the guide day. The id "cctv5+.cn" must arrive with its "+"
        // rather than a space.
        const QString today = render(OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5+.cn")}));
        QVERIFY(today.contains(QStringLiteral("2026年12月13日 星期日")));
        QVERIFY(today.contains(QStringLiteral("篮球")));
        QVERIFY(!today.contains(QStringLiteral("明日足球")));
        // On air now, in local time.
        QVERIFY(today.contains(QStringLiteral("<tr class=\"now\"><td class=\"time\">10:00–11:00</td>")));
        QVERIFY(today.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt; 足球")));
        // Either escape of the single quote is accepted; double quotes and the ampersand must be
        // escaped.
        QVERIFY(today.contains(QStringLiteral("&quot;quoted&quot; &amp; &#39;single&#39;")) || today.contains(QStringLiteral("&quot;quoted&quot; &amp; 'single'")));
        // Links to the neighbouring days.
        QVERIFY(today.contains(QStringLiteral("day=2026-12-14")) && today.contains(QStringLiteral("day=2026-12-12")));

        // On the 14th, now (10:30 on the 13th) falls outside the day, so no row is marked as on
        // air.
        m_day = QDate(2026, 12, 14);
        const QString tomorrow = render(OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("cctv5+.cn")}));
        QVERIFY(tomorrow.contains(QStringLiteral("明日足球")));
        QVERIFY(!tomorrow.contains(QStringLiteral("class=\"now\"")));
        m_day = QDate(2026, 12, 13);

        // The ordinary http url becomes the link on the channel's name; the javascript: one never
        // appears (see pagesAreInert).
        QVERIFY(render(OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("news.cn")}))
                    .contains(QStringLiteral("<a href=\"http://news.example.cn/\">新闻台</a>")));
        QVERIFY(render(OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("missing.cn")})).contains(QStringLiteral("没有这个频道")));
    }

    void searchGroupsByDayAndChannel()
    {
        const QString html = render(OwnAddress::of(SearchRequest{QStringLiteral("足球")}));
        const qsizetype day13 = html.indexOf(QStringLiteral("<h2>2026年12月13日 星期日</h2>"));
        const qsizetype day14 = html.indexOf(QStringLiteral("<h2>2026年12月14日 星期一</h2>"));
        QVERIFY(day13 > 0 && day14 > day13);
        QCOMPARE(html.count(QStringLiteral("<h3>")), 3); // two channels on the 13th, one on the 14th
        QVERIFY(html.indexOf(QStringLiteral("明日足球")) > day14);
        // A form sends spaces as "+": the query has a space, not a plus.
        QVERIFY(render(QUrl(QStringLiteral("orvinta:search?q=%E8%B6%B3+%E7%90%83"))).contains(QStringLiteral("value=\"足 球\"")));
        QVERIFY(render(OwnAddress::of(SearchRequest{QStringLiteral("网球")})).contains(QStringLiteral("没有找到“网球”")));
        // From the guide day on.
        m_day = QDate(2026, 12, 14);
        const QString tomorrow = render(OwnAddress::of(SearchRequest{QStringLiteral("足球")}));
        m_day = QDate(2026, 12, 13);
        QVERIFY(tomorrow.contains(QStringLiteral("明日足球")) && !tomorrow.contains(QStringLiteral("足球新闻")));
    }

    void channelsFilter()
    {
        const QString html = render(OwnAddress::of(AllChannelsRequest{QStringLiteral("新闻")}));
        QVERIFY(html.contains(QStringLiteral("新闻台")));
        QVERIFY(!html.contains(QStringLiteral("CCTV-5+")));
        // The count line covers only the channels the filter kept.
        QVERIFY(html.contains(QStringLiteral("1 个频道")));
    }

    void noStore()
    {
        // The store getter returns null, as when the database cannot be opened, and the page
        // reports that instead of failing.
        ListingsPages pages(ListingsPages::Context{[] { return static_cast<ListingsStore *>(nullptr); },
                                                   [] { return QDate(2026, 12, 13); }, [] { return qint64(0); }});
        QVERIFY(QString::fromUtf8(pages.render(OwnAddress::of(AllChannelsRequest{}))).contains(QStringLiteral("无法打开节目单数据库")));
    }

    // Listings files spell a channel many ways; look-alikes stay apart, both ways round.
    void channelNames_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("hyphen") << "CCTV-5" << "CCTV5" << true;
        QTest::newRow("space and name") << "CCTV 5 体育" << "cctv-5体育" << true;
        QTest::newRow("full width") << "ＣＣＴＶ－５" << "CCTV5" << true;
        QTest::newRow("high definition") << "CCTV5 高清" << "CCTV-5" << true;
        QTest::newRow("HD") << "CCTV-5HD" << "cctv5" << true;
        QTest::newRow("plus is another channel") << "CCTV5+" << "CCTV5" << false;
        QTest::newRow("plus, full width") << "CCTV-5＋" << "CCTV5" << false;
        QTest::newRow("plus HD is plus") << "CCTV5+ HD" << "CCTV-5+" << true;
        QTest::newRow("1 is not 10") << "CCTV1" << "CCTV10" << false;
        QTest::newRow("10 is not 1") << "CCTV-10" << "CCTV-1" << false;
        QTest::newRow("1 is not 17") << "CCTV 1" << "CCTV 17" << false;
        // A name that is only "HD" must not be reduced to a key equal to the empty name's.
        QTest::newRow("HD alone is a name") << "HD" << "" << false;
    }
    void channelNames()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Both directions are compared so that the key comparison is symmetric.
        QCOMPARE(channelNameKey(a) == channelNameKey(b), same);
        QCOMPARE(channelNameKey(b) == channelNameKey(a), same);
    }

    void panelEntriesFindTheirChannels()
    {
        QTemporaryDir programDir;
        QFile map(programDir.filePath(QStringLiteral("channels.dat")));
        QVERIFY(map.open(QIODevice::WriteOnly));
        // channels.dat is written in GB18030 with CRLF line ends: a [CHANNELS] section whose
        // entries list their names separated by "|".
        map.write(QStringEncoder("GB18030").encode(QStringLiteral(
            "[CHANNELS]\r\nCCTV5=CCTV5|CCTV5体育|中央电视台体育频道\r\nNEWS=新闻台\r\nCCTV1=CCTV1|CCTV1综合\r\n")));
        map.close();
        // Entries keep the panel's order, CCTV1, NEWS, CCTV5, rather than the file's, and drop
        // NOWHERE, which the file lacks.
        const ChannelMap channels(programDir.path(), {QStringLiteral("CCTV1"), QStringLiteral("NEWS"), QStringLiteral("CCTV5"),
                                                      QStringLiteral("NOWHERE")});
        QCOMPARE(channels.entries(), (QStringList{"CCTV1", "NEWS", "CCTV5"}));
        // The guide has "CCTV-5+ …" and "新闻台" only: CCTV5 is not CCTV5+.
        QCOMPARE(channels.channelOf(QStringLiteral("CCTV5"), *m_store), QString());
        QCOMPARE(channels.channelOf(QStringLiteral("NEWS"), *m_store), QStringLiteral("news.cn"));
        QCOMPARE(channels.knownChannels(*m_store), QStringList{QStringLiteral("news.cn")});
    }

    // A station's page that fails leads to the guide's page of its channel: the station the
    // panel opened the guide for, or the one the guide file names; with no source, nothing.
    void stationPageLeadsToTheGuide()
    {
        QTemporaryDir programDir;
        QFile map(programDir.filePath(QStringLiteral("channels.dat")));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write(QStringEncoder("GB18030").encode(QStringLiteral("[CHANNELS]\r\nNEWS=新闻台\r\n")));
        map.close();
        // Each call builds a new Listings, so it sees UserSettings.dat as it stands at that
        // moment. The only panel entry is NEWS.
        auto guide = [&] {
            return std::make_unique<Listings>(Listings::Settings{programDir.path(), m_store->path(), programDir.path(),
                                                                 [this] { return m_now; }, [this] { return m_day; },
                                                                 {QStringLiteral("NEWS")}});
        };
        const QString station = QStringLiteral("http://tv.example.cn/news/20261213.htm");
        QVERIFY(!guide()->pageForStation(station));

        QFile settings(programDir.filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Adds a listings source; until now the program had none, and pageForStation gave nothing.
        settings.write("[XMLTV]\r\nSOURCE1=/srv/guide.xml\r\n");
        settings.close();
        const auto withSource = guide();
        // A source alone is not enough. The station only leads to the guide once localPageFor has
        // opened the guide for NEWS with that station's address.
        QVERIFY(!withSource->pageForStation(station));
        QVERIFY(!withSource->localPageFor(QStringLiteral("NEWS"), station).isEmpty());
        const auto page = withSource->pageForStation(station);
        QVERIFY(page);
        // The page address parses back into a day request for news.cn, and the pair's second
        // member is the channel's display name.
        const auto request = OwnAddress::parse(page->first);
        QVERIFY(request && std::holds_alternative<ChannelDayRequest>(*request));
        QCOMPARE(std::get<ChannelDayRequest>(*request).channel, QStringLiteral("news.cn"));
        QCOMPARE(page->second, QStringLiteral("新闻台"));
        // The guide file's own address of the channel, a trailing slash aside.
        QCOMPARE(withSource->pageForStation(QStringLiteral("http://news.example.cn")).value_or(std::pair<QUrl, QString>()).second,
                 QStringLiteral("新闻台"));
        QVERIFY(!withSource->pageForStation(QStringLiteral("http://tv.example.cn/other.htm")));
    }

    void whatIsOnNow()
    {
        // The fourth member supplies the panel's channels; here news.cn, which the now page must
        // list before the others.
        ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [this] { return m_day; },
                                                   [this] { return m_now; },
                                                   [](const ListingsStore &) { return QStringList{QStringLiteral("news.cn")}; }});
        const QString html = QString::fromUtf8(pages.render(OwnAddress::of(NowRequest{})));
        // The panel's channels first; on air with how far it has run, and what comes next.
        QVERIFY(html.indexOf(QStringLiteral("新闻台")) < html.indexOf(QStringLiteral("CCTV-5+")));
        // At 10:30 the 10:00–11:00 programme has run 30 of its 60 minutes, so the bar shows 50.
        QVERIFY(html.contains(QStringLiteral("足球新闻</a> <span class=\"note\">10:00–11:00</span><br><progress max=\"100\" value=\"50\">")));
        // The next programme link encodes the "+" in the id as %2B and escapes "&" in the
        // attribute.
        QVERIFY(html.contains(QStringLiteral("<span class=\"note\">11:00</span> <a href=\"orvinta:programme?channel=cctv5%2B.cn&amp;start=")));
        // It is out of date when the first of them ends.
        QCOMPARE(nowPageExpiry(m_store->nowAndNext(m_now)).value_or(0),
                 QDateTime(QDate(2026, 12, 13), QTime(11, 0), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch());
    }

    void sourcesNormalised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // Surrounding spaces are trimmed and the scheme is lower-cased. Paths are resolved and
        // file URLs decoded to local paths. A relative path, ftp, or http without a host gives an
        // empty result.
        QTest::newRow("https") << " https://epg.example.cn/guide.xml.gz " << "https://epg.example.cn/guide.xml.gz";
        QTest::newRow("http, upper case scheme") << "HTTP://epg.example.cn/a.xml" << "http://epg.example.cn/a.xml";
        QTest::newRow("path") << "/home/user/节目单/../guide.xml" << "/home/user/guide.xml";
        QTest::newRow("file URL") << "file:///home/user/%E8%8A%82.xml" << "/home/user/节.xml";
        QTest::newRow("relative path") << "guide.xml" << "";
        QTest::newRow("ftp") << "ftp://example.cn/guide.xml" << "";
        QTest::newRow("no host") << "http:///guide.xml" << "";
    }
    void sourcesNormalised()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(ListingsSources::normalised(text), kept);
    }

    void sourcesStoredInOrder()
    {
        QTemporaryDir programDir;
        ListingsSources sources(programDir.path());
        QVERIFY(sources.list().isEmpty());
        const QStringList three{QStringLiteral("https://a.cn/1.xml"), QStringLiteral("/tmp/节目单.xml"),
                                QStringLiteral("http://b.cn/2.xml.gz")};
        // Storing replaces the whole list and keeps its order; storing one address afterwards
        // leaves only that one.
        QVERIFY(sources.store(three));
        QCOMPARE(sources.list(), three);
        QVERIFY(sources.store({three[2]}));
        QCOMPARE(sources.list(), QStringList{three[2]});
        QFile file(programDir.filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds an [XMLTV] section with SOURCE1 and CRLF line ends, the same layout
        // stationPageLeadsToTheGuide writes by hand.
        QVERIFY(file.readAll().contains("[XMLTV]\r\nSOURCE1=http://b.cn/2.xml.gz\r\n"));
    }
};

// Supplies a main() that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestGuidePages)
#include "tst_guide_pages.moc"
