// A player really started: the stand-in found the way a real player is (PATH, or the path set),
// and each argument arriving whole, whatever a shell would have made of it.
#include "platform/ExternalMediaPlayer.h"
#include "platform/QtProcessLauncher.h"
#include "support/StandInPlayer.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registers StreamHeaders as a QTest column type for this test's own binary.
Q_DECLARE_METATYPE(StreamHeaders)

class TestPlayerProcess : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheArguments_data();
    void startsWithTheArguments();
};

void TestPlayerProcess::startsWithTheArguments_data()
{
    QTest::addColumn<QString>("name");    // the stand-in's file name
    QTest::addColumn<QString>("chosen");  // as set in 播放器…: a name in PATH, "path" for its path, or none
    QTest::addColumn<StreamHeaders>("headers");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("arguments");

    // The address holds shell substitution, backquotes, ";", "|", "&" and both kinds of quote, and
    // it must arrive byte for byte.
    const QString tricky = u"http://s.cn/live.m3u8?a=1&b=$(touch pwned);c=`id`|d 'e' \"f\""_s;
    StreamHeaders shellish{u"Mozilla/5.0 (X11; Linux) $HOME \"q\""_s, u"http://r.cn/a?b=1&c=$(id)"_s,
                           {{u"X-Token"_s, u"a b;c|d, *"_s}}};
    // With nothing chosen, the StandInPlayer named mpv must be the one found.
    QTest::newRow("自动: mpv first in PATH, shell characters")
        << u"mpv"_s << QString() << shellish << tricky
        << QStringList{u"--force-window=immediate"_s, u"--user-agent=Mozilla/5.0 (X11; Linux) $HOME \"q\""_s,
                       u"--referrer=http://r.cn/a?b=1&c=$(id)"_s, u"--http-header-fields-append=X-Token: a b;c|d, *"_s,
                       u"--"_s, tricky};
    QTest::newRow("vlc by name, Chinese")
        << u"vlc"_s << u"vlc"_s << StreamHeaders{u"电视盒子/1.0"_s, u"http://直播.cn/"_s, {}} << u"http://s.cn/直播/1.ts"_s
        << QStringList{u"--http-user-agent=电视盒子/1.0"_s, u"--http-referrer=http://直播.cn/"_s, u"--"_s,
                       u"http://s.cn/直播/1.ts"_s};
    // A program outside the known players, given by a path with a space in it, gets the address
    // alone.
    QTest::newRow("another program by its path")
        << u"my player"_s << u"path"_s << StreamHeaders{} << u"rtsp://s.cn/1"_s << QStringList{u"rtsp://s.cn/1"_s};
}

void TestPlayerProcess::startsWithTheArguments()
{
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QFETCH(StreamHeaders, headers);
    QFETCH(QString, address);
    QFETCH(QStringList, arguments);

    StandInPlayer standIn(name);
    QVERIFY(standIn.isValid());
    QtProcessLauncher launcher;
    // The word "path" is replaced by standIn.program(); the other rows pass their name or empty
    // choice unchanged.
    ExternalMediaPlayer player(launcher, chosen == u"path" ? standIn.program() : chosen);
    // findPlayer must resolve each row's choice to the StandInPlayer's program before play is
    // called.
    QCOMPARE(player.findPlayer(), standIn.program());
    const MediaPlayer::Result result = player.play(address, headers);
    QVERIFY2(result.started(), qPrintable(result.message));
    // The process runs on its own, so QTRY_COMPARE_WITH_TIMEOUT polls for up to 20 seconds until
    // exactly one run is recorded.
    QTRY_COMPARE_WITH_TIMEOUT(standIn.runs().size(), 1, 20000);
    // The run's arguments are compared exactly, order included.
    QCOMPARE(standIn.runs().first(), arguments);
}

QTEST_GUILESS_MAIN(TestPlayerProcess)
#include "tst_player_process.moc"
