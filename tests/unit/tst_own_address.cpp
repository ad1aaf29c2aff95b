// The program's own addresses: every page and action made into its address and read back the
// same, and anything that is not wholly one of ours refused.
#include "listings/pages/OwnAddress.h"
#include "listings/pages/OwnScheme.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Registers OwnRequest so it can be a QTest column and a QFETCH target.
Q_DECLARE_METATYPE(OwnRequest)

class TestOwnAddress : public QObject
{
    Q_OBJECT
private slots:
    void readBackAsBuilt_data();
    void readBackAsBuilt();
    void refused_data();
    void refused();
    void aFormsPlusIsASpace_data();
    void aFormsPlusIsASpace();
    void actionsAreWhatTheWebViewHandsOver();
};

// Values with the characters that delimit an address, and Chinese, survive the round trip.
void TestOwnAddress::readBackAsBuilt_data()
{
    QTest::addColumn<OwnRequest>("request");
    QTest::newRow("all channels") << OwnRequest(AllChannelsRequest{});
    // The filter holds a space, "+", "&", "=", "#" and "%", each of which would change a query if
    // written unescaped.
    QTest::newRow("all channels, filtered") << OwnRequest(AllChannelsRequest{u"中央 台+&=#%"_s});
    // Leaving day unset must read back as unset, not as some date.
    QTest::newRow("channel, guide day") << OwnRequest(ChannelDayRequest{.channel = u"cctv5+.cn"_s});
    QTest::newRow("channel, a day") << OwnRequest(ChannelDayRequest{.channel = u"cctv5.cn"_s, .day = QDate(2026, 12, 13)});
    // The station is a whole URL with its own query and fragment, and the channel id itself looks
    // like a further parameter; both must come back unchanged.
    QTest::newRow("channel, station with a query")
        << OwnRequest(ChannelDayRequest{.channel = u"a&id=b"_s, .day = QDate(2004, 1, 5),
                                        .station = u"http://tv.example.cn/p.asp?d=2004-01-05&c=5#top"_s});
    QTest::newRow("search, empty form") << OwnRequest(SearchRequest{});
    QTest::newRow("search") << OwnRequest(SearchRequest{u"足球 a+b %2B"_s});
    QTest::newRow("search, a genre's later page") << OwnRequest(SearchRequest{u"足球"_s, u"sports"_s, 2});
    QTest::newRow("search, the ended ones") << OwnRequest(SearchRequest{u"足球"_s, {}, 1, true});
    QTest::newRow("now") << OwnRequest(NowRequest{});
    QTest::newRow("reminders") << OwnRequest(RemindersRequest{});
    // The start is seconds since the epoch, and the title carries "&", double quotes and "+".
    QTest::newRow("remind") << OwnRequest(RemindAction{u"cctv5.cn"_s, 1797166800, u"足球之夜 & \"评论\" +1"_s});
    QTest::newRow("cancel a reminder") << OwnRequest(CancelReminderAction{42});
    // Designated initialisers set only joinTo; the fields left out keep their defaults and must
    // read back that way.
    QTest::newRow("channels, joining") << OwnRequest(AllChannelsRequest{.joinTo = u"cctv5+.cn"_s});
    QTest::newRow("channels, a later page of a filter") << OwnRequest(AllChannelsRequest{u"卫视"_s, {}, 3});
    QTest::newRow("join") << OwnRequest(JoinChannelsAction{u"cctv5+.cn"_s, u"a&b=c"_s});
    QTest::newRow("split") << OwnRequest(SplitChannelAction{u"cctv1"_s, u"https://epg.example.cn/g.xml?x=1&y=2"_s, u"CCTV 1"_s});
    QTest::newRow("grid, guide day") << OwnRequest(GridRequest{});
    QTest::newRow("grid, a day and page") << OwnRequest(GridRequest{QDate(2026, 12, 13), 3});
    QTest::newRow("grid, a playlist group's later page") << OwnRequest(GridRequest{QDate(2026, 12, 13), 2, u"央视 &group=x+1"_s});
    // Radio is set with day and group unset; refused_data shows a group and radio together are
    // refused.
    QTest::newRow("grid, radio") << OwnRequest(GridRequest{{}, 1, {}, true});
    QTest::newRow("channels, a group filtered") << OwnRequest(AllChannelsRequest{u"卫视"_s, {}, 2, u"地方#1"_s});
    QTest::newRow("channels, radio") << OwnRequest(AllChannelsRequest{{}, {}, 1, {}, true});
    // The playlist source is itself a URL with a query, and the group name looks like a radio
    // parameter.
    QTest::newRow("mark a group radio") << OwnRequest(MarkGroupAction{u"https://p.example/l.m3u?a=1&b=2"_s, u"音乐 &radio=0"_s, true});
    // An empty group name marks the channels without a group, here as TV.
    QTest::newRow("mark the ungrouped TV") << OwnRequest(MarkGroupAction{u"/home/u/电视.txt"_s, {}, false});
    QTest::newRow("programme") << OwnRequest(ProgrammeRequest{u"cctv5+.cn"_s, 1797166800});
    QTest::newRow("my channels") << OwnRequest(MyChannelsRequest{});
    QTest::newRow("favourite on") << OwnRequest(FavouriteAction{u"a&b+c"_s, true});
    QTest::newRow("favourite off") << OwnRequest(FavouriteAction{u"cctv5.cn"_s, false});
    // Moves are by -1 or 1; refused_data refuses a step of 2.
    QTest::newRow("move up") << OwnRequest(MoveFavouriteAction{u"cctv5.cn"_s, -1});
    QTest::newRow("move down") << OwnRequest(MoveFavouriteAction{u"cctv5.cn"_s, 1});
    // A logo id is 64 lowercase characters; refused_data refuses shorter, upper-case or suffixed
    // ids.
    QTest::newRow("logo") << OwnRequest(LogoRequest{QString(64, u'a')});
    QTest::newRow("watch") << OwnRequest(WatchAction{u"cctv5+.cn"_s});
    // The second field is the address number, 2 here; refused_data refuses 0 and words.
    QTest::newRow("watch another address") << OwnRequest(WatchAction{u"a&n=3"_s, 2});
    QTest::newRow("replay") << OwnRequest(ReplayAction{u"cctv5+.cn"_s, 1797166800});
    QTest::newRow("a playlist channel's match")
        << OwnRequest(StreamMatchRequest{u"https://p.example/l.m3u?u=1&k=2"_s, u"CCTV-5+ 体育 #1"_s, u"cctv5+"_s, u"中央 +"_s});
    QTest::newRow("a playlist channel's match, no tvg-id")
        << OwnRequest(StreamMatchRequest{u"/home/u/电视.txt"_s, u"湖南卫视"_s});
    QTest::newRow("match a playlist channel")
        << OwnRequest(MatchStreamAction{u"https://p.example/l.m3u"_s, u"a&channel=b"_s, u"x"_s, u"cctv5.cn"_s});
    // An empty tvg-id and channel must read back as empty.
    QTest::newRow("match a playlist channel to none")
        << OwnRequest(MatchStreamAction{u"https://p.example/l.m3u"_s, u"CCTV1"_s, {}, {}});
}

void TestOwnAddress::readBackAsBuilt()
{
    QFETCH(OwnRequest, request);
    const QUrl url = OwnAddress::of(request);
    QCOMPARE(url.scheme(), QString(OwnScheme));
    // As a link in a page carries it.
    const QUrl linked = QUrl::fromEncoded(url.toEncoded());
    // parse must return an optional equal to the request, so OwnRequest's == decides what counts
    // as read back. The failure message shows the encoded address.
    QVERIFY2(OwnAddress::parse(linked) == std::optional(request), linked.toEncoded().constData());
}

// Each row must make parse return no request. The rows cover other schemes, a host or an absolute
// path, unknown or differently cased paths, and pages with missing, empty, repeated, unknown or
// malformed values.
void TestOwnAddress::refused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("a web address") << "http://channels/";
    QTest::newRow("a script") << "javascript:alert(1)";
    QTest::newRow("a local file") << "file:///etc/passwd";
    QTest::newRow("with a host") << "orvinta://evil.example/channels";
    QTest::newRow("an absolute path") << "orvinta:///channels";
    QTest::newRow("no such page") << "orvinta:nothing?<x>";
    // Paths are compared with their case, so "Channels" is refused.
    QTest::newRow("a path in another case") << "orvinta:Channels";
    QTest::newRow("a path beneath a page") << "orvinta:channel/../now";
    QTest::newRow("channel without id") << "orvinta:channel";
    QTest::newRow("channel with an empty id") << "orvinta:channel?id=";
    QTest::newRow("no such day") << "orvinta:channel?id=a&day=2026-02-30";
    QTest::newRow("a day in words") << "orvinta:channel?id=a&day=tomorrow";
    // A parameter given twice is refused instead of one of its values being picked.
    QTest::newRow("a value twice") << "orvinta:channel?id=a&id=b";
    QTest::newRow("a value no page takes") << "orvinta:channels?q=a&sql=1";
    QTest::newRow("a value on a page of none") << "orvinta:now?channel=a";
    // radio takes neither "yes" here nor "0" on the channels page.
    QTest::newRow("grid, radio as a word") << "orvinta:grid?radio=yes";
    QTest::newRow("grid, a group and radio at once") << "orvinta:grid?group=a&radio=1";
    QTest::newRow("channels, radio off written out") << "orvinta:channels?radio=0";
    // A missing group is refused, so the ungrouped case that readBackAsBuilt round-trips must be
    // written with an empty group value.
    QTest::newRow("mark a group, no group given") << "orvinta:mark-group?source=s&radio=1";
    QTest::newRow("mark a group, neither radio nor TV") << "orvinta:mark-group?source=s&group=g&radio=2";
    QTest::newRow("mark a group, no playlist") << "orvinta:mark-group?group=g&radio=1";
    QTest::newRow("remind without start") << "orvinta:remind?channel=cctv5.cn&title=x";
    QTest::newRow("remind at no number") << "orvinta:remind?channel=cctv5.cn&start=soon&title=x";
    QTest::newRow("remind without channel") << "orvinta:remind?start=1&title=x";
    QTest::newRow("remind without title") << "orvinta:remind?channel=cctv5.cn&start=1";
    QTest::newRow("cancel without id") << "orvinta:cancel-reminder";
    // A reminder id must be one positive whole number: 0, negatives and lists are refused.
    QTest::newRow("cancel of no row") << "orvinta:cancel-reminder?id=0";
    QTest::newRow("cancel of a negative row") << "orvinta:cancel-reminder?id=-3";
    QTest::newRow("cancel of a list") << "orvinta:cancel-reminder?id=1,2";
    // Page numbers start at 1.
    QTest::newRow("grid page 0") << "orvinta:grid?page=0";
    QTest::newRow("grid page in words") << "orvinta:grid?page=next";
    // A genre must be one the search knows. Free text there is refused, while aFormsPlusIsASpace
    // shows an empty genre is accepted.
    QTest::newRow("search of no such genre") << "orvinta:search?q=a&genre=drop%20table";
    QTest::newRow("search, past in words") << "orvinta:search?q=a&past=yes";
    QTest::newRow("channels page 0") << "orvinta:channels?q=a&page=0";
    QTest::newRow("grid with a bad day") << "orvinta:grid?day=2026-13-01";
    QTest::newRow("programme without start") << "orvinta:programme?channel=a";
    QTest::newRow("programme without channel") << "orvinta:programme?start=1";
    // A logo's id names a file of the cache: nothing but the hash the cache made.
    QTest::newRow("logo without id") << "orvinta:logo";
    // These rows bound the id to exactly 64 lowercase characters, so "..", a short id, capitals
    // and a ".png" suffix are all refused.
    QTest::newRow("logo of a path") << "orvinta:logo?id=../../../etc/passwd";
    QTest::newRow("logo of a short id") << "orvinta:logo?id=abc123";
    QTest::newRow("logo in capitals") << ("orvinta:logo?id=" + QByteArray(64, 'A')).constData();
    QTest::newRow("logo with a suffix") << ("orvinta:logo?id=" + QByteArray(64, 'a') + ".png").constData();
    QTest::newRow("favourite neither on nor off") << "orvinta:favourite?channel=a&on=yes";
    QTest::newRow("favourite without channel") << "orvinta:favourite?on=1";
    QTest::newRow("move by two") << "orvinta:move-favourite?channel=a&by=2";
    QTest::newRow("watch without channel") << "orvinta:watch";
    QTest::newRow("watch address 0") << "orvinta:watch?channel=a&n=0";
    QTest::newRow("watch address in words") << "orvinta:watch?channel=a&n=next";
    // watch takes a channel and an address number, not an address itself.
    QTest::newRow("watch an address given") << "orvinta:watch?channel=a&url=http://x/";
    QTest::newRow("replay without start") << "orvinta:replay?channel=a";
    QTest::newRow("replay at no number") << "orvinta:replay?channel=a&start=1h";
    QTest::newRow("match without channel") << "orvinta:match-stream?source=s&name=n";
    QTest::newRow("match without source") << "orvinta:match-stream?name=n&channel=c";
    // This row uses the page path "stream-match", not the action "match-stream", and is refused
    // with only a source given.
    QTest::newRow("match without name") << "orvinta:stream-match?source=s";
}

void TestOwnAddress::refused()
{
    QFETCH(QString, address);
    QVERIFY(!OwnAddress::parse(QUrl(address)));
}

// A form sends a space as "+"; the program writes a "+" as %2B.
void TestOwnAddress::aFormsPlusIsASpace_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("query");
    // A raw "+" between two escaped characters becomes a space.
    QTest::newRow("plus") << "orvinta:search?q=%E8%B6%B3+%E7%90%83" << u"足 球"_s;
    // An escaped %2B stays a literal plus.
    QTest::newRow("escaped plus") << "orvinta:search?q=CCTV5%2B" << u"CCTV5+"_s;
    // An empty q equals a SearchRequest built with a null query.
    QTest::newRow("no value") << "orvinta:search?q=" << QString();
    // An empty genre parses as no genre at all.
    QTest::newRow("every genre chosen") << "orvinta:search?q=a+b&genre=" << u"a b"_s;
}

void TestOwnAddress::aFormsPlusIsASpace()
{
    QFETCH(QString, address);
    QFETCH(QString, query);
    // Only the query is set on the expected request, so every other field must parse to its
    // default.
    QCOMPARE(OwnAddress::parse(QUrl(address)), std::optional<OwnRequest>(SearchRequest{query}));
}

// The web view hands over a click on the paths it is given: they are those of the actions.
void TestOwnAddress::actionsAreWhatTheWebViewHandsOver()
{
    // One of each action, in the order actionPaths() is expected to list them, since the
    // comparison below is of ordered lists.
    const QList<OwnRequest> actions = {RemindAction{u"c"_s, 1, u"t"_s}, CancelReminderAction{1},
                                       JoinChannelsAction{u"c"_s, u"d"_s}, SplitChannelAction{u"c"_s, u"s"_s, u"i"_s},
                                       FavouriteAction{u"c"_s}, MoveFavouriteAction{u"c"_s}, WatchAction{u"c"_s},
                                       ReplayAction{u"c"_s, 1}, MatchStreamAction{u"s"_s, u"n"_s, {}, u"c"_s},
                                       MarkGroupAction{u"s"_s, u"g"_s, true}};
    // One of each page; none of their paths may equal an action's.
    const QList<OwnRequest> pages = {AllChannelsRequest{}, ChannelDayRequest{.channel = u"c"_s}, SearchRequest{},
                                     NowRequest{}, RemindersRequest{}, GridRequest{}, ProgrammeRequest{u"c"_s, 1},
                                     MyChannelsRequest{}, StreamMatchRequest{u"s"_s, u"n"_s}};
    QStringList paths;
    for (const OwnRequest &action : actions) {
        QVERIFY(OwnAddress::isAction(action));
        // Only the path of each built address is kept.
        paths << OwnAddress::of(action).path();
    }
    // actionPaths() must match the paths of these actions, in this order and with no others.
    QCOMPARE(OwnAddress::actionPaths(), paths);
    for (const OwnRequest &page : pages) {
        QVERIFY(!OwnAddress::isAction(page));
        // A page's path must not be among the action paths, so a link to a page is never taken for
        // an action.
        QVERIFY(!paths.contains(OwnAddress::of(page).path()));
    }
}

// QTEST_APPLESS_MAIN creates no application object; these tests only build and parse URLs.
QTEST_APPLESS_MAIN(TestOwnAddress)
#include "tst_own_address.moc"
