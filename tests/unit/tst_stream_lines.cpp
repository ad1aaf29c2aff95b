// A channel's lines: the labels a TXT playlist gives them, the order 观看 tries them in, which
// hosts are checked and when, and a check in the background that puts a line that answers before
// a dead one.
#include "listings/Listings.h"
#include "listings/lines/LineChecker.h"
#include "listings/lines/LineChecks.h"
#include "listings/lines/LineRoute.h"
#include "listings/names/ChannelNameRules.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/playlists/PlaylistReader.h"
#include "listings/playlists/StreamAddress.h"
#include "listings/store/LineOrder.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamLines.h"
#include "listings/store/StreamTable.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/PlaylistImport.h"
#include "platform/MediaPlayer.h"
#include "support/PageServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {
// Noon is also the time passed to imports in the test below and where its moving clock starts.
const QDate Day(2026, 12, 13);
const qint64 Noon = QDateTime(Day, QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();

// Each address of the playlist's channels with its label in brackets.
QStringList linesRead(const QString &playlist)
{
    // Reads the text through PlaylistReader and formats each stream as "address [label]", adding "
    // ua=" and the user agent when one is set; a failed read returns just the error, so QCOMPARE
    // shows it.
    QBuffer buffer;
    buffer.setData(playlist.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    PlaylistReader::Sink sink{[&](PlaylistChannel &&c) {
                                  for (const PlaylistStream &s : c.streams)
                                      lines << s.address + (s.headers.userAgent.isEmpty() ? QString() : u" ua="_s + s.headers.userAgent)
                                              + u" ["_s + s.label + u']';
                              }, {}};
    const PlaylistReader::Result result = PlaylistReader().read(buffer, sink);
    return result.ok ? lines : QStringList{result.error};
}

// A player that keeps what it was given.
class RecordingPlayer final : public MediaPlayer
{
public:
    // Records each address in call order and reports Started with a fixed message, which ends each
    // reply of act() below; the headers are ignored.
    Result play(const QString &address, const StreamHeaders &) override
    {
        played.append(address);
        return {Result::Status::Started, u"已交给 mpv 播放。"_s};
    }
    QStringList played;
};
} // namespace

class TestStreamLines : public QObject
{
    Q_OBJECT
private slots:
    void labels_data();
    void labels();
    void order_data();
    void order();
    void route_data();
    void route();
    void globalIpv6_data();
    void globalIpv6();
    void guard_data();
    void guard();
    void deadLineGoesBehindOneThatAnswers();
};

void TestStreamLines::labels_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no label") << u"A,http://h/1.m3u8"_s << QStringList{u"http://h/1.m3u8 []"_s};
    QTest::newRow("a label") << u"A,http://h/1.m3u8$电信"_s << QStringList{u"http://h/1.m3u8 [电信]"_s};
    QTest::newRow("several addresses, some labelled")
        << u"A,http://h/1$电信#http://h/2#rtsp://h/3$备用线路"_s
        << QStringList{u"http://h/1 [电信]"_s, u"http://h/2 []"_s, u"rtsp://h/3 [备用线路]"_s};
    QTest::newRow("a label with spaces") << u"A,http://h/1.m3u8$Line 2 高清 "_s << QStringList{u"http://h/1.m3u8 [Line 2 高清]"_s};
    QTest::newRow("an ASCII label after the path") << u"A,http://h/live$HD"_s << QStringList{u"http://h/live [HD]"_s};
    QTest::newRow("$ inside a query: the address's own")
        << u"A,http://h/p?sig=ab$cd"_s << QStringList{u"http://h/p?sig=ab$cd []"_s};
    QTest::newRow("$ inside a query, more parameters after it")
        << u"A,http://h/p?a=1$2&b=3"_s << QStringList{u"http://h/p?a=1$2&b=3 []"_s};
    QTest::newRow("$ inside the path") << u"A,http://h/a$b/c.m3u8"_s << QStringList{u"http://h/a$b/c.m3u8 []"_s};
    QTest::newRow("a Chinese label after a query") << u"A,http://h/p?k=1$移动"_s << QStringList{u"http://h/p?k=1 [移动]"_s};
    QTest::newRow("an ASCII label with a space after a query")
        << u"A,http://h/p?k=1$Line 2"_s << QStringList{u"http://h/p?k=1 [Line 2]"_s};
    QTest::newRow("an empty label") << u"A,http://h/1$"_s << QStringList{u"http://h/1 []"_s};
    // The label and the "|User-Agent=" headers may come in either order; a '$' inside a header
    // value belongs to the value.
    QTest::newRow("a label after the headers")
        << u"A,http://h/1|User-Agent=UA$联通"_s << QStringList{u"http://h/1 ua=UA [联通]"_s};
    QTest::newRow("a label before the headers")
        << u"A,http://h/1$联通|User-Agent=UA"_s << QStringList{u"http://h/1 ua=UA [联通]"_s};
    QTest::newRow("a header value's $ is the value's")
        << u"A,http://h/1|User-Agent=a$b"_s << QStringList{u"http://h/1 ua=a$b []"_s};
    // A repeated address is read once, with the label of its first appearance; the other address
    // on the later line is still kept.
    QTest::newRow("a repeated address keeps its first label")
        << u"A,http://h/1$电信\nA,http://h/1$联通\nA,http://h/2$联通"_s
        << QStringList{u"http://h/1 [电信]"_s, u"http://h/2 [联通]"_s};
}

void TestStreamLines::labels()
{
    QFETCH(QString, line);
    QFETCH(QStringList, lines);
    // The "组,#genre#" line opens a group, so the row's line is read as a channel of a TXT
    // playlist.
    QCOMPARE(linesRead(u"组,#genre#\n"_s + line + u'\n'), lines);
}

void TestStreamLines::order_data()
{
    // Each line a letter, "+" when it answered its check, "-" when it was dead; checks at 100.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("played"); // the line played last, empty for none
    QTest::addColumn<qint64>("playedAt");
    QTest::addColumn<QString>("order");
    // Traced: answered lines first, then unchecked ones, then dead ones, each kind in playlist
    // order; "a-,b,c+,d,e+" gives c,e then b,d then a, that is "cebda".
    QTest::newRow("nothing known: the playlist's order") << QStringList{u"a"_s, u"b"_s, u"c"_s} << QString() << qint64(0) << u"abc"_s;
    QTest::newRow("an answer first") << QStringList{u"a"_s, u"b+"_s, u"c"_s} << QString() << qint64(0) << u"bac"_s;
    QTest::newRow("dead ones last, in order")
        << QStringList{u"a-"_s, u"b"_s, u"c-"_s, u"d"_s} << QString() << qint64(0) << u"bdac"_s;
    QTest::newRow("all three kinds")
        << QStringList{u"a-"_s, u"b"_s, u"c+"_s, u"d"_s, u"e+"_s} << QString() << qint64(0) << u"cebda"_s;
    // The line played last goes first when it was played after its check; b played at 50 and found
    // dead at 100 stays last ("ab"), while b played at 200 goes first ("ba"); an address that is
    // no longer listed ("z") is ignored.
    QTest::newRow("the one played last, before answers")
        << QStringList{u"a+"_s, u"b"_s, u"c"_s} << u"c"_s << qint64(50) << u"cab"_s;
    QTest::newRow("played last, then found dead") << QStringList{u"a"_s, u"b-"_s} << u"b"_s << qint64(50) << u"ab"_s;
    QTest::newRow("found dead, then played") << QStringList{u"a"_s, u"b-"_s} << u"b"_s << qint64(200) << u"ba"_s;
    QTest::newRow("the one played last left the playlist")
        << QStringList{u"a"_s, u"b+"_s} << u"z"_s << qint64(50) << u"ba"_s;
}

void TestStreamLines::order()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, played);
    QFETCH(qint64, playedAt);
    QFETCH(QString, order);
    QList<LineOrder::Line> given;
    for (const QString &line : lines) {
        const LineOrder::Check check = line.endsWith(u'+') ? LineOrder::Check::Answered
            : line.endsWith(u'-')                          ? LineOrder::Check::Dead
                                                           : LineOrder::Check::NotChecked;
        // Each line's address is its letter; checked lines get check time 100 and unchecked ones
        // 0.
        given.append({line.left(1), check, check == LineOrder::Check::NotChecked ? 0 : 100});
    }
    QString got;
    // of() returns indices into given in the order to try them; the pair is the address played
    // last and when it was played.
    for (int i : LineOrder::of(given, {played, playedAt}))
        got += given[i].address;
    QCOMPARE(got, order);
}

// Turn says when a host is checked: with any IPv4 address, an IPv4-mapped IPv6 one included, it is
// checked now; with only IPv6 it is checked last when this machine has a global IPv6 address and
// skipped otherwise.
void TestStreamLines::route_data()
{
    QTest::addColumn<QStringList>("resolved");
    QTest::addColumn<bool>("globalIpv6");
    QTest::addColumn<int>("turn");
    const int now = int(LineRoute::Turn::Now), last = int(LineRoute::Turn::Last), skip = int(LineRoute::Turn::Skip);
    QTest::newRow("IPv4") << QStringList{u"203.0.113.5"_s} << false << now;
    QTest::newRow("IPv4 and IPv6") << QStringList{u"2001:4860::8888"_s, u"203.0.113.5"_s} << false << now;
    QTest::newRow("IPv6 alone, with a global IPv6 address here") << QStringList{u"2001:4860::8888"_s} << true << last;
    QTest::newRow("IPv6 alone, none here") << QStringList{u"2001:4860::8888"_s, u"2a00:1450::1"_s} << false << skip;
    QTest::newRow("IPv4 in IPv6 form") << QStringList{u"::ffff:203.0.113.5"_s} << false << now;
}

void TestStreamLines::route()
{
    QFETCH(QStringList, resolved);
    QFETCH(bool, globalIpv6);
    QFETCH(int, turn);
    QList<QHostAddress> addresses;
    for (const QString &text : resolved)
        addresses.append(QHostAddress(text));
    QCOMPARE(int(LineRoute::turnOf(addresses, globalIpv6)), turn);
}

// Only a global unicast IPv6 address counts; loopback, link-local, unique local, multicast,
// IPv4-mapped and plain IPv4 addresses do not.
void TestStreamLines::globalIpv6_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("global");
    QTest::newRow("global unicast") << u"2a00:1450:4001::1"_s << true;
    QTest::newRow("loopback") << u"::1"_s << false;
    QTest::newRow("link-local") << u"fe80::1"_s << false;
    QTest::newRow("unique local") << u"fd12:3456::1"_s << false;
    QTest::newRow("multicast") << u"ff02::1"_s << false;
    QTest::newRow("IPv4 in IPv6 form") << u"::ffff:203.0.113.5"_s << false;
    QTest::newRow("IPv4") << u"203.0.113.5"_s << false;
}

void TestStreamLines::globalIpv6()
{
    QFETCH(QString, address);
    QFETCH(bool, global);
    QCOMPARE(LineRoute::isGlobalIpv6(QHostAddress(address)), global);
}

// Only http and https are probed, with the scheme matched regardless of case, and only with a
// host, no control character in the address and no line break in a header.
void TestStreamLines::guard_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<bool>("probed");
    QTest::newRow("http") << u"http://h/1.m3u8"_s << QString() << true;
    QTest::newRow("https, with a user agent") << u"HTTPS://h/1.m3u8"_s << u"Box/1.0"_s << true;
    QTest::newRow("rtmp: a stream, not probed") << u"rtmp://h/live"_s << QString() << false;
    QTest::newRow("udp: a stream, not probed") << u"udp://@239.0.0.1:1234"_s << QString() << false;
    QTest::newRow("a local file") << u"file:///etc/passwd"_s << QString() << false;
    QTest::newRow("the program's own page") << u"orvinta:reminders"_s << QString() << false;
    QTest::newRow("no host") << u"http:///etc/passwd"_s << QString() << false;
    QTest::newRow("a control character") << u"http://h/1\n.m3u8"_s << QString() << false;
    QTest::newRow("a header with a line break") << u"http://h/1.m3u8"_s << u"UA\r\nX-Evil: 1"_s << false;
}

// The reader's guard decides, not a second one: whatever it refuses is never asked for.
void TestStreamLines::guard()
{
    QFETCH(QString, address);
    QFETCH(QString, userAgent);
    QFETCH(bool, probed);
    PlaylistStream stream;
    stream.address = address;
    stream.headers.userAgent = userAgent;
    QCOMPARE(LineChecker::probeable(stream), probed);
    // Whatever StreamAddress refuses, or whose headers report a problem, must not be probeable
    // either.
    if (!StreamAddress::isStream(address) || !stream.headers.problem().isEmpty())
        QVERIFY(!LineChecker::probeable(stream));
}

// A channel whose first line's port is closed and whose second never answers: after a check, 观看
// plays the line that answered, then 换一个源 goes on along that order; the order outlives a
// restart and a new import of the playlist, and a second round checks nothing again.
void TestStreamLines::deadLineGoesBehindOneThatAnswers()
{
    QTemporaryDir dir;
    const QString storePath = dir.filePath(u"guide.sqlite"_s);
    // /live.m3u8 answers with a short playlist and keeps the request head for the Range check;
    // /hang.m3u8 is left unanswered.
    PageServer server;
    QByteArray liveRequest;
    server.setResponder("/live.m3u8", [&](const QByteArray &head) {
        liveRequest = head;
        return PageServer::ok("application/vnd.apple.mpegurl", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n");
    });
    server.hang("/hang.m3u8");
    // The port is taken by a listening server that is closed when its block ends, so the dead line
    // points at a port where nothing listens.
    quint16 closedPort = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        closedPort = closed.serverPort();
    }
    const QString host = u"http://127.0.0.1:%1"_s.arg(server.port());
    // The rtmp line points at the same server, so a probe of it would show up as a request for
    // "/x".
    const QString live = host + u"/live.m3u8"_s, hang = host + u"/hang.m3u8"_s, rtmp = u"rtmp://127.0.0.1:%1/x"_s.arg(server.port());
    const QString dead = u"http://127.0.0.1:%1/dead.m3u8"_s.arg(closedPort);
    // A local file: its household addresses are checked as its logos would be fetched.
    const QString playlistPath = dir.filePath(u"list.txt"_s);
    // One channel with four lines in this order: dead (电信), hang (联通), rtmp (备用<i>), live (移动);
    // the markup in 备用<i> checks that the page escapes labels.
    const QString playlist = u"体育,#genre#\nCCTV-5,%1$电信#%2$联通#%3$备用<i>#%4$移动\n"_s.arg(dead, hang, rtmp, live);
    // Opens its own store on each call, so it can re-import after the Listings is destroyed; the
    // source address is a local file path.
    const auto importList = [&] {
        ListingsStore store(storePath);
        if (!store.open())
            return false;
        QBuffer file;
        file.setData(playlist.toUtf8());
        file.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = playlistPath;
        return importPlaylist(file, store, source, Noon, ChannelNameRules()).ok;
    };
    {
        // This store lives only in its block, so it is gone before importList opens the same file.
        ListingsStore store(storePath);
        QVERIFY(store.open());
        QBuffer guide;
        guide.setData("<tv><channel id=\"cctv5\"><display-name>CCTV-5</display-name></channel>"
                      "<programme channel=\"cctv5\" start=\"20261213100000 +0000\" stop=\"20261213140000 +0000\">"
                      "<title>足球</title></programme></tv>");
        guide.open(QIODevice::ReadOnly);
        ListingsStore::Source source;
        source.address = u"http://g/guide.xml"_s;
        const ChannelNameRules rules;
        QVERIFY(importListings(guide, store, source, Noon, {}, &rules).ok);
    }
    QVERIFY(importList());

    // The Listings clock reads now by reference, so each "now += 60" moves the program's time past
    // the last check or play.
    qint64 now = Noon;
    RecordingPlayer player;
    // Each call builds a new Listings on the same files with RecordingPlayer, so plays land in
    // player.played.
    const auto listingsAt = [&] {
        return std::make_unique<Listings>(Listings::Settings{dir.path(), storePath, dir.path(), [&now] { return now; },
                                                             [] { return Day; }, {}, &player});
    };
    auto listings = listingsAt();
    const QUrl watch = OwnAddress::of(WatchAction{u"cctv5"_s});
    const QUrl another = OwnAddress::of(WatchAction{u"cctv5"_s, 2});

    // Emitting the updater's finished signal starts a round of line checks; the wait allows time
    // for the hanging line.
    QSignalSpy rounds(&listings->lineChecks(), &LineChecks::roundFinished);
    emit listings->updater().finished(QString(), true);
    QVERIFY(rounds.wait(30000));
    QCOMPARE(rounds.takeFirst(), (QVariantList{1, 2})); // rtmp is not probed
    // A probe asks for the first 4096 bytes only.
    QVERIFY2(liveRequest.contains("\r\nRange: bytes=0-4095\r\n"), liveRequest.constData());
    QVERIFY(server.paths().contains(u"/hang.m3u8"_s));
    QVERIFY(!server.paths().contains(u"/x"_s));

    now += 60;
    QCOMPARE(listings->act(watch), u"正在播放 移动（第 1 个源，共 4 个）。已交给 mpv 播放。"_s);
    now += 60;
    QCOMPARE(listings->act(another), u"正在播放 备用<i>（第 2 个源，共 4 个）。已交给 mpv 播放。"_s);
    now += 60;
    QCOMPARE(listings->act(another), u"正在播放 电信（第 3 个源，共 4 个）。已交给 mpv 播放。"_s);
    QCOMPARE(player.played, (QStringList{live, rtmp, dead}));

    // The page lists the lines in that order, the label's markup as text.
    ListingsStore reader(storePath);
    QVERIFY(reader.open());
    ListingsPages pages(ListingsPages::Context{[&] { return &reader; }, [] { return Day; }, [&now] { return now; }});
    const QString html = QString::fromUtf8(pages.render(OwnAddress::of(ChannelDayRequest{.channel = u"cctv5"_s, .day = Day})));
    // 电信 is listed first because it was played after its check, then the answering 移动, the
    // unchecked 备用&lt;i&gt; with its markup escaped, and 联通 last.
    QVERIFY2(html.contains(u"线路：电信（上次播放） · 移动（能连通） · 备用&lt;i&gt; · 联通（连不上）"_s), qPrintable(html));

    // Nothing is due again so soon.
    const int requests = int(server.requests.size());
    // Started at once after the first round, a new round checks nothing, sends no request and
    // reports zeros.
    listings->lineChecks().start();
    QVERIFY(rounds.wait(30000));
    QCOMPARE(rounds.takeFirst(), (QVariantList{0, 0}));
    QCOMPARE(server.requests.size(), requests);

    // After a restart and a new import, 观看 starts the line played last, then the one that answered.
    listings.reset();
    // The old Listings is destroyed before the re-import and a new one is built, standing in for a
    // restart.
    QVERIFY(importList());
    listings = listingsAt();
    player.played.clear();
    now += 60;
    // The line played last, 电信, still comes first and the answering 移动 second, so the order
    // outlived the restart and the re-import.
    QVERIFY(listings->act(watch).startsWith(u"正在播放 电信（第 1 个源，共 4 个）"_s));
    QVERIFY(listings->act(another).startsWith(u"正在播放 移动（第 2 个源，共 4 个）"_s));
    QCOMPARE(player.played, (QStringList{dead, live}));
}

QTEST_GUILESS_MAIN(TestStreamLines)
#include "tst_stream_lines.moc"
