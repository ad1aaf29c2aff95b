// Many sources made one guide: channels joined across files, the user's order, gaps filled,
// joins and splits the user makes, and a source's time correction.
#include "listings/names/ChannelNameRules.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StoreImport.h"
#include "listings/store/ReminderTable.h"
#include "listings/updating/ListingsImport.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
// Every import passes Midnight as its time and every day query starts here, so an hour h in
// guide() and hours() is Midnight + h * Hour; hour 3, for example, is Midnight + 10800.
const QDate Day(2026, 12, 13);
const qint64 Midnight = QDateTime(Day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
constexpr qint64 Hour = 3600;

// One channel with a programme every hour from `from` to `to`, titled "<tag> <hour>".
QByteArray guide(const QString &id, const QString &name, int from, int to, const QString &tag)
{
    // The channel element comes first, then one programme per hour over the half-open range [from,
    // to). guide(..., 0, 12, "A") gives twelve programmes titled "A 0" to "A 11"; when from >= to
    // the channel has none. Times are written in UTC with "+0000", so no time zone enters the
    // stored seconds.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n<channel id=\"%1\"><display-name>%2</display-name></channel>\n")
                      .arg(id, name);
    for (int h = from; h < to; ++h) {
        // Formats epoch seconds as the XMLTV timestamp yyyyMMddHHmmss, read in UTC to match the
        // "+0000" written after it.
        const auto at = [](qint64 t) { return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(u"yyyyMMddHHmmss"); };
        xml += QStringLiteral("<programme channel=\"%1\" start=\"%2 +0000\" stop=\"%3 +0000\"><title>%4 %5</title></programme>\n")
                   .arg(id, at(Midnight + h * Hour), at(Midnight + (h + 1) * Hour), tag, QString::number(h));
    }
    // Encoded as UTF-8 to match the declared encoding, so the Chinese display names reach the
    // importer intact.
    return (xml + QStringLiteral("</tv>\n")).toUtf8();
}

// Two guides in one file: both channels first, then their programmes taking turns, as a file
// listed by time rather than by channel has them.
QByteArray interleaved(const QByteArray &one, const QByteArray &two)
{
    // Channel lines from both guides are gathered together. Every other line (declaration, "<tv>",
    // programmes, "</tv>" and the empty piece after the last newline) goes to that guide's own
    // list.
    QList<QByteArray> channels, first, second;
    for (const auto &[xml, programmes] : {std::pair{&one, &first}, std::pair{&two, &second}})
        for (const QByteArray &line : xml->split('\n'))
            (line.startsWith("<channel") ? channels : *programmes) << line;
    // The header is written out again here because the original header lines sit in the programme
    // lists and are filtered out below.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + channels.join('\n') + '\n';
    // Each index takes line i of the first guide and then line i of the second, so programmes
    // alternate A 0, H 0, A 1, H 1 and so on. The index runs to the longer list, and the bounds
    // check skips the shorter one. Only lines starting "<programme" are copied.
    for (qsizetype i = 0; i < std::max(first.size(), second.size()); ++i)
        for (const QList<QByteArray> *programmes : {&first, &second})
            if (i < programmes->size() && programmes->at(i).startsWith("<programme"))
                out += programmes->at(i) + '\n';
    return out + "</tv>\n";
}
} // namespace

// Each slot builds a guide from several in-memory XMLTV files and checks which source's programme
// each hour shows on the merged channel.
class TestGuideMerge : public QObject
{
    Q_OBJECT

private:
    // Holds guide.sqlite and guide-user.sqlite; init deletes both files so joins, splits and
    // sources from an earlier slot do not carry over.
    QTemporaryDir m_dir;
    // Recreated by init and released by cleanup. olderFileIsRebuilt swaps it for a store on a
    // hand-made file.
    std::unique_ptr<ListingsStore> m_store;
    ChannelNameRules m_rules;

    // The XML is read from a QBuffer, so no file is written. The offset is in seconds and is
    // stored on the source: timeCorrection shows that -8 * Hour moves that source's programmes
    // eight hours earlier. Only importListings' ok flag is returned.
    bool import(const QString &address, const QByteArray &xml, qint64 offset = 0)
    {
        QBuffer file;
        file.setData(xml);
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = address;
        source.offset = offset;
        return importListings(file, *m_store, source, Midnight, {}, &m_rules).ok;
    }
    // The titles a guide channel shows through the day, one a programme, by start.
    QStringList day(const QString &channel)
    {
        QStringList titles;
        // Asks for the half-open day from Midnight, so only programmes shown on the merged channel
        // come back, in start order; day() is compared against lists built by hours().
        for (const auto &p : m_store->programmes(channel, Midnight, Midnight + 24 * Hour))
            titles << p.title;
        return titles;
    }
    // Rebuilds exactly the titles guide() writes for the same tag and range, so hours("B", 12, 24)
    // stands for the second half of a source that covered the whole day.
    static QStringList hours(const QString &tag, int from, int to)
    {
        QStringList titles;
        for (int h = from; h < to; ++h)
            titles << QStringLiteral("%1 %2").arg(tag, QString::number(h));
        return titles;
    }
    QString onlyChannel()
    {
        const auto channels = m_store->channels(false);
        // Returns an empty id unless the store lists exactly one channel, so a comparison with it
        // fails when a merge has not happened.
        return channels.size() == 1 ? channels[0].id : QString();
    }
    // Three sources feeding one channel in the middle of the order: A 00–12 h, B and C all day.
    void threeSources()
    {
        QVERIFY(import("a", guide("cctv1.cn", "CCTV-1 综合", 0, 12, "A")));
        QVERIFY(import("b", guide("CCTV1", "CCTV1", 0, 24, "B")));
        QVERIFY(import("c", guide("cctv-1", "CCTV-1 高清", 0, 24, "C")));
        QVERIFY(m_store->setSourceOrder({"a", "b", "c"}));
    }

private slots:
    // Both database files are removed before the store is opened, so each slot starts from an
    // empty guide and an empty user file.
    void init()
    {
        QFile::remove(m_dir.filePath("guide.sqlite"));
        QFile::remove(m_dir.filePath("guide-user.sqlite"));
        m_store = std::make_unique<ListingsStore>(m_dir.filePath("guide.sqlite"));
        QVERIFY(m_store->open());
    }
    // Dropping the store closes its database before the next init deletes the files.
    void cleanup() { m_store.reset(); }

    // Three files name CCTV-1 three ways: one channel, one programme in every hour, 00–12 from
    // the first, 12–24 from the second, nothing from the third; on its day page, 现在播出 and search.
    void oneChannelHoweverNamed()
    {
        // UTC puts the page's day and the times it shows on the same hours that guide() writes in
        // UTC.
        qputenv("TZ", "UTC");
        QVERIFY(import("first", guide("cctv1.cn", "CCTV-1 综合", 0, 12, "一")));
        QVERIFY(import("second", guide("CCTV1", "CCTV1", 0, 24, "二")));
        // Uses the same id as the first file under another name. Its 00–06 hours are already
        // covered by the first source, so it shows nothing, but its name is still added to the
        // channel's names.
        QVERIFY(import("third", guide("cctv1.cn", "中央电视台综合频道", 0, 6, "三")));
        QVERIFY(m_store->setSourceOrder({"first", "second", "third"}));
        const QString channel = onlyChannel();
        // The merged channel keeps the id and display name of the highest source in the order,
        // even though the second file spells both differently.
        QCOMPARE(channel, QStringLiteral("cctv1.cn"));
        const auto shown = m_store->channel(channel);
        QCOMPARE(shown->name, QStringLiteral("CCTV-1 综合"));
        QVERIFY(shown->names.contains(QStringLiteral("中央电视台综合频道")) && shown->names.contains(QStringLiteral("CCTV1")));
        QCOMPARE(day(channel), hours("一", 0, 12) + hours("二", 12, 24));

        // At 03:30 the first source's "一 3" is on air and "一 4" is next. At 11:30 the next
        // programme crosses into the second source's hours, "二 12".
        const auto now = m_store->nowAndNext(Midnight + 3 * Hour + 1800);
        QCOMPARE(now.size(), 1);
        QCOMPARE(now[0].onAir->title, QStringLiteral("一 3"));
        QCOMPARE(now[0].next->title, QStringLiteral("一 4"));
        QCOMPARE(m_store->nowAndNext(Midnight + 11 * Hour + 1800)[0].next->title, QStringLiteral("二 12"));

        QVERIFY(m_store->rebuildSearchIndex());
        for (const QString &query : {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}) {
            QStringList found;
            for (const auto &p : m_store->search(query, Midnight, 100))
                found << p.title;
            // Search finds only programmes that are shown: "三" gives nothing because every hour of
            // the third source is covered by the first.
            QCOMPARE(found, query == u"一" ? hours("一", 0, 12) : query == u"二" ? hours("二", 12, 24) : QStringList());
        }
        ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [] { return Day; },
                                                   [] { return Midnight + 3 * Hour; }});
        const QString page = QString::fromUtf8(pages.render(OwnAddress::of(SearchRequest{QStringLiteral("二")})));
        // One <h3> means every hit is grouped under the single merged channel, and twelve "二 " are
        // the shown hours 12 to 23.
        QCOMPARE(page.count(QStringLiteral("<h3>")), 1);
        QCOMPARE(page.count(QStringLiteral("二 ")), 12);
    }

    // Channels of two files joined by the name rules, or kept apart.
    void namesJoin_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("hyphen and 综合") << "CCTV-1 综合" << "CCTV1" << true;
        QTest::newRow("HD and case") << "cctv5 HD" << "CCTV-5" << true;
        QTest::newRow("traditional") << "鳳凰衛視中文台" << "凤凰卫视中文频道" << true;
        QTest::newRow("full width") << "ＣＣＴＶ１３" << "CCTV-13" << true;
        QTest::newRow("plus apart") << "CCTV5+" << "CCTV5" << false;
        QTest::newRow("1 is not 10") << "CCTV1" << "CCTV10" << false;
        QTest::newRow("other province") << "湖南卫视" << "河南卫视" << false;
    }
    void namesJoin()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QVERIFY(import("a", guide("x.a", first, 0, 2, "A")));
        QVERIFY(import("b", guide("x.b", second, 0, 2, "B")));
        // The two files use different ids, "x.a" and "x.b", so only the name rules can put them on
        // one channel.
        QCOMPARE(m_store->channelCount(), same ? 1 : 2);
    }

    // A source in the middle of the order removed, imported again, failing or moved up: the
    // others' programmes and channel stay whole, and each hour shows the highest that has it.
    void middleSource_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        // Without b, hours 12–24 fall to C, the next source that has them.
        QTest::newRow("removed") << "removed" << hours("A", 0, 12) + hours("C", 12, 24);
        QTest::newRow("imported again") << "imported again" << hours("A", 0, 12) + hours("B", 12, 24);
        QTest::newRow("failing") << "failing" << hours("A", 0, 12) + hours("B", 12, 24);
        // b now ranks first and covers the whole day, so neither A nor C shows.
        QTest::newRow("moved up") << "moved up" << hours("B", 0, 24);
        // b shrinks to 00–18, so C fills the 18–24 gap that b no longer covers.
        QTest::newRow("shorter") << "shorter" << hours("A", 0, 12) + hours("B", 12, 18) + hours("C", 18, 24);
        // The lowest source again, its channel's programmes in turns with another's, or without
        // stops: still only the gaps of the higher two (there are none).
        QTest::newRow("lowest interleaved") << "lowest interleaved" << hours("A", 0, 12) + hours("B", 12, 24);
        QTest::newRow("lowest without stops") << "lowest without stops" << hours("A", 0, 12) + hours("B", 12, 24);
        QTest::newRow("middle shorter, lowest again")
            << "middle shorter, lowest again" << hours("A", 0, 12) + hours("B", 12, 18) + hours("C", 18, 24);
    }
    void middleSource()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        threeSources();
        // Counts every stored programme, hidden ones included: removing b later drops exactly its
        // 24.
        const qint64 kept = m_store->programmeCount();
        if (change == u"removed") {
            QVERIFY(m_store->setSourceOrder({"a", "c"}));
            // Dropping a source from the order deletes its programmes and its source record.
            QCOMPARE(m_store->programmeCount(), kept - 24);
            QVERIFY(!m_store->source("b"));
        } else if (change == u"imported again") {
            QVERIFY(import("b", guide("CCTV1", "CCTV1", 0, 24, "B")));
            // Importing the same file again replaces b's programmes instead of adding 24 more.
            QCOMPARE(m_store->programmeCount(), kept);
        } else if (change == u"failing") {
            // chopped(20) cuts the closing tags off, so the import fails; b's earlier programmes
            // must still be there afterwards.
            QVERIFY(!import("b", guide("CCTV1", "CCTV1", 0, 24, "B").chopped(20)));
            QCOMPARE(m_store->programmeCount(), kept);
        } else if (change == u"moved up") {
            QVERIFY(m_store->setSourceOrder({"b", "a", "c"}));
        } else if (change == u"lowest interleaved") {
            // C arrives mixed with a second channel, hntv, which adds a channel of its own; that
            // is why the count is 2 in this case only.
            QVERIFY(import("c", interleaved(guide("cctv-1", "CCTV-1 高清", 0, 24, "C"), guide("hntv", "湖南卫视", 0, 24, "H"))));
        } else if (change == u"lowest without stops") {
            // Renaming the attribute removes every stop time from C's programmes.
            QVERIFY(import("c", guide("cctv-1", "CCTV-1 高清", 0, 24, "C").replace(" stop=\"", " x=\"")));
        } else if (change == u"middle shorter, lowest again") {
            QVERIFY(import("b", guide("CCTV1", "CCTV1", 0, 18, "B")));
            QVERIFY(import("c", guide("cctv-1", "CCTV-1 高清", 0, 24, "C")));
        } else {
            // The "shorter" case: b comes in again covering only 00–18.
            QVERIFY(import("b", guide("CCTV1", "CCTV1", 0, 18, "B")));
        }
        const QString channel = QStringLiteral("cctv1.cn");
        QCOMPARE(m_store->channelCount(), change == u"lowest interleaved" ? 2 : 1);
        // Only moving b to the top changes the shown name, because the name comes from the highest
        // source.
        QCOMPARE(m_store->channel(channel)->name, change == u"moved up" ? QStringLiteral("CCTV1") : QStringLiteral("CCTV-1 综合"));
        QCOMPARE(day(channel), expected);
    }

    // The user's join and split hold when the files come in again.
    void joinAndSplitSurviveImports()
    {
        // Dragon TV and 东方卫视 stay apart under the name rules, while CCTV1 and CCTV-1 join, which
        // gives three channels. The user then joins the first two and splits d's cctv-1 back out,
        // which keeps the count at 3.
        QVERIFY(import("a", guide("dragon", "Dragon TV", 0, 6, "A")));
        QVERIFY(import("b", guide("dfws", "东方卫视", 0, 12, "B")));
        QVERIFY(import("c", guide("cctv1", "CCTV1", 0, 12, "C")));
        QVERIFY(import("d", guide("cctv-1", "CCTV-1", 0, 12, "D")));
        QVERIFY(m_store->setSourceOrder({"a", "b", "c", "d"}));
        QCOMPARE(m_store->channelCount(), 3);
        QCOMPARE(m_store->joinChannels("dragon", "dfws"), GuideEdit::Done);
        QCOMPARE(m_store->splitChannel("cctv1", {"d", "cctv-1", {}}), GuideEdit::Done);
        // Round 0 checks the edits right after they are made. Round 1 checks them again after
        // every file has been imported once, and the final checks come after a second import.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(m_store->channelCount(), 3);
            QCOMPARE(day("dragon"), hours("A", 0, 6) + hours("B", 6, 12));
            QCOMPARE(day("cctv1"), hours("C", 0, 12));
            QCOMPARE(m_store->feeds().value("dragon").size(), 2);
            QCOMPARE(m_store->feeds().value("cctv1").size(), 1);
            // The order b, a, d, c differs from the source order, so the edits cannot depend on
            // the order the files arrive in.
            for (const char *source : {"b", "a", "d", "c"}) {
                const QByteArray xml = *source == 'a' ? guide("dragon", "Dragon TV", 0, 6, "A")
                    : *source == 'b'                  ? guide("dfws", "东方卫视", 0, 12, "B")
                    : *source == 'c'                  ? guide("cctv1", "CCTV1", 0, 12, "C")
                                                      : guide("cctv-1", "CCTV-1", 0, 12, "D");
                QVERIFY(import(source, xml));
            }
        }
        // The joined channel is keyed by "dragon" alone, and the three keys are dragon, cctv1 and
        // the split-off channel.
        const auto feeds = m_store->feeds();
        QCOMPARE(feeds.size(), 3);
        QVERIFY(!feeds.contains("dfws"));
    }

    // While an import holds the guide's file, a join and a split are kept in the user's file at
    // once and say so; the guide follows when the same edit comes again after the import.
    void editsDuringAnImportFollowAfterIt()
    {
        QVERIFY(import("a", guide("dragon", "Dragon TV", 0, 6, "A")));
        QVERIFY(import("b", guide("dfws", "东方卫视", 0, 12, "B")));
        QVERIFY(m_store->setSourceOrder({"a", "b"}));
        // A second store on the same file plays the importer, so the import's hold comes from
        // another connection.
        ListingsStore importer(m_dir.filePath("guide.sqlite"));
        QVERIFY(importer.open());
        {
            // The hold lasts until the end of this block. Until then the join is only recorded
            // (Later) and the guide still shows two channels.
            StoreImport holding(importer, QStringLiteral("c"), Midnight);
            QVERIFY(holding.ok());
            QCOMPARE(m_store->joinChannels("dragon", "dfws"), GuideEdit::Later);
            QCOMPARE(m_store->channelCount(), 2);
        }
        // Once the hold is released, the same join goes through and merges the channels.
        QCOMPARE(m_store->joinChannels("dragon", "dfws"), GuideEdit::Done);
        QCOMPARE(m_store->channelCount(), 1);
        {
            StoreImport holding(importer, QStringLiteral("c"), Midnight);
            QVERIFY(holding.ok());
            // The split is refused for now and only recorded. The import of b below must apply it.
            QCOMPARE(m_store->splitChannel("dragon", {"b", "dfws", {}}), GuideEdit::Later);
        }
        // The choice was kept: the next import of either file splits them even before the edit comes again.
        QVERIFY(import("b", guide("dfws", "东方卫视", 0, 12, "B")));
        QCOMPARE(m_store->channelCount(), 2);
    }

    // Two channels of one file the user joined stay one through the file's next imports, and
    // once split stay two, whichever of them the file lists first.
    void joinWithinOneSource_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("joined") << false << false;
        QTest::newRow("joined, file listing the other first") << false << true;
        QTest::newRow("joined, then split") << true << false;
    }
    void joinWithinOneSource()
    {
        QFETCH(bool, split);
        QFETCH(bool, swapped);
        // Both channels come from the one source "a": dragon covers 00–06 and dfws covers 06–12,
        // so the joined day has no overlap to resolve.
        const QByteArray dragon = guide("dragon", "Dragon TV", 0, 6, "A"), east = guide("dfws", "东方卫视", 6, 12, "B");
        QVERIFY(import("a", interleaved(dragon, east)));
        QCOMPARE(m_store->channelCount(), 2);
        QCOMPARE(m_store->joinChannels("dragon", "dfws"), GuideEdit::Done);
        QCOMPARE(day(onlyChannel()), hours("A", 0, 6) + hours("B", 6, 12));
        if (split)
            QCOMPARE(m_store->splitChannel("dragon", {"a", "dfws", {}}), GuideEdit::Done);
        for (int round = 0; round < 2; ++round) {
            // With swapped, dfws's channel line is listed first, so the join must not depend on
            // which channel the file names first.
            QVERIFY(import("a", swapped ? interleaved(east, dragon) : interleaved(dragon, east)));
            if (split) {
                QCOMPARE(m_store->channelCount(), 2);
                QCOMPARE(day("dragon"), hours("A", 0, 6));
                QCOMPARE(day("dfws"), hours("B", 6, 12));
            } else {
                QCOMPARE(day(onlyChannel()), hours("A", 0, 6) + hours("B", 6, 12));
                // The joined channel still has two feeds, one for each of the file's channels.
                QCOMPARE(m_store->feeds().value(onlyChannel()).size(), 2);
            }
        }
    }

    // 全部频道 names each channel's sources, offers 拆开 where there are several and 并入 in its
    // joining form; those links are actions for the program.
    void allChannelsShowsSources()
    {
        // cctv1 and cctv-1 join by name, giving one channel with two sources; dfws stays alone
        // with one source.
        QVERIFY(import("https://a.example/g.xml", guide("cctv1", "CCTV1", 0, 2, "A")));
        QVERIFY(import("/b.xml", guide("cctv-1", "CCTV-1", 0, 2, "B")));
        QVERIFY(import("/c.xml", guide("dfws", "东方卫视", 0, 2, "C")));
        ListingsPages pages(ListingsPages::Context{[this] { return m_store.get(); }, [] { return Day; }, [] { return Midnight; }});
        auto render = [&](const OwnRequest &request) { return QString::fromUtf8(pages.render(OwnAddress::of(request))); };
        // The encoded address is HTML-escaped because that is how it appears inside an href
        // attribute of the page.
        auto href = [](const OwnRequest &request) { return QString::fromUtf8(OwnAddress::of(request).toEncoded()).toHtmlEscaped(); };
        const QString all = render(AllChannelsRequest{});
        QVERIFY(all.contains(QStringLiteral("来源：https://a.example/g.xml ")));
        // A channel with two sources offers a split link for its second source; dfws, with a
        // single source, gets none.
        QVERIFY(all.contains(href(SplitChannelAction{"cctv1", "/b.xml", "cctv-1"})));
        QVERIFY(!all.contains(href(SplitChannelAction{"dfws", "/c.xml", "dfws"})));
        // The 并入 link does not join anything directly: it opens the same page in its joining form
        // for dfws.
        QVERIFY(all.contains(href(AllChannelsRequest{.joinTo = "dfws"})));
        const QString joining = render(AllChannelsRequest{.joinTo = "dfws"});
        QVERIFY(joining.contains(href(JoinChannelsAction{"dfws", "cctv1"})));
        // In the joining form every other channel gets a join action into dfws, but dfws gets none
        // for itself and no link to its own day page.
        QVERIFY(!joining.contains(href(JoinChannelsAction{"dfws", "dfws"})));
        QVERIFY(!joining.contains(href(ChannelDayRequest{.channel = "dfws", .day = Day})));
        // The name filter narrows the joining list and keeps its form joining.
        QVERIFY(import("/d.xml", guide("hntv", "湖南卫视", 0, 2, "D")));
        // The filter 湖南 leaves only hntv among the join targets. A hidden "join" field keeps the
        // form in joining mode when the filter is sent again.
        const QString filtered = render(AllChannelsRequest{.filter = "湖南", .joinTo = "dfws"});
        QVERIFY(filtered.contains(href(JoinChannelsAction{"dfws", "hntv"})));
        QVERIFY(!filtered.contains(href(JoinChannelsAction{"dfws", "cctv1"})));
        QVERIFY(filtered.contains(QStringLiteral("<input type=\"hidden\" name=\"join\" value=\"dfws\">")));
        QVERIFY(!render(AllChannelsRequest{.filter = "湖南"}).contains(QStringLiteral("name=\"join\"")));
    }

    // A source's correction moves its programmes alone.
    void timeCorrection()
    {
        // Both files say 08:00–10:00 UTC. The beijing source's -8 h puts its first start at
        // Midnight + 8 h − 8 h = Midnight, while the other's +1800 puts its start at 08:30.
        QVERIFY(import("beijing", guide("bj", "北京卫视", 8, 10, "北"), -8 * Hour));
        QVERIFY(import("other", guide("hn", "湖南卫视", 8, 10, "湖"), 1800));
        // A range from 0 to twice Midnight takes in every stored programme whatever its
        // correction.
        QCOMPARE(m_store->programmes("bj", 0, Midnight * 2)[0].start, Midnight);
        QCOMPARE(m_store->programmes("hn", 0, Midnight * 2)[0].start, Midnight + 8 * Hour + 1800);
    }

    // A guide file of the layout before merging is emptied and its sources are due again; the
    // user's reminders stay.
    void olderFileIsRebuilt()
    {
        // Closes the store on guide.sqlite, because the slot opens a different file.
        m_store.reset();
        const QString path = m_dir.filePath("old.sqlite");
        QFile::remove(path);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // Creates the older layout by hand, in which channel and programme rows carry an integer
        // source, and puts one row in each table.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE channel(id TEXT PRIMARY KEY, name TEXT NOT NULL, names TEXT NOT NULL, icon TEXT, url TEXT, source INTEGER NOT NULL);"
                              "CREATE TABLE programme(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER,"
                              " title TEXT NOT NULL, sub_title TEXT, description TEXT, category TEXT, episode_num TEXT, icon TEXT, source INTEGER NOT NULL);"
                              "CREATE TABLE source(id INTEGER PRIMARY KEY, address TEXT UNIQUE NOT NULL, etag TEXT, last_modified TEXT,"
                              " checked INTEGER, imported INTEGER, channels INTEGER, programmes INTEGER, skipped INTEGER);"
                              "CREATE TABLE reminder(id INTEGER PRIMARY KEY, channel TEXT NOT NULL, channel_name TEXT NOT NULL, start INTEGER NOT NULL,"
                              " stop INTEGER, title TEXT NOT NULL, moved_from INTEGER, alerted INTEGER NOT NULL DEFAULT 0, UNIQUE(channel, start, title));"
                              "INSERT INTO channel VALUES('c', 'C', 'C', NULL, NULL, 1);"
                              "INSERT INTO programme(channel, start, stop, title, source) VALUES('c', 1, 2, 't', 1);"
                              "INSERT INTO source(address, checked) VALUES('a', 1);"
                              "INSERT INTO reminder(channel, channel_name, start, title) VALUES('c', 'C', 1, 't');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        m_store = std::make_unique<ListingsStore>(path);
        QVERIFY(m_store->open());
        // Opening the older file empties its programmes, channels and sources but keeps the
        // reminder row.
        QCOMPARE(m_store->programmeCount(), qint64(0));
        QCOMPARE(m_store->channelCount(), 0);
        QVERIFY(!m_store->source("a"));
        QCOMPARE(m_store->reminders()->all().size(), 1);
        // After the rebuild the file works as a new one: a fresh import of "a" shows its
        // programmes.
        QVERIFY(import("a", guide("c", "C", 0, 2, "C")));
        QCOMPARE(day("c"), hours("C", 0, 2));
    }
};

// Supplies a main() that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestGuideMerge)
#include "tst_guide_merge.moc"
