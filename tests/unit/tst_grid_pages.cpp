// 节目表 and a programme's page, made from small guides: where each programme's cell stands and
// how wide it is, its genre and whether it is on air; the channels' order and pages; a title's
// other airings.
#include "listings/pages/ChannelDayPage.h"
#include "listings/pages/GridPage.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/ProgrammePage.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"
#include "support/ImportedGuide.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The day is 2026-12-13 in Shanghai, the present moment 10:30.
const QByteArray Guide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
<channel id="c10"><display-name>频道10</display-name></channel>
<channel id="c2"><display-name>频道2</display-name></channel>
<channel id="c1"><display-name>频道1</display-name></channel>
<programme start="20261212230000 +0800" stop="20261213010000 +0800" channel="c2"><title>夜间电影</title><category>电影</category></programme>
<programme start="20261213100000 +0800" stop="20261213110000 +0800" channel="c2"><title>早间新闻</title><category>News</category></programme>
<programme start="20261213120000 +0800" channel="c2"><title>&lt;b&gt;无类别&lt;/b&gt;</title></programme>
<programme start="20261213133000 +0800" stop="20261213140000 +0800" channel="c2"><title>午后</title><category>少儿动画</category></programme>
<programme start="20261213230000 +0800" stop="20261214020000 +0800" channel="c2"><title>跨夜</title><category>纪录片</category></programme>
<programme start="20261213200000 +0800" stop="20261213220000 +0800" channel="c10"><title>足球之夜</title>
<sub-title>第一场</sub-title><desc>英超 &amp; 西甲</desc><category>体育</category><episode-num system="xmltv_ns">1.4/10.</episode-num></programme>
<programme start="20261214200000 +0800" stop="20261214220000 +0800" channel="c2"><title>足球之夜</title></programme>
<programme start="20261212200000 +0800" stop="20261212220000 +0800" channel="c1"><title>足球之夜</title></programme>
</tv>
)";

// Returns seconds since the epoch for a December 2026 day in Shanghai. For example, at(13, 10, 30)
// is the test's present moment.
qint64 at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone("Asia/Shanghai")).toSecsSinceEpoch();
}

// The grid's cells by title: "class|left|width".
QHash<QString, QString> cellsOf(const QString &html)
{
    // The hash is keyed by title, so a title appearing twice on a grid keeps only its last cell.
    // The cell count check relies on titles being distinct.
    static const QRegularExpression cell(uR"re(<a class="p ([^"]*)" style="left:([^;]*);width:([^"]*)"[^>]*>.*?<br>(.*?)</span></a>)re"_s);
    QHash<QString, QString> cells;
    for (const QRegularExpressionMatch &m : cell.globalMatch(html))
        cells.insert(m.captured(4), m.captured(1) + u'|' + m.captured(2) + u'|' + m.captured(3));
    return cells;
}

// The channels of the grid's rows, in order.
QStringList rowsOf(const QString &html)
{
    // The optional favourite star in front of the name is skipped, so only the channel's name is
    // captured.
    static const QRegularExpression row(uR"re(<th class="ch" scope="row">(?:<a class="fav"[^>]*>[^<]*</a>)?<a [^>]*>([^<]*)</a>)re"_s);
    QStringList rows;
    for (const QRegularExpressionMatch &m : row.globalMatch(html))
        rows << m.captured(1);
    return rows;
}

// The titles of the programmes a page lists, in order.
QStringList programmeTitlesOf(const QString &html)
{
    static const QRegularExpression title(u"<a href=\"orvinta:programme[^\"]*\">([^<]*)</a>"_s);
    QStringList titles;
    for (const QRegularExpressionMatch &m : title.globalMatch(html))
        titles << m.captured(1);
    return titles;
}

// The items of 全部频道: the channel's name and the address of its row on the grid.
QList<QRegularExpressionMatch> channelItemsOf(const QString &html)
{
    // The second capture is the link to the channel's row on the grid, still HTML-escaped.
    static const QRegularExpression item(u"<li><a class=\"fav\"[^>]*>[^<]*</a><a [^>]*>([^<]*)</a> <a href=\"([^\"]*)\">节目表</a>"_s);
    QList<QRegularExpressionMatch> found;
    for (const QRegularExpressionMatch &m : item.globalMatch(html))
        found << m;
    return found;
}

} // namespace

class TestGridPages : public QObject
{
    Q_OBJECT

private:
    // Every store file lives in this directory, which is removed along with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<ListingsStore> m_store;
    // Built on first use by manyChannels and reused by every row after that.
    std::unique_ptr<ListingsStore> m_many;
    std::unique_ptr<ListingsStore> m_football;
    // The grid's day, matching the guide's 13 December in Shanghai.
    const QDate m_day{2026, 12, 13};
    // Set in initTestCase to 10:30. channelDayOpensAtNow changes it for one render and then
    // restores it.
    qint64 m_now = 0;

    QString render(const ListingsStore &store, const QUrl &url)
    {
        // The context hands over the store, today's date and the present moment as callables. The
        // const_cast only serves its non-const pointer type.
        ListingsPages pages(ListingsPages::Context{[&store] { return const_cast<ListingsStore *>(&store); },
                                                   [this] { return m_day; }, [this] { return m_now; }});
        return QString::fromUtf8(pages.render(url));
    }

    // 台1 … 台45 (ids t1 … t45), without programmes.
    const ListingsStore &manyChannels()
    {
        if (!m_many) {
            QByteArray guide = "<tv>";
            // The channels are written from 45 down to 1, so any order seen on the pages comes
            // from sorting, not from file order.
            for (int i = 45; i >= 1; --i)
                guide += QStringLiteral("<channel id=\"t%1\"><display-name>台%1</display-name></channel>").arg(i).toUtf8();
            guide += "</tv>";
            m_many = storeOf(m_dir.filePath(u"many.sqlite"_s), guide, m_now);
        }
        return *m_many;
    }

private slots:
    void initTestCase()
    {
        // Local time must be Shanghai, the same zone at() uses, before any store is built or any
        // page is rendered.
        qputenv("TZ", "Asia/Shanghai");
        m_now = at(13, 10, 30);
        m_store = storeOf(m_dir.filePath(u"guide.sqlite"_s), Guide, m_now);
        QVERIFY(m_store);
    }

    void cells_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cell");
        // From the day before, cut at midnight.
        QTest::newRow("past midnight") << u"夜间电影"_s << u"g-movie|0.000%|4.167%"_s;
        // 10:00–11:00 gives left 600/1440 = 41.667 %. The class "on" is added because 10:30 falls
        // inside it.
        QTest::newRow("on air") << u"早间新闻"_s << u"g-news on|41.667%|4.167%"_s;
        // No stop: it lasts until the next programme starts.
        QTest::newRow("no stop, escaped") << u"&lt;b&gt;无类别&lt;/b&gt;"_s << u"g-other|50.000%|6.250%"_s;
        // 13:30–14:00 gives left 810/1440 = 56.25 % and width 30/1440 = 2.083 %. The category
        // "少儿动画" lands on kids.
        QTest::newRow("kids") << u"午后"_s << u"g-kids|56.250%|2.083%"_s;
        // Into the next day, cut at midnight.
        QTest::newRow("to the next day") << u"跨夜"_s << u"g-documentary|95.833%|4.167%"_s;
        // 20:00–22:00 gives left 1200/1440 = 83.333 % and width 120/1440 = 8.333 %.
        QTest::newRow("sports") << u"足球之夜"_s << u"g-sports|83.333%|8.333%"_s;
    }
    void cells()
    {
        QFETCH(QString, title);
        QFETCH(QString, cell);
        const QHash<QString, QString> cells = cellsOf(render(*m_store, OwnAddress::of(GridRequest{.day = m_day})));
        QCOMPARE(cells.value(title), cell);
        // The other days' airings of 足球之夜 stay off this day.
        QCOMPARE(cells.size(), 6);
    }

    void aCellIsALinkWithAName()
    {
        const QString html = render(*m_store, OwnAddress::of(GridRequest{.day = m_day}));
        // The programme's address is escaped exactly as it must appear inside the href attribute.
        const QString programme = QString::fromUtf8(OwnAddress::of(ProgrammeRequest{u"c10"_s, at(13, 20)}).toEncoded()).toHtmlEscaped();
        const QString cell = uR"(href="%1" aria-label="频道10 20:00–22:00 足球之夜"><span class="t"><i class="cue">体</i><small>20:00</small>)"_s
                                 .arg(programme);
        QVERIFY2(html.contains(cell), qPrintable(html.mid(html.indexOf(u"p g-sports"_s), 500)));
        // The title's markup reaches the page only as escaped text.
        QVERIFY(!html.contains(u"<b>"_s));
        // One line at the present moment in each row; anchors every half hour; the legend.
        QCOMPARE(html.count(u"class=\"nowline\" style=\"left:43.750%\""_s), 3);
        QVERIFY(html.contains(u"id=\"t1930\""_s) && html.contains(u"id=\"t0000\""_s));
        QVERIFY(html.contains(u"<i class=\"cue\">新</i>新闻</span>"_s));
        // The neighbouring days, opened at their evening; today at the present moment.
        QVERIFY(html.contains(u"href=\"orvinta:grid?day=2026-12-12#t1900\" accesskey=\"p\""_s));
        QVERIFY(html.contains(u"href=\"orvinta:grid?day=2026-12-14#t1900\" accesskey=\"n\""_s));
        // Another day has no line and no shading.
        const QString tomorrow = render(*m_store, OwnAddress::of(GridRequest{.day = m_day.addDays(1)}));
        // Neither the line nor the on-air class appears on a day other than today.
        QVERIFY(!tomorrow.contains(u"class=\"nowline\""_s) && !tomorrow.contains(u" on\""_s));
    }

    void channelsInOrder()
    {
        // The guide lists c10, c2 and c1. The grid sorts the numbers in names as numbers, so plain
        // string order (1, 10, 2) would fail here.
        QCOMPARE(rowsOf(render(*m_store, OwnAddress::of(GridRequest{.day = m_day}))),
                 (QStringList{u"频道1"_s, u"频道2"_s, u"频道10"_s}));
    }

    void pagesOfChannels_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // With 40 rows to a page, 45 channels make a page of 40 and a page of 5.
        QTest::newRow("first") << 1 << u"台1"_s << 40 << false << true;
        QTest::newRow("last") << 2 << u"台41"_s << 5 << true << false;
        // A page past the end shows the last page.
        QTest::newRow("beyond the last") << 9 << u"台41"_s << 5 << true << false;
    }
    void pagesOfChannels()
    {
        QFETCH(int, page);
        QFETCH(QString, firstRow);
        QFETCH(int, rows);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        const QString html = render(manyChannels(), OwnAddress::of(GridRequest{m_day, page}));
        const QStringList found = rowsOf(html);
        QCOMPARE(found.size(), rows);
        QCOMPARE(found.first(), firstRow);
        // Access keys u and d are the previous and next page of channels. They appear only when
        // such a page exists.
        QCOMPARE(html.contains(u"accesskey=\"u\""_s), previous);
        QCOMPARE(html.contains(u"accesskey=\"d\""_s), next);
        // On paper a sheet for each ten channels and each four hours.
        QCOMPARE(html.count(u"<table class=\"sheet\">"_s), (rows + 9) / 10 * 6);
    }

    // 全部频道 in pages of the grid's size, in the grid's order; each channel, filtered or not,
    // links to the page of the grid that holds its row, at the row.
    void allChannelsInPages_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("gridOfFirst");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("first page") << QString() << 1 << 40 << u"台1"_s << u"orvinta:grid?day=2026-12-13#c-7431"_s << false << true;
        // Page 2's grid link carries page=2, escaped as &amp; inside the href.
        QTest::newRow("last page") << QString() << 2 << 5 << u"台41"_s << u"orvinta:grid?day=2026-12-13&amp;page=2#c-743431"_s
                                   << true << false;
        // The filter "台4" matches 台4 and 台40 to 台45, which is 7 channels and one page.
        QTest::newRow("filtered") << u"台4"_s << 1 << 7 << u"台4"_s << u"orvinta:grid?day=2026-12-13#c-7434"_s << false << false;
        // A page beyond the filtered pages shows the only page there is.
        QTest::newRow("filtered, past its pages") << u"台4"_s << 5 << 7 << u"台4"_s << u"orvinta:grid?day=2026-12-13#c-7434"_s
                                                  << false << false;
    }
    void allChannelsInPages()
    {
        QFETCH(QString, filter);
        QFETCH(int, page);
        QFETCH(int, rows);
        QFETCH(QString, firstRow);
        QFETCH(QString, gridOfFirst);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        const QString html = render(manyChannels(), OwnAddress::of(AllChannelsRequest{filter, {}, page}));
        const QList<QRegularExpressionMatch> found = channelItemsOf(html);
        QCOMPARE(found.size(), rows);
        QCOMPARE(found.first().captured(1), firstRow);
        QCOMPARE(found.first().captured(2), gridOfFirst);
        QCOMPARE(html.contains(u"accesskey=\"u\""_s), previous);
        QCOMPARE(html.contains(u"accesskey=\"d\""_s), next);
        // The row the link points at is on that page of the grid.
        const QUrl grid = QUrl(QString(gridOfFirst).replace(u"&amp;"_s, u"&"_s));
        QVERIFY(render(manyChannels(), grid).contains(u"<tr id=\""_s + grid.fragment() + u"\""_s));
    }

    // 现在播出 lists the channels in the grid's order, numbers in names as numbers.
    void nowListsChannelsInTheGridsOrder()
    {
        const QString now = render(*m_store, OwnAddress::of(NowRequest{}));
        const qsizetype second = now.indexOf(u">频道2</a>"_s), tenth = now.indexOf(u">频道10</a>"_s);
        // 频道2 before 频道10 shows numeric order again. Both indexes must be found.
        QVERIFY2(second >= 0 && tenth > second, qPrintable(now));
    }

    // My channels: first on the grid, in the user's order, kept through re-imports, a restart, a
    // new id for the same channel, and a source that drops a channel and brings it back.
    void myChannelsAreKept()
    {
        const QString path = m_dir.filePath(u"mine.sqlite"_s);
        auto store = storeOf(path, Guide, m_now);
        QVERIFY(store);
        // setFavourite refuses an unknown channel id. Favourites keep the order in which they were
        // added.
        QVERIFY(store->setFavourite(u"c10"_s, true));
        QVERIFY(store->setFavourite(u"c2"_s, true));
        QVERIFY(!store->setFavourite(u"nowhere"_s, true));
        QCOMPARE(store->favourites(), (QStringList{u"c10"_s, u"c2"_s}));
        // Moving by -1 moves a channel up one place. At the top, the move is refused.
        QVERIFY(store->moveFavourite(u"c2"_s, -1));
        QVERIFY(!store->moveFavourite(u"c2"_s, -1));
        const QString grid = render(*store, OwnAddress::of(GridRequest{.day = m_day}));
        // Favourites come first, in the user's order, followed by the rest in the grid's order.
        QCOMPARE(rowsOf(grid), (QStringList{u"频道2"_s, u"频道10"_s, u"频道1"_s}));
        QVERIFY(grid.contains(u"aria-label=\"移出我的频道：频道2\" title=\"移出我的频道：频道2\">★</a>"_s));
        QVERIFY(grid.contains(u"aria-label=\"加入我的频道：频道1\" title=\"加入我的频道：频道1\">☆</a>"_s));
        const QString mine = render(*store, OwnAddress::of(MyChannelsRequest{}));
        QVERIFY(mine.indexOf(u">频道2</a>"_s) < mine.indexOf(u">频道10</a>"_s));
        QVERIFY(mine.contains(u"orvinta:move-favourite?channel=c10&amp;by=-1"_s));

        auto reimport = [&](const QByteArray &guide) {
            QBuffer file;
            file.setData(guide);
            file.open(QIODevice::ReadOnly);
            ListingsStore::Source source;
            source.address = u"test"_s;
            // Each reimport reads the guide from memory into the same store at the same present
            // moment.
            return importListings(file, *store, source, m_now).ok;
        };
        QVERIFY(reimport(Guide));
        QCOMPARE(store->favourites(), (QStringList{u"c2"_s, u"c10"_s}));
        store.reset();
        // Reopening the store from its path shows the favourites are kept in the file, not only in
        // memory.
        store = std::make_unique<ListingsStore>(path);
        QVERIFY(store->open());
        QCOMPARE(store->favourites(), (QStringList{u"c2"_s, u"c10"_s}));
        // 频道10 comes under a new id, 频道2 is gone for a while and comes back.
        QByteArray renamed = Guide;
        // Both the programmes' channel attributes and the channel element's id are renamed.
        renamed.replace("channel=\"c10\"", "channel=\"new10\"").replace("id=\"c10\"", "id=\"new10\"");
        QByteArray without = renamed;
        // Only the channel element is removed. Its programmes stay in the guide text.
        without.replace("<channel id=\"c2\"><display-name>频道2</display-name></channel>", "");
        QVERIFY(reimport(without));
        // The favourite follows 频道10 to its new id. 频道2 drops out of the list while it is missing.
        QCOMPARE(store->favourites(), QStringList{u"new10"_s});
        QVERIFY(reimport(renamed));
        // When 频道2 returns, it takes back its old place ahead of new10.
        QCOMPARE(store->favourites(), (QStringList{u"c2"_s, u"new10"_s}));
        QVERIFY(store->moveFavourite(u"new10"_s, -1));
        QCOMPARE(store->favourites(), (QStringList{u"new10"_s, u"c2"_s}));
        QVERIFY(store->setFavourite(u"new10"_s, false));
        QCOMPARE(store->favourites(), QStringList{u"c2"_s});
    }

    // Search: what is still to come first (the one on air too), the ended ones behind a link of
    // their own, pages of 300 with previous/next, a genre's limit. 650 ten-minute programmes
    // "足球 0" … from 00:00, sports and news in turn; at 10:30, 0 … 62 have ended.
    void searchPages_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("past");
        QTest::addColumn<QString>("found");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        // Programme i ends at (i + 1) × 10 minutes, so at 630 minutes (10:30) programmes 0 to 62
        // have ended. 63 is on air and counts as still to come: 650 − 63 = 587 remain, shown as
        // 300 on page 1.
        QTest::newRow("to come") << QString() << 1 << false << u"找到 587 个节目，第 1/2 页"_s << 300 << u"足球 63"_s << false << true;
        // Page 2 holds 587 − 300 = 287 programmes, starting at 63 + 300 = 363.
        QTest::newRow("to come, next page") << QString() << 2 << false << u"找到 587 个节目，第 2/2 页"_s << 287 << u"足球 363"_s
                                            << true << false;
        QTest::newRow("ended") << QString() << 1 << true << u"已播出的节目中找到 63 个节目。"_s << 63 << u"足球 0"_s << false << false;
        // Even numbers are sports. Those still to come run from 64 to 648, which is 293; 63 is
        // news.
        QTest::newRow("sports to come") << u"sports"_s << 1 << false << u"找到 293 个节目。"_s << 293 << u"足球 64"_s << false << false;
        // The even numbers from 0 to 62 make 32 ended sports programmes.
        QTest::newRow("sports ended") << u"sports"_s << 1 << true << u"已播出的节目中找到 32 个节目。"_s << 32 << u"足球 0"_s << false
                                      << false;
        // No result shows the not-found text, with the genre's name in brackets.
        QTest::newRow("no music") << u"music"_s << 1 << false << u"没有找到“足球”（音乐）"_s << 0 << QString() << false << false;
    }
    void searchPages()
    {
        QFETCH(QString, genre);
        QFETCH(int, page);
        QFETCH(bool, past);
        QFETCH(QString, found);
        QFETCH(int, rows);
        QFETCH(QString, firstTitle);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        if (!m_football) {
            QByteArray guide = "<tv><channel id=\"s1\"><display-name>体育台</display-name></channel>";
            const QDateTime start(m_day, QTime(0, 0));
            for (int i = 0; i < 650; ++i)
                guide += QStringLiteral("<programme start=\"%1 +0800\" stop=\"%2 +0800\" channel=\"s1\"><title>足球 %3</title>"
                                        "<category>%4</category></programme>")
                             .arg(start.addSecs(i * 600).toString(u"yyyyMMddHHmmss"_s), start.addSecs(i * 600 + 600).toString(u"yyyyMMddHHmmss"_s))
                             .arg(i)
                             .arg(i % 2 ? u"新闻"_s : u"体育"_s)
                             .toUtf8();
            guide += "</tv>";
            m_football = storeOf(m_dir.filePath(u"football.sqlite"_s), guide, m_now);
            // The search needs its index rebuilt after the import. The store is built once and
            // shared by every row.
            QVERIFY(m_football && m_football->rebuildSearchIndex());
        }
        const QString html = render(*m_football, OwnAddress::of(SearchRequest{u"足球"_s, genre, page, past}));
        QVERIFY2(html.contains(found), qPrintable(html.left(3000)));
        // Each listed programme has exactly one time cell, so counting time cells counts rows.
        QCOMPARE(html.count(u"<td class=\"time\">"_s), rows);
        if (rows > 0)
            QCOMPARE(programmeTitlesOf(html).first(), firstTitle);
        QCOMPARE(html.contains(u"accesskey=\"u\""_s), previous);
        QCOMPARE(html.contains(u"accesskey=\"d\""_s), next);
        // Each half of the results links to the other half.
        QVERIFY(html.contains(past ? u"还没播完的节目"_s : u"已播出的节目</a>"_s));
    }

    // A channel's day opens at the programme on air, or the next one between two; only today.
    void channelDayOpensAtNow_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("anchored");
        QTest::newRow("on air") << QDate(2026, 12, 13) << at(13, 10, 30) << u"早间新闻"_s;
        // At 11:30 nothing is on air between 11:00 and 12:00, so the next programme is marked.
        QTest::newRow("between two") << QDate(2026, 12, 13) << at(13, 11, 30) << u"&lt;b&gt;无类别&lt;/b&gt;"_s;
        // The programme from the night before, 23:00–01:00, is on air at 00:30.
        QTest::newRow("from the night before") << QDate(2026, 12, 13) << at(13, 0, 30) << u"夜间电影"_s;
        // On the 14th, c2's last programme ends at 22:00, so at 23:00 nothing is marked.
        QTest::newRow("after the last") << QDate(2026, 12, 14) << at(14, 23, 0) << QString();
        QTest::newRow("another day") << QDate(2026, 12, 14) << at(13, 10, 30) << QString();
    }
    void channelDayOpensAtNow()
    {
        QFETCH(QDate, day);
        QFETCH(qint64, now);
        QFETCH(QString, anchored);
        // m_now is restored before the checks, because a failing QCOMPARE returns early and would
        // leave the later rows with the wrong present moment.
        const qint64 kept = std::exchange(m_now, now);
        const QString html = render(*m_store, OwnAddress::of(ChannelDayRequest{.channel = u"c2"_s, .day = day}));
        m_now = kept;
        QCOMPARE(html.count(u" id=\"now\""_s), anchored.isEmpty() ? 0 : 1);
        if (!anchored.isEmpty()) {
            // The nearest <tr> before the marked cell is taken as that programme's row.
            const qsizetype row = html.lastIndexOf(u"<tr"_s, html.indexOf(u"<td id=\"now\""_s));
            QVERIFY(row >= 0);
            QVERIFY(html.mid(row, html.indexOf(u"</tr>"_s, row) - row).contains(anchored));
        }
        // An address without a day asks for today's page, opened at the "now" fragment.
        QCOMPARE(channelDayAddress(ChannelDayRequest{.channel = u"c2"_s}).fragment(), u"now"_s);
    }

    void anchor_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("anchor");
        // 10:30 and 10:44 both give t1000, half an hour or more before the present moment on a
        // half-hour boundary.
        QTest::newRow("today, half an hour back") << QDate(2026, 12, 13) << at(13, 10, 30) << u"t1000"_s;
        QTest::newRow("today, just after a half hour") << QDate(2026, 12, 13) << at(13, 10, 44) << u"t1000"_s;
        // At 00:10 the anchor cannot go back past the day's first half hour.
        QTest::newRow("today, after midnight") << QDate(2026, 12, 13) << at(13, 0, 10) << u"t0000"_s;
        // Any other day opens at 19:00, the same evening anchor the day links use.
        QTest::newRow("another day") << QDate(2026, 12, 14) << at(13, 10, 30) << u"t1900"_s;
    }
    void anchor()
    {
        QFETCH(QDate, day);
        QFETCH(qint64, now);
        QFETCH(QString, anchor);
        QCOMPARE(gridAnchor(day, now), anchor);
    }

    void programmePage()
    {
        const QString html = render(*m_store, OwnAddress::of(ProgrammeRequest{u"c10"_s, at(13, 20)}));
        // The xmltv_ns value "1.4/10." counts from zero, so it shows as season 2, episode 5 of 10.
        for (const QString &text : {u"<h1>足球之夜</h1>"_s, u"20:00–22:00"_s, u"2 小时"_s, u"第一场"_s, u"第 2 季 第 5/10 集"_s,
                                    u"体育 <span class=\"note\">（体育）</span>"_s, u"英超 &amp; 西甲"_s, u"2026年12月13日 星期日"_s})
            QVERIFY2(html.contains(text), qPrintable(text));
        // The other airings, on any channel, by time; not this one.
        const qsizetype before = html.indexOf(u"12月12日 20:00"_s), after = html.indexOf(u"12月14日 20:00"_s);
        QVERIFY(before > 0 && after > before);
        QVERIFY(!html.mid(html.indexOf(u"其他播出时间"_s)).contains(u"12月13日 20:00"_s));
        // A programme is found by its channel and exact start, so 21:00 matches nothing.
        QVERIFY(render(*m_store, OwnAddress::of(ProgrammeRequest{u"c10"_s, at(13, 21)})).contains(u"节目单里没有这个节目"_s));
    }

    void episodes_data()
    {
        QTest::addColumn<QString>("episodeNum");
        QTest::addColumn<QString>("text");
        // "0.11." counts from zero, giving season 1 and episode 12.
        QTest::newRow("season and episode") << u"0.11."_s << u"第 1 季 第 12 集"_s;
        // Spaces around the parts are allowed, and with no season the text names only the episode
        // and its count.
        QTest::newRow("episode of a count") << u" . 4/20 . "_s << u"第 5/20 集"_s;
        QTest::newRow("part") << u"..0/2"_s << u"第 1/2 部分"_s;
        // Text that does not parse as xmltv_ns, including empty parts, is shown unchanged.
        QTest::newRow("not xmltv_ns") << u"S01E02"_s << u"S01E02"_s;
        QTest::newRow("empty parts") << u".."_s << u".."_s;
    }
    void episodes()
    {
        QFETCH(QString, episodeNum);
        QFETCH(QString, text);
        QCOMPARE(episodeText(episodeNum), text);
    }
};

// Rendering uses QUrl and QString only, but a full application object is created here.
QTEST_MAIN(TestGridPages)
#include "tst_grid_pages.moc"
