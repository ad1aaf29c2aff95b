// The desktop's player: the setting read at each stream, and the box when nothing could start,
// whose 复制地址 puts the stream's address on the clipboard.
#include "browser/DesktopMediaPlayer.h"
#include "browser/PlayerSetting.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Builds a fake program lookup. Each name in programs resolves to /usr/bin/ plus that name, and
// any other name resolves to an empty string. For example, installed({"mpv"}) turns "mpv" into
// /usr/bin/mpv and "vlc" into an empty string, so each test decides which players look installed.
ExternalMediaPlayer::Finder installed(const QStringList &programs)
{
    return [programs](const QString &name) { return programs.contains(name) ? u"/usr/bin/"_s + name : QString(); };
}

// The player's box as it came up, answered with the named button.
struct SeenBox
{
    // Set by the first visible modal message box the watcher finds. Once it is true, later timer
    // ticks leave every field as it is, so a second box cannot overwrite the record.
    bool shown = false;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // True when the box holds a child QPushButton whose object name is copyAddress.
    bool copyOffered = false;
};

// Answers the modal box that play() opens inside its own event loop. A timer polls every 10 ms for
// the active modal widget, records it into a SeenBox and presses a button. The object lives only
// in the scope around play(), and destroying it destroys the timer, so no stray click reaches
// later code.
class BoxAnswer
{
public:
    BoxAnswer(SeenBox &seen, const QString &button)
    {
        // The lambda captures seen by reference, so the SeenBox must outlive this BoxAnswer.
        QObject::connect(&m_watch, &QTimer::timeout, [&seen, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || seen.shown)
                return;
            // Everything is recorded before any click, because the click closes the box.
            seen = {true, box->text(), box->icon(), box->findChild<QPushButton *>(u"copyAddress"_s) != nullptr};
            auto *copy = box->findChild<QPushButton *>(u"copyAddress"_s);
            // When copyAddress is asked for but the box has no such button, OK is pressed instead.
            // This is how the refused-address row, which offers no copy, gets dismissed.
            if (button == u"copyAddress" && copy)
                copy->click();
            else
                box->button(QMessageBox::Ok)->click();
        });
        // The timer is started here, before play() runs, so it is already polling when the box
        // blocks.
        m_watch.start(10);
    }

private:
    // Owned by value: the timer stops and its connection goes when the BoxAnswer leaves scope.
    QTimer m_watch;
};
} // namespace

class TestDesktopMediaPlayer : public QObject
{
    Q_OBJECT
private slots:
    void tellsAndCopies_data();
    void tellsAndCopies();
    void followsTheSettingAtOnce();
};

// Each row pairs the inputs (installed programs, stored setting, whether the fake launcher
// succeeds, the address and the button to press) with the expected status, box text, icon and
// clipboard outcome.
void TestDesktopMediaPlayer::tellsAndCopies_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("starts");  // whether the launcher succeeds
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("press"); // copyAddress, or OK
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");  // part of the box's text; empty: no box
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("copyOffered");
    QTest::addColumn<bool>("copied");

    using S = MediaPlayer::Result::Status;
    // The query string and percent escapes make the clipboard comparison check the address
    // character for character.
    const QString live = u"http://iptv.example.cn/live/cctv1.m3u8?token=a&b=%E4%B8%AD"_s;
    QTest::newRow("started: no box") << QStringList{u"mpv"_s} << QString() << true << live << u"OK"_s
                                     << int(S::Started) << QString() << 0 << false << false;
    // With nothing installed and no setting, the result is NoPlayer with a Warning box that
    // carries an install hint. This row and the next differ only in the button pressed.
    QTest::newRow("none, copied") << QStringList{} << QString() << true << live << u"copyAddress"_s << int(S::NoPlayer)
                                  << u"sudo apt install mpv"_s << int(QMessageBox::Warning) << true << true;
    QTest::newRow("none, OK") << QStringList{} << QString() << true << live << u"OK"_s << int(S::NoPlayer)
                              << u"sudo apt install mpv"_s << int(QMessageBox::Warning) << true << false;
    // A setting that names an uninstalled player is not replaced by one that is installed: the
    // status stays NoPlayer even though mpv is found.
    QTest::newRow("chosen one gone, others there") << QStringList{u"mpv"_s} << u"vlc"_s << true << live
                                                   << u"copyAddress"_s << int(S::NoPlayer) << u"找不到设定的播放器“vlc”"_s
                                                   << int(QMessageBox::Warning) << true << true;
    // The launcher is set to fail, so the player is found and launched once. Failed therefore
    // expects one entry in launcher.started and a Critical icon.
    QTest::newRow("fails to start") << QStringList{u"vlc"_s} << QString() << false << live << u"copyAddress"_s
                                    << int(S::Failed) << u"播放器 VLC（/usr/bin/vlc）无法启动"_s
                                    << int(QMessageBox::Critical) << true << true;
    // A refused address is never offered for copying.
    QTest::newRow("refused address") << QStringList{u"mpv"_s} << QString() << true << u"javascript:alert(1)"_s
                                     << u"copyAddress"_s << int(S::Refused) << u"不是网络流的地址"_s
                                     << int(QMessageBox::Warning) << false << false;
}

void TestDesktopMediaPlayer::tellsAndCopies()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, setting);
    QFETCH(bool, starts);
    QFETCH(QString, address);
    QFETCH(QString, press);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(int, icon);
    QFETCH(bool, copyOffered);
    QFETCH(bool, copied);

    // The setting is stored before the player is built, so the first play already reads it.
    QTemporaryDir dir;
    QVERIFY(PlayerSetting(dir.path()).store(setting));
    FakeProcessLauncher launcher;
    launcher.succeed = starts;
    // The clipboard is seeded with a marker so that an untouched clipboard can be told apart from
    // a copy.
    QGuiApplication::clipboard()->setText(u"what was there"_s);
    DesktopMediaPlayer player(dir.path(), launcher, ::installed(installed));

    SeenBox seen;
    MediaPlayer::Result result;
    {
        // The answer's scope closes right after play() returns, which stops its timer.
        BoxAnswer answer(seen, press);
        result = player.play(address, StreamHeaders{u"UA"_s, {}, {}});
    }
    QCOMPARE(int(result.status), status);
    QCOMPARE(seen.shown, !said.isEmpty());
    if (seen.shown) {
        QVERIFY2(seen.text.contains(said), qPrintable(seen.text));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.copyOffered, copyOffered);
        // The box says what the status bar will: the player's own words.
        QVERIFY(result.message.startsWith(QString(seen.text).replace(u'\n', u'\r')));
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), copied ? address : u"what was there"_s);
    // A copy appends this fixed sentence to the message; without a copy the sentence must be
    // absent.
    QCOMPARE(result.message.endsWith(u"播放地址已复制到剪贴板。"_s), copied);
    // Only Started and Failed reach the launcher; NoPlayer and Refused never call it.
    QCOMPARE(launcher.started.size(), status == int(MediaPlayer::Result::Status::Started)
                                          || status == int(MediaPlayer::Result::Status::Failed) ? 1 : 0);
}

// A player chosen in 播放器… takes the next stream, without a restart.
void TestDesktopMediaPlayer::followsTheSettingAtOnce()
{
    QTemporaryDir dir;
    FakeProcessLauncher launcher;
    DesktopMediaPlayer player(dir.path(), launcher, installed({u"mpv"_s, u"vlc"_s}));
    const QString address = u"rtsp://tv.example.cn/1"_s;
    const StreamHeaders headers{u"UA/2"_s, {}, {}};
    // No setting stored yet and both players installed: the first launch uses mpv.
    QVERIFY(player.play(address, headers).started());
    // The same player object reads the stored setting again at each play, so vlc takes the next
    // stream with no new object.
    QVERIFY(PlayerSetting(dir.path()).store(u"vlc"_s));
    QVERIFY(player.play(address, headers).started());
    // Storing an empty setting goes back to the choice made when no player is set, here mpv.
    QVERIFY(PlayerSetting(dir.path()).store({}));
    QVERIFY(player.play(address, headers).started());
    QCOMPARE(launcher.started.size(), 3);
    QCOMPARE(launcher.started[0].first, u"/usr/bin/mpv"_s);
    // vlc receives the user agent as its own option, then --, then the address last.
    QCOMPARE(launcher.started[1],
             std::make_pair(u"/usr/bin/vlc"_s, QStringList{u"--http-user-agent=UA/2"_s, u"--"_s, address}));
    QCOMPARE(launcher.started[2].first, u"/usr/bin/mpv"_s);
}

QTEST_MAIN(TestDesktopMediaPlayer)
#include "tst_desktop_media_player.moc"
