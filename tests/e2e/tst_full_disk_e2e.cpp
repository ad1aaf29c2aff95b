#include "support/ProgramSession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace windows;

namespace {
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
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_mounted = false;
    ProgramSession m_program;
};

void TestFullDiskEndToEnd::init()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs");
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Room for the program's files (the filler takes what is left), however the program grows.
    if (run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=32m,mode=0755"), QStringLiteral("orvinta-full"),
                                      m_dir->path()})
        != 0) {
        m_dir.reset();
        QSKIP("cannot mount a tmpfs here");
    }
    m_mounted = true;
}

void TestFullDiskEndToEnd::cleanup()
{
    m_program.kill();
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

    m_program.setProgramDir(m_dir->path());
    QVERIFY(m_program.start());
    const auto reminder = m_program.waitForWindow(isReminder, 30000);
    QVERIFY2(reminder, "the reminder did not appear");

    // "以后不再提示。": the write cannot reach the disk, and the user is told.
    xdesktop::click(*reminder, twips::point(120, 1560) + QPoint(8, 8));
    const auto isMessage = [](const Window &w) { return w.name == MessageTitle; };
    const auto message = m_program.waitForWindow(isMessage);
    QVERIFY2(message, "no message told of the failed write");
    {
        QFile file(m_dir->filePath(QStringLiteral("UserSettings.dat")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Settings);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), entries); // nothing left behind

    // The user reads it and closes it; the reminder goes on waiting.
    xdesktop::focus(*message);
    xdesktop::keys({QStringLiteral("Return")});
    QVERIFY(m_program.waitUntilGone(*message));
    QVERIFY(xdesktop::find(m_program.shown(), isReminder));
}

QTEST_GUILESS_MAIN(TestFullDiskEndToEnd)
#include "tst_full_disk_e2e.moc"
