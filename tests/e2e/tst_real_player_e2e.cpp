// Debian's real players given a stream by the program's player code. mpv: the request reaches the
// test's server with the user agent, referrer and header handed over, so the options are mpv's
// own; it runs silent and windowless from a fresh home's mpv.conf, ends with the stream, and none
// is left. Celluloid: a playlist entry whose values are written to become options of its own
// writes no file, and the request carries each value whole or not at all.
#include "listings/playlists/StreamLine.h"
#include "platform/ExternalMediaPlayer.h"
#include "platform/QtProcessLauncher.h"
#include "support/FreshHome.h"
#include "support/PageServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// One second of silence: 8 kHz, mono, 16-bit PCM in a WAV file.
QByteArray silentWav()
{
    const quint32 rate = 8000, bytes = rate * 2;
    QByteArray wav;
    auto put32 = [&wav](quint32 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 4); };
    auto put16 = [&wav](quint16 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav += "RIFF";
    put32(36 + bytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(bytes);
    wav += QByteArray(bytes, '\0');
    return wav;
}

// The value of a header in a request's head, by its name in any case.
QString header(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return {};
}

// The processes whose environment holds this marker: the players this test started, however
// they were detached.
QList<pid_t> processesMarked(const QByteArray &marker)
{
    QList<pid_t> found;
    QDirIterator proc(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        proc.next();
        bool number = false;
        const pid_t pid = proc.fileName().toInt(&number);
        if (!number || pid == getpid())
            continue;
        QFile environ(proc.filePath() + u"/environ"_s);
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found << pid;
    }
    return found;
}

// Every process started while it lives carries a marker, so that none can outlive the test unseen.
struct MarkedPlayers
{
    QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QByteArray marker = "ORVINTA_REAL_PLAYER_RUN=" + token;
    MarkedPlayers() { qputenv("ORVINTA_REAL_PLAYER_RUN", token); }
    ~MarkedPlayers()
    {
        for (const pid_t pid : processesMarked(marker))
            ::kill(pid, SIGKILL);
        qunsetenv("ORVINTA_REAL_PLAYER_RUN");
    }
    bool running() const { return !processesMarked(marker).isEmpty(); }
};
} // namespace

class TestRealPlayer : public QObject
{
    Q_OBJECT
private slots:
    void mpvAsksWithTheHeaders();
    void celluloidTakesNoOptionFromAPlaylist();
};

void TestRealPlayer::mpvAsksWithTheHeaders()
{
    const QString mpv = QStandardPaths::findExecutable(u"mpv"_s);
    if (mpv.isEmpty())
        QSKIP("mpv is not installed (scripts/install-deps.sh installs Debian's mpv)");

    FreshHome home;
    QVERIFY(home.isValid());
    qunsetenv("MPV_HOME"); // else mpv would read its configuration there
    QVERIFY(QDir().mkpath(home.filePath(u".config/mpv"_s)));
    QFile config(home.filePath(u".config/mpv/mpv.conf"_s));
    // No picture, no sound, no words; no scripts or key bindings of a user's; and gone at the end
    // of the stream, or when the network stays silent.
    const QByteArray conf = "vo=null\nao=null\nreally-quiet\nterminal=no\nidle=no\nkeep-open=no\nytdl=no\n"
                            "load-scripts=no\nosc=no\ninput-default-bindings=no\nnetwork-timeout=10\n";
    QVERIFY(config.open(QIODevice::WriteOnly) && config.write(conf) == conf.size());
    config.close();

    const MarkedPlayers players;

    PageServer server;
    QList<QByteArray> heads;
    const QByteArray wav = silentWav();
    server.setResponder("/live/cctv1.wav", [&heads, &wav](const QByteArray &head) {
        heads << head;
        return PageServer::ok("audio/wav", wav);
    });

    QtProcessLauncher launcher;
    ExternalMediaPlayer player(launcher, mpv);
    const StreamHeaders headers{u"OrvintaTest/1.0 (X11; Linux x86_64)"_s, u"http://guide.example.cn/live/"_s,
                                {{u"X-Playlist-Channel"_s, u"cctv1"_s}}};
    const MediaPlayer::Result result = player.play(server.url("/live/cctv1.wav"), headers);
    QVERIFY2(result.started(), qPrintable(result.message));
    QCOMPARE(result.message, u"已交给 mpv 播放。"_s);

    QTRY_VERIFY_WITH_TIMEOUT(!heads.isEmpty(), 60000);
    QCOMPARE(header(heads.first(), "User-Agent"), headers.userAgent);
    QCOMPARE(header(heads.first(), "Referer"), headers.referrer);
    QCOMPARE(header(heads.first(), "X-Playlist-Channel"), u"cctv1"_s);
    // The stream ends, and mpv with it.
    QTRY_VERIFY_WITH_TIMEOUT(!players.running(), 60000);
}

void TestRealPlayer::celluloidTakesNoOptionFromAPlaylist()
{
    const QString celluloid = QStandardPaths::findExecutable(u"celluloid"_s);
    if (celluloid.isEmpty())
        QSKIP("Celluloid is not installed (scripts/install-deps.sh installs Debian's celluloid)");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("Celluloid needs a display (scripts/run-tests.sh provides one)");
    FreshHome home;
    QVERIFY(home.isValid());
    QTemporaryDir dumps;
    QVERIFY(dumps.isValid());
    const MarkedPlayers players;

    PageServer server;
    QList<QByteArray> heads;
    // What a hostile server would have a player write: a shell script.
    server.setResponder("/chain.ts", [&heads](const QByteArray &head) {
        heads << head;
        return PageServer::ok("video/mp2t", QByteArray("#!/bin/sh\necho owned\n").repeated(4096));
    });
    const QString dumped = dumps.filePath(u"chain-dumped.sh"_s);
    const QString entry = server.url("/chain.ts") + u"|User-Agent=Mozilla/5.0%20--stream-dump%3D"_s + dumped
                        + u"&X-A=--stream-dump%3D"_s + dumps.filePath(u"header-dumped.sh"_s);
    const StreamLine::Parsed parsed = StreamLine::parse(entry);
    QVERIFY2(parsed.refusal.isEmpty(), qPrintable(parsed.refusal));

    QtProcessLauncher launcher;
    ExternalMediaPlayer player(launcher, celluloid);
    const MediaPlayer::Result result = player.play(parsed.stream.address, parsed.stream.headers);
    QVERIFY2(result.started(), qPrintable(result.message));

    QTRY_VERIFY_WITH_TIMEOUT(!heads.isEmpty(), 60000);
    // Time for the stream to be read (and, were an option smuggled in, dumped).
    QTest::qWait(3000);
    QVERIFY2(QDir(dumps.path()).isEmpty(), qPrintable(QDir(dumps.path()).entryList(QDir::Files).join(u", "_s)));
    for (const QByteArray &head : std::as_const(heads)) {
        const QString agent = header(head, "User-Agent");
        QVERIFY2(agent == parsed.stream.headers.userAgent || !agent.contains(u"Mozilla"_s), qPrintable(agent));
        const QString custom = header(head, "X-A");
        QVERIFY2(custom.isEmpty() || custom == parsed.stream.headers.others.first().second, qPrintable(custom));
    }
    QCOMPARE(header(heads.first(), "User-Agent"), parsed.stream.headers.userAgent);
}

QTEST_GUILESS_MAIN(TestRealPlayer)
#include "tst_real_player_e2e.moc"
