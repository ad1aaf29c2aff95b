#include "platform/Twips.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using xdesktop::Window;

namespace {
const QString ReminderTitle = QStringLiteral("Orvinta提醒您，注意：");
const QString MessageTitle = QStringLiteral("Orvinta"); // a message box given no title of its own
const QByteArray Settings = "[DISPALERT]\r\nALERT=1\r\n";

int run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Writes until the file system takes no more.
void fill(const QString &path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray chunk(4096, 'x');
    while (filler.write(chunk) == chunk.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
}
} // namespace

// The built program in a program directory on a small tmpfs that is full. Mounting needs root;
// anyone else skips.
class TestFullDiskEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tickingTheReminderBoxOnAFullDiskIsReported();

private:
    QList<Window> windows() const { return xdesktop::visibleWindows(m_program.processId()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_mounted = false;
    QProcess m_program;
};

void TestFullDiskEndToEnd::init()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs");
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    if (run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=2m,mode=0755"), QStringLiteral("orvinta-full"),
                                      m_dir->path()})
        != 0) {
        m_dir.reset();
        QSKIP("cannot mount a tmpfs here");
    }
    m_mounted = true;
}

void TestFullDiskEndToEnd::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    if (m_mounted && run(QStringLiteral("umount"), {m_dir->path()}) != 0)
        run(QStringLiteral("umount"), {QStringLiteral("--lazy"), m_dir->path()});
    m_mounted = false;
    m_dir.reset();
}

void TestFullDiskEndToEnd::tickingTheReminderBoxOnAFullDiskIsReported()
{
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
    {
        QFile file(m_dir->filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(Settings), Settings.size());
    }
    fill(m_dir->filePath(QStringLiteral("filler")));
    {
        QFile probe(m_dir->filePath(QStringLiteral("probe")));
        QVERIFY(probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QVERIFY2(probe.write("x", 1) != 1, "the tmpfs is not full");
        probe.remove();
    }
    const QStringList entries = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);

    m_program.setProgram(m_dir->filePath(QStringLiteral("orvinta")));
    m_program.setWorkingDirectory(QDir::tempPath());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start();
    QVERIFY(m_program.waitForStarted(10000));

    std::optional<Window> reminder;
    QVERIFY2(xdesktop::waitUntil([&] { return bool(reminder = xdesktop::find(windows(), [](const Window &w) {
                                                  return w.name == ReminderTitle;
                                              })); }, 30000),
             "the reminder did not appear");

    // "以后不再提示。": the write cannot reach the disk, and the user is told.
    xdesktop::click(*reminder, twips::point(120, 1560) + QPoint(8, 8));
    std::optional<Window> message;
    QVERIFY2(xdesktop::waitUntil([&] { return bool(message = xdesktop::find(windows(), [](const Window &w) {
                                                  return w.name == MessageTitle;
                                              })); }, 10000),
             "no message told of the failed write");
    {
        QFile file(m_dir->filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Settings);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), entries); // nothing left behind

    // The user reads it and closes it; the reminder goes on waiting.
    xdesktop::focus(*message);
    xdesktop::keys({QStringLiteral("Return")});
    QVERIFY(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), [](const Window &w) {
                                        return w.name == MessageTitle;
                                    }); }, 10000));
    QVERIFY(xdesktop::find(windows(), [](const Window &w) { return w.name == ReminderTitle; }));
}

QTEST_GUILESS_MAIN(TestFullDiskEndToEnd)
#include "tst_full_disk_e2e.moc"
