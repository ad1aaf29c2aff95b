// Debian's real mpv given a stream by the program's player code: the request reaches the test's
// server with the user agent, referrer and header handed over, so the options are mpv's own. mpv
// runs silent and windowless from a fresh home's mpv.conf, ends with the stream, and none is left.
#include "platform/ExternalMediaPlayer.h"
#include "platform/QtProcessLauncher.h"
#include "support/FreshHome.h"
#include "support/PageServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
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
} // namespace

class TestRealPlayer : public QObject
{
    Q_OBJECT
private slots:
    void mpvAsksWithTheHeaders();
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

    // Every process this test starts carries the marker, so that none can outlive it unseen.
    const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const QByteArray marker = "ORVINTA_REAL_PLAYER_RUN=" + token;
    qputenv("ORVINTA_REAL_PLAYER_RUN", token);
    struct Cleanup
    {
        QByteArray marker;
        ~Cleanup()
        {
            for (const pid_t pid : processesMarked(marker))
                ::kill(pid, SIGKILL);
            qunsetenv("ORVINTA_REAL_PLAYER_RUN");
        }
    } cleanup{marker};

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
    QTRY_VERIFY_WITH_TIMEOUT(processesMarked(marker).isEmpty(), 60000);
}

QTEST_GUILESS_MAIN(TestRealPlayer)
#include "tst_real_player_e2e.moc"
