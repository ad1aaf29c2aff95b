#include "profile/ProfileFile.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace windows;
using namespace keys;

namespace {
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

bool run(const QString &program, const QStringList &arguments, const QString &workingDir = {})
{
    QProcess p;
    p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every file below the folder with a digest of its bytes and its mode.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile f(info.filePath());
        QByteArray digest = QByteArray::number(int(info.permissions()), 16);
        if (info.isFile() && f.open(QIODevice::ReadOnly))
            digest += ' ' + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        files.insert(QDir(dir).relativeFilePath(info.filePath()), digest);
    }
    return files;
}
} // namespace

// The Debian package as a user meets it: built with `make package`'s rules, unpacked into a
// root-owned tree that its user cannot write, and run as an ordinary user with a home folder
// of the test's own. The user's files must go to that user's data folder.
class TestPackageEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void usersFilesAreKeptInTheUsersDataFolder();

private:
    QString programDir() const { return m_root.filePath(QStringLiteral("tree/usr/lib/orvinta")); }
    QString userDataDir() const { return m_root.filePath(QStringLiteral("home/.local/share/Orvinta")); }

    PageServer m_server;
    QTemporaryDir m_root;
    ProgramSession m_program;
};

void TestPackageEndToEnd::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("runs the package as another user, which needs root");
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    QVERIFY(m_server.port() != 0);
    QVERIFY(QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                     | QFile::ExeOther));

    const QString packages = m_root.filePath(QStringLiteral("packages"));
    QVERIFY2(run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages},
                 QStringLiteral(ORVINTA_BUILD_DIR)),
             "cpack could not build the package");
    const QStringList debs = QDir(packages).entryList({QStringLiteral("orvinta_*.deb")});
    QCOMPARE(debs.size(), 1);
    QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), QDir(packages).filePath(debs.first()),
                                             m_root.filePath(QStringLiteral("tree"))}));
    QVERIFY(QFile::exists(programDir() + QStringLiteral("/orvinta")));
    const QString share = m_root.filePath(QStringLiteral("tree/usr/share/"));
    QVERIFY2(run(QStringLiteral("desktop-file-validate"), {share + QStringLiteral("applications/org.orvinta.Orvinta.desktop")}),
             "the desktop entry does not validate");
    QVERIFY2(run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                  share + QStringLiteral("metainfo/org.orvinta.Orvinta.metainfo.xml")}),
             "the AppStream metainfo does not validate");
    for (const char *size : {"16x16", "32x32", "48x48", "256x256"})
        QVERIFY(QFile::exists(share + QStringLiteral("icons/hicolor/%1/apps/org.orvinta.Orvinta.png").arg(QLatin1String(size))));
    QCOMPARE(QFileInfo(m_root.filePath(QStringLiteral("tree/usr/bin/orvinta"))).symLinkTarget(),
             programDir() + QStringLiteral("/orvinta"));

    // The user's home, and a copy of the display's key that the user may read.
    const QString home = m_root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(::chown(QFile::encodeName(home).constData(), Nobody, NoGroup) == 0);
    QStringList environment = {QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"),
                               QStringLiteral("HOME=") + home, QStringLiteral("PATH=/usr/bin:/bin"),
                               QStringLiteral("LANG=C.UTF-8")};
    if (const QString xauth = qEnvironmentVariable("XAUTHORITY"); !xauth.isEmpty()) {
        const QString copy = m_root.filePath(QStringLiteral("xauth"));
        QVERIFY(QFile::copy(xauth, copy));
        QVERIFY(::chown(QFile::encodeName(copy).constData(), Nobody, NoGroup) == 0);
        environment << QStringLiteral("XAUTHORITY=") + copy;
    }
    m_program.setCommand(QStringLiteral("setpriv"),
                         QStringList{QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(NoGroup),
                                     QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("env"),
                                     QStringLiteral("-i")}
                             + environment + QStringList{programDir() + QStringLiteral("/orvinta")});
}

void TestPackageEndToEnd::cleanup()
{
    m_program.kill();
}

void TestPackageEndToEnd::usersFilesAreKeptInTheUsersDataFolder()
{
    const QMap<QString, QByteArray> installed = snapshot(m_root.filePath(QStringLiteral("tree")));
    QVERIFY(m_program.start());

    // The reminder: its check box writes the switch, to the user's folder, and tells of no failure.
    const auto reminder = m_program.waitForWindow(isReminder, 60000);
    QVERIFY2(reminder, "the reminder did not appear");
    xdesktop::click(*reminder, twips::point(120, 1560) + QPoint(8, 8));
    const ProfileFile settings(userDataDir(), QStringLiteral("\\UserSettings.dat"));
    QVERIFY2(xdesktop::waitUntil([&] {
                 return settings.ReadValue(QStringLiteral("DISPALERT"), QStringLiteral("ALERT"), QString()) == u"0";
             }, 10000),
             "the check box did not write ALERT=0 into the user's data folder");
    QCOMPARE(m_program.shown().size(), 1);

    xdesktop::click(*reminder, twips::point(3120 + 1335 / 2, 1440 + 375 / 2));
    QVERIFY(m_program.waitUntilReady());

    // A custom slot, defined as a user does.
    const QStringList toSlot1 = repeat(Down, 7) + QStringList{Right, Return};
    const QString address = QStringLiteral("127.0.0.1:%1/custom").arg(m_server.port());
    QVERIFY(m_program.defineCustomSlot(toSlot1, QStringLiteral("LocalGuide"), address));
    const ProfileFile custom(userDataDir(), QStringLiteral("\\CUSTOM.dat"));
    QCOMPARE(custom.ReadValue(QStringLiteral("1"), QStringLiteral("TITLE"), QString()), QStringLiteral("LocalGuide"));
    QCOMPARE(custom.ReadValue(QStringLiteral("1"), QStringLiteral("URL"), QString()), address);
    QCOMPARE(QFileInfo(userDataDir()).ownerId(), Nobody);
    QVERIFY(m_program.exitThroughMenu());
    QCOMPARE(snapshot(m_root.filePath(QStringLiteral("tree"))), installed);

    // Next start: no reminder (the switch was read back) and the slot opens its address.
    QVERIFY2(m_program.startAndWaitUntilReady(), "the program did not start straight into the browser");
    QVERIFY(m_program.choose(Label1, toSlot1));
    QVERIFY2(xdesktop::waitUntil([&] { return m_server.paths().contains(QStringLiteral("/custom")); }, 20000),
             "the defined slot did not open its address");
    QVERIFY(!xdesktop::find(m_program.shown(), isInputBox));
    QVERIFY(m_program.exitThroughMenu());
    QCOMPARE(snapshot(m_root.filePath(QStringLiteral("tree"))), installed);
}

QTEST_GUILESS_MAIN(TestPackageEndToEnd)
#include "tst_package_e2e.moc"
