/*
 * Checks which program ExternalMediaPlayer picks and which arguments it gives it, without starting
 * anything. Each case builds the player over a FakeProcessLauncher, a chosen player (empty for
 * automatic) and a list passed through ::installed, then calls play with an address and
 * StreamHeaders. commands expects exactly one recorded start whose program and arguments match the
 * row, and a message that carries the row's note exactly when one is given. refusals expects the
 * given status and message fragments with nothing launched. startFailure has the launcher report
 * failure, so play must return Failed.
 */
#include "platform/ExternalMediaPlayer.h"
#include "support/FakeServices.h"
#include "support/InstalledPlayers.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Splits each string at its first ": ", with the name before it and the rest as the value:
// "X-Token: a,b" gives ("X-Token", "a,b") and "Host:x: 1" gives ("Host:x", "1"). A string with no
// ": " becomes a name with an empty value.
StreamHeaders headers(const QString &userAgent, const QString &referrer, const QStringList &others = {})
{
    // The extra headers start empty and are appended in the given order, which is the order the
    // expected argument lists follow.
    StreamHeaders h{userAgent, referrer, {}};
    for (const QString &header : others)
        h.others.append({header.section(u": "_s, 0, 0), header.section(u": "_s, 1)});
    return h;
}
} // namespace

// Registers StreamHeaders with the meta-type system so it can be a QTest column and a QFETCH
// target.
Q_DECLARE_METATYPE(StreamHeaders)

// The command each player is started with, and what is refused before any starts.
class TestMediaPlayer : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void refusals_data();
    void refusals();
    void startFailure();
};

void TestMediaPlayer::commands_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<StreamHeaders>("headers");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("note"); // part of the message after "已交给 … 播放。", empty: none
    // commands() plays this same address written out again, so the two must stay the same string
    // or every expected list would end in the wrong address.
    const QString a = u"http://s/live/1.m3u8"_s;
    const QStringList everything{u"mpv"_s, u"vlc"_s, u"celluloid"_s, u"totem"_s};
    // all carries two extra headers besides user agent and referrer, one with a comma in its value
    // to show it is passed whole; two carries only user agent and referrer, which mpv and VLC both
    // pass without loss.
    const StreamHeaders all = headers(u"UA/1.0 (X11)"_s, u"http://r/"_s, {u"Origin: http://o"_s, u"X-Token: a,b"_s});
    const StreamHeaders two = headers(u"UA/1.0 (X11)"_s, u"http://r/"_s);

    // With all four installed and nothing chosen, mpv is taken. Each header is one option with its
    // value after "=", and "--" ends the options so the address cannot be read as one.
    QTest::newRow("mpv, every header") << everything << QString() << all << u"/usr/bin/mpv"_s
                                       << QStringList{u"--force-window=immediate"_s, u"--user-agent=UA/1.0 (X11)"_s,
                                                      u"--referrer=http://r/"_s, u"--http-header-fields-append=Origin: http://o"_s,
                                                      u"--http-header-fields-append=X-Token: a,b"_s, u"--"_s, a}
                                       << QString();
    // With no headers only the window option, the "--" and the address remain.
    QTest::newRow("mpv, none") << QStringList{u"mpv"_s} << QString() << StreamHeaders{} << u"/usr/bin/mpv"_s
                               << QStringList{u"--force-window=immediate"_s, u"--"_s, a} << QString();
    // A user agent that itself starts with "--" stays inside the one "--user-agent=" argument
    // instead of becoming an option of its own.
    QTest::newRow("mpv, a value that looks like an option stays one argument")
        << QStringList{u"mpv"_s} << QString() << headers(u"--script=/tmp/x.lua"_s, {}) << u"/usr/bin/mpv"_s
        << QStringList{u"--force-window=immediate"_s, u"--user-agent=--script=/tmp/x.lua"_s, u"--"_s, a} << QString();
    // VLC is preferred to Totem, gets only user agent and referrer, and the note says the other
    // two headers could not be passed.
    QTest::newRow("VLC, user agent and referrer only")
        << QStringList{u"vlc"_s, u"totem"_s} << QString() << all << u"/usr/bin/vlc"_s
        << QStringList{u"--http-user-agent=UA/1.0 (X11)"_s, u"--http-referrer=http://r/"_s, u"--"_s, a} << u"VLC 只能"_s;
    // Two headers fit VLC's options exactly, so no note is given.
    QTest::newRow("VLC, two headers: nothing lost") << QStringList{u"vlc"_s} << QString() << two << u"/usr/bin/vlc"_s
                                                    << QStringList{u"--http-user-agent=UA/1.0 (X11)"_s,
                                                                   u"--http-referrer=http://r/"_s, u"--"_s, a}
                                                    << QString();
    // Celluloid takes mpv's options behind a "--mpv-" prefix, each value wrapped in single quotes.
    QTest::newRow("Celluloid, mpv's options through it")
        << QStringList{u"celluloid"_s, u"totem"_s} << QString() << headers(u"UA/1.0 (X11)"_s, u"http://r/"_s, {u"Origin: http://o"_s})
        << u"/usr/bin/celluloid"_s
        << QStringList{u"--mpv-user-agent='UA/1.0 (X11)'"_s, u"--mpv-referrer='http://r/'"_s,
                       u"--mpv-http-header-fields='Origin: http://o'"_s, u"--"_s, a}
        << QString();
    // A playlist's value meant to become a second option: each player gets it as one value, or not at all.
    const QString dump = u"Mozilla/5.0 --stream-dump=/tmp/x/chain-dumped.sh"_s;
    // Each field carries text after a space shaped like a further option; the rows below expect
    // each value confined to its own argument.
    const StreamHeaders hostile = headers(dump, u"http://r/ --script=/tmp/x.lua"_s, {u"X-A: --stream-dump=/tmp/y"_s});
    QTest::newRow("mpv, hostile values each one argument")
        << QStringList{u"mpv"_s} << QString() << hostile << u"/usr/bin/mpv"_s
        << QStringList{u"--force-window=immediate"_s, u"--user-agent="_s + dump, u"--referrer=http://r/ --script=/tmp/x.lua"_s,
                       u"--http-header-fields-append=X-A: --stream-dump=/tmp/y"_s, u"--"_s, a}
        << QString();
    QTest::newRow("VLC, hostile values each one argument")
        << QStringList{u"vlc"_s} << QString() << hostile << u"/usr/bin/vlc"_s
        << QStringList{u"--http-user-agent="_s + dump, u"--http-referrer=http://r/ --script=/tmp/x.lua"_s, u"--"_s, a}
        << u"VLC 只能"_s;
    // Celluloid keeps each hostile value inside one pair of single quotes, spaces and "--"
    // included.
    QTest::newRow("Celluloid, hostile values quoted whole")
        << QStringList{u"celluloid"_s} << QString() << hostile << u"/usr/bin/celluloid"_s
        << QStringList{u"--mpv-user-agent='"_s + dump + u"'"_s, u"--mpv-referrer='http://r/ --script=/tmp/x.lua'"_s,
                       u"--mpv-http-header-fields='X-A: --stream-dump=/tmp/y'"_s, u"--"_s, a}
        << QString();
    // These values are left out: the user agent and the referrer hold a single quote, the header
    // name X-B' holds one too, and X-Token's value a,b holds a comma. Only Origin is passed, and
    // the note lists each header left out.
    QTest::newRow("Celluloid, values its quotes cannot hold left out and named")
        << QStringList{u"celluloid"_s} << QString()
        << headers(u"UA' --stream-dump='/tmp/x"_s, u"http://r/\\' --script=x"_s,
                   {u"X-Token: a,b"_s, u"X-B': 1"_s, u"Origin: http://o"_s})
        << u"/usr/bin/celluloid"_s << QStringList{u"--mpv-http-header-fields='Origin: http://o'"_s, u"--"_s, a}
        << u"请求头 User-Agent、Referer、X-Token、X-B' 含单引号"_s;
    // Totem gets no header options, only "--" and the address, and the note says the headers went
    // unused.
    QTest::newRow("Totem, hostile values never passed")
        << QStringList{u"totem"_s} << QString() << hostile << u"/usr/bin/totem"_s << QStringList{u"--"_s, a} << u"Totem 没有"_s;
    // A player the code does not know gets the address alone, without a "--", and a note that the
    // player is not known.
    QTest::newRow("an unknown player, hostile values never passed")
        << QStringList{u"/opt/p"_s} << u"/opt/p"_s << hostile << u"/opt/p"_s << QStringList{a} << u"不知道"_s;
    // Even the two common headers give Totem a note, because they are dropped.
    QTest::newRow("Totem, the address alone") << QStringList{u"totem"_s} << QString() << two << u"/usr/bin/totem"_s
                                              << QStringList{u"--"_s, a} << u"Totem 没有"_s;
    // Without headers nothing is dropped, so Totem's start carries no note.
    QTest::newRow("Totem, no headers, nothing to say") << QStringList{u"totem"_s} << QString() << StreamHeaders{}
                                                       << u"/usr/bin/totem"_s << QStringList{u"--"_s, a} << QString();
    // A chosen name wins over the order in which players are found.
    QTest::newRow("the user's choice over the first found")
        << everything << u"vlc"_s << two << u"/usr/bin/vlc"_s
        << QStringList{u"--http-user-agent=UA/1.0 (X11)"_s, u"--http-referrer=http://r/"_s, u"--"_s, a} << QString();
    // The chosen path is trimmed of its surrounding spaces before use.
    QTest::newRow("the user's choice as a path") << QStringList{u"/opt/mpv/bin/mpv"_s} << u" /opt/mpv/bin/mpv "_s
                                                 << StreamHeaders{} << u"/opt/mpv/bin/mpv"_s
                                                 << QStringList{u"--force-window=immediate"_s, u"--"_s, a} << QString();
    // An absolute path to an unlisted player is used over an installed mpv. It gets the address
    // alone and the unknown-player note.
    QTest::newRow("a player of the user's that we do not know")
        << QStringList{u"/usr/local/bin/myplayer"_s, u"mpv"_s} << u"/usr/local/bin/myplayer"_s << two
        << u"/usr/local/bin/myplayer"_s << QStringList{a} << u"不知道"_s;
}

void TestMediaPlayer::commands()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QFETCH(StreamHeaders, headers);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, note);
    // FakeProcessLauncher records each start as a (program, arguments) pair in started, which is
    // read below.
    FakeProcessLauncher launcher;
    // The leading :: reaches the installed() helper, which the fetched local QStringList of the
    // same name hides.
    ExternalMediaPlayer player(launcher, chosen, ::installed(installed));
    const MediaPlayer::Result result = player.play(u"http://s/live/1.m3u8"_s, headers);
    QVERIFY2(result.started(), qPrintable(result.message));
    QCOMPARE(launcher.started.size(), 1);
    QCOMPARE(launcher.started.first().first, program);
    QCOMPARE(launcher.started.first().second, arguments);
    QVERIFY(result.message.startsWith(u"已交给"_s));
    // The message holds a carriage return exactly when the row expects a note, and then must
    // contain that note.
    QCOMPARE(result.message.contains(u'\r'), !note.isEmpty());
    QVERIFY2(result.message.contains(note), qPrintable(result.message));
}

void TestMediaPlayer::refusals_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("address");
    QTest::addColumn<StreamHeaders>("headers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("message"); // parts of it
    const QStringList mpv{u"mpv"_s};
    const QString a = u"http://s/1.ts"_s;
    // Statuses are kept as ints so the column needs no registered enum type; refusals() casts the
    // result's status the same way before comparing.
    const int refused = int(MediaPlayer::Result::Status::Refused), none = int(MediaPlayer::Result::Status::NoPlayer);

    // With nothing installed the status is NoPlayer, and the message carries an install command
    // for mpv and a suggestion to copy the address.
    QTest::newRow("no player at all") << QStringList{} << QString() << a << StreamHeaders{} << none
                                      << QStringList{u"sudo apt install mpv"_s, u"复制播放地址"_s};
    // A chosen player that is not installed is still NoPlayer; the message names it and falls back
    // to suggesting mpv.
    QTest::newRow("the user's player is missing") << mpv << u"smplayer"_s << a << StreamHeaders{} << none
                                                  << QStringList{u"smplayer"_s, u"sudo apt install mpv"_s, u"复制播放地址"_s};
    // For a known chosen player the message quotes its name and suggests installing that player
    // instead of mpv.
    QTest::newRow("the user's known player is missing") << mpv << u"vlc"_s << a << StreamHeaders{} << none
                                                        << QStringList{u"“vlc”"_s, u"sudo apt install vlc"_s};
    // A relative path is not accepted as a choice; the message asks for a full path.
    QTest::newRow("the user's player as a relative path") << QStringList{u"bin/mpv"_s} << u"bin/mpv"_s << a
                                                          << StreamHeaders{} << none << QStringList{u"完整路径"_s};
    // Addresses that are options, local files or the program's own scheme are Refused as not
    // network streams.
    QTest::newRow("an option for an address") << mpv << QString() << u"--script=/tmp/x.lua"_s << StreamHeaders{}
                                              << refused << QStringList{u"不是网络流"_s};
    QTest::newRow("a short option for an address") << mpv << QString() << u"-v"_s << StreamHeaders{} << refused
                                                   << QStringList{u"不是网络流"_s};
    QTest::newRow("a local file") << mpv << QString() << u"file:///etc/passwd"_s << StreamHeaders{} << refused
                                  << QStringList{u"不是网络流"_s};
    QTest::newRow("the program's own page") << mpv << QString() << u"orvinta:now"_s << StreamHeaders{} << refused
                                            << QStringList{u"不是网络流"_s};
    // A line break inside the address is refused as a control character.
    QTest::newRow("an address with a line break") << mpv << QString() << u"http://s/1.ts\n--script=x"_s
                                                  << StreamHeaders{} << refused << QStringList{u"控制字符"_s};
    // A line break in a user agent, referrer or header value is refused, and the message names the
    // field it was found in.
    QTest::newRow("a user agent with a line break") << mpv << QString() << a << headers(u"UA\r\nX-Evil: 1"_s, {})
                                                    << refused << QStringList{u"User-Agent"_s};
    QTest::newRow("a referrer with a line break") << mpv << QString() << a << headers({}, u"http://r/\n"_s) << refused
                                                  << QStringList{u"Referer"_s};
    QTest::newRow("a header value with a line break")
        << mpv << QString() << a << headers({}, {}, {u"Cookie: a=1\nHost: evil"_s}) << refused << QStringList{u"Cookie"_s};
    // Header names with a space or a colon are refused by name. The helper split "Host:x: 1" at
    // its first ": ", so the name is "Host:x".
    QTest::newRow("a header name with a space") << mpv << QString() << a << headers({}, {}, {u"X Token: 1"_s}) << refused
                                                << QStringList{u"X Token"_s};
    QTest::newRow("a header name with a colon") << mpv << QString() << a << headers({}, {}, {u"Host:x: 1"_s}) << refused
                                                << QStringList{u"Host:x"_s};
}

void TestMediaPlayer::refusals()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QFETCH(QString, address);
    QFETCH(StreamHeaders, headers);
    QFETCH(int, status);
    QFETCH(QStringList, message);
    FakeProcessLauncher launcher;
    ExternalMediaPlayer player(launcher, chosen, ::installed(installed));
    const MediaPlayer::Result result = player.play(address, headers);
    QCOMPARE(int(result.status), status);
    for (const QString &part : message)
        QVERIFY2(result.message.contains(part), qPrintable(result.message));
    // Each refusal must leave launcher.started empty, so a refused address or header never reaches
    // a process.
    QVERIFY(launcher.started.isEmpty());
}

void TestMediaPlayer::startFailure()
{
    FakeProcessLauncher launcher;
    // With succeed set false the launcher reports a failed start. vlc alone is installed and is
    // found at /usr/bin/vlc, and the message must name that path.
    launcher.succeed = false;
    ExternalMediaPlayer player(launcher, {}, installed({u"vlc"_s}));
    // An rtsp address with empty headers passes the checks the other tests make, so the failure
    // here comes from the launcher.
    const MediaPlayer::Result result = player.play(u"rtsp://s/1"_s, {});
    QCOMPARE(result.status, MediaPlayer::Result::Status::Failed);
    QVERIFY2(result.message.contains(u"/usr/bin/vlc"_s) && result.message.contains(u"无法启动"_s), qPrintable(result.message));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
