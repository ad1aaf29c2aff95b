#include "profile/ProfileFile.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace windows;
using namespace keys;

namespace {
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
const QString InstalledDir = QStringLiteral("/usr/lib/orvinta");

struct Result
{
    bool ok = false;
    QString output;
};

Result capture(const QString &program, const QStringList &arguments, const QString &workingDir = {})
{
    QProcess p;
    p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    const bool finished = p.waitForFinished(300000);
    const QString output = QString::fromUtf8(p.readAll());
    return {finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output};
}

bool run(const QString &program, const QStringList &arguments, const QString &workingDir = {})
{
    const Result r = capture(program, arguments, workingDir);
    if (!r.ok)
        qWarning("%s %s:\n%s", qPrintable(program), qPrintable(arguments.join(u' ')), qPrintable(r.output));
    return r.ok;
}

QString field(const QString &deb, const QString &name)
{
    return capture(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, name}).output.trimmed();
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

bool installed() { return capture(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("orvinta")}).ok; }
} // namespace

// The Debian package as a distribution and a user meet it: built with `make package`'s rules,
// checked by lintian, unpacked and run as an ordinary user, then installed with apt, run by a
// user and by root, upgraded by a newer build and purged.
class TestPackageEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void lintianFindsNothing();
    void packageSaysWhatItIs();
    void usersFilesAreKeptInTheUsersDataFolder();
    void installUpgradeAndPurge();

private:
    QString programDir() const { return m_root.filePath(QStringLiteral("tree/usr/lib/orvinta")); }
    QString home(const QString &who) const { return m_root.filePath(QStringLiteral("home-") + who); }
    QString userDataDir(const QString &who) const { return home(who) + QStringLiteral("/.local/share/Orvinta"); }
    // The program as `who` ("nobody" or "root") starts it, with a home folder of the test's own.
    void runAs(const QString &who, const QString &program);
    // The reminder's check box and a custom slot, as a person sets them; the files land in the
    // user's folder.
    bool switchOffReminderAndDefineSlot(const QString &who);
    // The next start: no reminder, and the slot opens its address.
    bool startsWithSwitchAndSlot();

    PageServer m_server;
    QTemporaryDir m_root;
    ProgramSession m_program;
    QString m_deb;
    QString m_previousDeb;
    int m_lock = -1;
    bool m_weInstalled = false;
};

void TestPackageEndToEnd::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("installs the package and runs it as another user, which needs root");
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    // One package test at a time on a machine: they install into the same /usr.
    m_lock = ::open("/tmp/orvinta-package-e2e.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(m_lock >= 0 && ::flock(m_lock, LOCK_EX) == 0);
    QVERIFY(m_server.port() != 0);
    QVERIFY(QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                     | QFile::ExeOther));

    // This build's package, and one of an older version to upgrade from.
    const QString packages = m_root.filePath(QStringLiteral("packages"));
    const QString previous = m_root.filePath(QStringLiteral("previous"));
    QVERIFY2(run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages},
                 QStringLiteral(ORVINTA_BUILD_DIR)),
             "cpack could not build the package");
    QVERIFY(run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), previous,
                                          QStringLiteral("-D"), QStringLiteral("CPACK_PACKAGE_VERSION=2.2.1+git20000101.1")},
                QStringLiteral(ORVINTA_BUILD_DIR)));
    const QStringList debs = QDir(packages).entryList({QStringLiteral("orvinta_*.deb")});
    const QStringList older = QDir(previous).entryList({QStringLiteral("orvinta_*.deb")});
    QCOMPARE(debs.size(), 1);
    QCOMPARE(older.size(), 1);
    m_deb = QDir(packages).filePath(debs.first());
    m_previousDeb = QDir(previous).filePath(older.first());
    QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root.filePath(QStringLiteral("tree"))}));

    for (const QString &who : {QStringLiteral("nobody"), QStringLiteral("root")})
        QVERIFY(QDir().mkpath(home(who)));
    QVERIFY(::chown(QFile::encodeName(home(QStringLiteral("nobody"))).constData(), Nobody, NoGroup) == 0);
}

void TestPackageEndToEnd::runAs(const QString &who, const QString &program)
{
    QStringList environment = {QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"),
                               QStringLiteral("HOME=") + home(who), QStringLiteral("PATH=/usr/bin:/bin"),
                               QStringLiteral("LANG=C.UTF-8")};
    if (const QString xauth = qEnvironmentVariable("XAUTHORITY"); !xauth.isEmpty()) {
        // A copy of the display's key that the user may read.
        const QString copy = m_root.filePath(QStringLiteral("xauth"));
        QFile::remove(copy);
        QFile::copy(xauth, copy);
        if (::chown(QFile::encodeName(copy).constData(), Nobody, NoGroup) != 0)
            qWarning("the display's key stays root's");
        environment << QStringLiteral("XAUTHORITY=") + copy;
    }
    QStringList command = {QStringLiteral("-i")};
    if (who == u"nobody")
        command = QStringList{QStringLiteral("--reuid=%1").arg(Nobody), QStringLiteral("--regid=%1").arg(NoGroup),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("env"),
                              QStringLiteral("-i")};
    m_program.setCommand(who == u"nobody" ? QStringLiteral("setpriv") : QStringLiteral("env"),
                         command + environment + QStringList{program});
}

bool TestPackageEndToEnd::switchOffReminderAndDefineSlot(const QString &who)
{
    if (!m_program.start())
        return false;
    const auto reminder = m_program.waitForWindow(isReminder, 60000);
    if (!reminder) {
        qWarning("the reminder did not appear");
        return false;
    }
    // The check box writes the switch, to the user's folder, and tells of no failure.
    xdesktop::click(*reminder, twips::point(120, 1560) + QPoint(8, 8));
    const ProfileFile settings(userDataDir(who), QStringLiteral("\\UserSettings.dat"));
    if (!xdesktop::waitUntil([&] {
            return settings.ReadValue(QStringLiteral("DISPALERT"), QStringLiteral("ALERT"), QString()) == u"0";
        }, 10000)) {
        qWarning("the check box did not write ALERT=0 into the user's data folder");
        return false;
    }
    if (m_program.shown().size() != 1)
        return false;
    xdesktop::click(*reminder, twips::point(3120 + 1335 / 2, 1440 + 375 / 2));
    if (!m_program.waitUntilReady())
        return false;

    // The windows' class (the second part of WM_CLASS) is the one the desktop entry names, so
    // the desktop ties them to it.
    const auto browser = xdesktop::find(m_program.shown(), isBrowser);
    const QString wmClass = capture(QStringLiteral("xprop"), {QStringLiteral("-id"), browser->id, QStringLiteral("WM_CLASS")}).output;
    if (!wmClass.trimmed().endsWith(QStringLiteral(", \"Orvinta\""))) {
        qWarning("WM_CLASS is %s", qPrintable(wmClass));
        return false;
    }

    const QStringList toSlot1 = repeat(Down, 7) + QStringList{Right, Return};
    const QString address = QStringLiteral("127.0.0.1:%1/custom").arg(m_server.port());
    if (!m_program.defineCustomSlot(toSlot1, QStringLiteral("LocalGuide"), address))
        return false;
    const ProfileFile custom(userDataDir(who), QStringLiteral("\\CUSTOM.dat"));
    if (custom.ReadValue(QStringLiteral("1"), QStringLiteral("URL"), QString()) != address)
        return false;
    return m_program.exitThroughMenu();
}

bool TestPackageEndToEnd::startsWithSwitchAndSlot()
{
    const qsizetype asked = m_server.paths().count(QStringLiteral("/custom"));
    if (!m_program.startAndWaitUntilReady()) {
        qWarning("the program did not start straight into the browser");
        return false;
    }
    if (!m_program.choose(Label1, repeat(Down, 7) + QStringList{Right, Return}))
        return false;
    if (!xdesktop::waitUntil([&] { return m_server.paths().count(QStringLiteral("/custom")) > asked; }, 20000)) {
        qWarning("the defined slot did not open its address");
        return false;
    }
    return !xdesktop::find(m_program.shown(), isInputBox) && m_program.exitThroughMenu();
}

void TestPackageEndToEnd::cleanup()
{
    m_program.kill();
}

void TestPackageEndToEnd::cleanupTestCase()
{
    if (m_weInstalled && installed())
        run(QStringLiteral("apt-get"), {QStringLiteral("purge"), QStringLiteral("-y"), QStringLiteral("orvinta")});
    if (m_lock >= 0)
        ::close(m_lock);
}

void TestPackageEndToEnd::lintianFindsNothing()
{
    const Result lint = capture(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                                            QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_deb});
    QVERIFY2(lint.ok, qPrintable(lint.output));
    QVERIFY2(!QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption).match(lint.output).hasMatch(),
             qPrintable(lint.output));
}

void TestPackageEndToEnd::packageSaysWhatItIs()
{
    // A version that grows with every build's history, beyond the program's own.
    const QString version = field(m_deb, QStringLiteral("Version"));
    const QRegularExpressionMatch grows = QRegularExpression(QStringLiteral("^2\\.2\\.1\\+git(\\d{4})(\\d\\d)(\\d\\d)\\.\\d+$")).match(version);
    QVERIFY2(grows.hasMatch(), qPrintable(version));
    QVERIFY(capture(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), version, QStringLiteral("gt"),
                                             field(m_previousDeb, QStringLiteral("Version"))}).ok);
    QVERIFY(!field(m_deb, QStringLiteral("Depends")).contains(QStringLiteral("qt6-qpa-plugins")));
    QCOMPARE(field(m_deb, QStringLiteral("Recommends")), QStringLiteral("fonts-noto-cjk | fonts-wqy-zenhei"));
    QVERIFY(!field(m_deb, QStringLiteral("Maintainer")).contains(QStringLiteral("localhost")));

    // The release date of the metainfo is the build's, the licence the project's.
    const QString share = m_root.filePath(QStringLiteral("tree/usr/share/"));
    QFile metainfo(share + QStringLiteral("metainfo/org.orvinta.Orvinta.metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QString meta = QString::fromUtf8(metainfo.readAll());
    QVERIFY2(meta.contains(QStringLiteral("date=\"%1-%2-%3\"").arg(grows.captured(1), grows.captured(2), grows.captured(3))),
             qPrintable(meta));
    QVERIFY(meta.contains(QStringLiteral("<project_license>GPL-3.0-or-later</project_license>")));
    QVERIFY2(run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo.fileName()}),
             "the AppStream metainfo does not validate");
    const QString desktop = share + QStringLiteral("applications/org.orvinta.Orvinta.desktop");
    QVERIFY2(run(QStringLiteral("desktop-file-validate"), {desktop}), "the desktop entry does not validate");
    QFile entry(desktop);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("\nStartupWMClass=Orvinta\n"));
    for (const char *size : {"16x16", "32x32", "48x48", "256x256"})
        QVERIFY(QFile::exists(share + QStringLiteral("icons/hicolor/%1/apps/org.orvinta.Orvinta.png").arg(QLatin1String(size))));
    QCOMPARE(QFileInfo(m_root.filePath(QStringLiteral("tree/usr/bin/orvinta"))).symLinkTarget(),
             programDir() + QStringLiteral("/orvinta"));

    // No run path of Qt's (lintian checks stripping and hardening).
    for (const QString &program : {QStringLiteral("orvinta"), QStringLiteral("welcome")}) {
        const QString dynamic = capture(QStringLiteral("readelf"), {QStringLiteral("-d"), programDir() + u'/' + program}).output;
        QVERIFY2(!dynamic.contains(QStringLiteral("RUNPATH")) && !dynamic.contains(QStringLiteral("RPATH")), qPrintable(dynamic));
    }

    // The documents: the licence, the history as a changelog, the manual page.
    QFile copyright(share + QStringLiteral("doc/orvinta/copyright"));
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    QVERIFY(copyright.readAll().contains("\nLicense: GPL-3+\n"));
    const Result changelog = capture(QStringLiteral("zcat"), {share + QStringLiteral("doc/orvinta/changelog.gz")});
    QVERIFY(changelog.ok);
    QVERIFY2(changelog.output.startsWith(QStringLiteral("orvinta (%1) unstable; urgency=medium\n").arg(version)),
             qPrintable(changelog.output.left(300)));
    const Result manual = capture(QStringLiteral("zcat"), {share + QStringLiteral("man/man1/orvinta.1.gz")});
    QVERIFY(manual.ok);
    for (const char *part : {".SH FILES", ".SH ENVIRONMENT", "XDG_DATA_HOME", "~/.local/share/Orvinta/"})
        QVERIFY2(manual.output.contains(QLatin1String(part)), part);
}

void TestPackageEndToEnd::usersFilesAreKeptInTheUsersDataFolder()
{
    // The unpacked tree is root's: to the user, an installed program.
    const QString who = QStringLiteral("nobody");
    const QMap<QString, QByteArray> unpacked = snapshot(m_root.filePath(QStringLiteral("tree")));
    runAs(who, programDir() + QStringLiteral("/orvinta"));
    QVERIFY(switchOffReminderAndDefineSlot(who));
    QCOMPARE(QFileInfo(userDataDir(who)).ownerId(), Nobody);
    QCOMPARE(snapshot(m_root.filePath(QStringLiteral("tree"))), unpacked);

    QVERIFY(startsWithSwitchAndSlot());
    QCOMPARE(snapshot(m_root.filePath(QStringLiteral("tree"))), unpacked);
    // The web engine's data and cache lie in the program's folders too, none beside them.
    QVERIFY(!QFileInfo::exists(home(who) + QStringLiteral("/.local/share/orvinta")));
    QVERIFY(!QFileInfo::exists(home(who) + QStringLiteral("/.cache/orvinta")));
}

void TestPackageEndToEnd::installUpgradeAndPurge()
{
    if (installed())
        QSKIP("a package orvinta is installed on this machine; it is left alone");
    const QStringList aptInstall = {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=300"), QStringLiteral("install"),
                                    QStringLiteral("-y"), QStringLiteral("--no-install-recommends")};
    m_weInstalled = true;
    QVERIFY(run(QStringLiteral("apt-get"), aptInstall + QStringList{m_previousDeb}));

    // A user's files, made with the older version.
    // (The home stays: services of the desktop started in the first run may live in it.)
    const QString user = QStringLiteral("nobody");
    QVERIFY(QDir(userDataDir(user)).removeRecursively());
    runAs(user, QStringLiteral("/usr/bin/orvinta"));
    QVERIFY(switchOffReminderAndDefineSlot(user));

    // Root runs it like anyone: its files go to root's own folder, the program directory stays.
    const QMap<QString, QByteArray> before = snapshot(InstalledDir);
    runAs(QStringLiteral("root"), QStringLiteral("/usr/bin/orvinta"));
    QVERIFY(switchOffReminderAndDefineSlot(QStringLiteral("root")));
    QCOMPARE(snapshot(InstalledDir), before);

    // The newer build upgrades the older, and the user's switch and slot are still there.
    QVERIFY(run(QStringLiteral("apt-get"), aptInstall + QStringList{m_deb}));
    QCOMPARE(capture(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), QStringLiteral("orvinta")}).output,
             field(m_deb, QStringLiteral("Version")));
    runAs(user, QStringLiteral("/usr/bin/orvinta"));
    QVERIFY(startsWithSwitchAndSlot());

    // Purged, it leaves nothing of its own under /usr.
    const QStringList files = capture(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), QStringLiteral("orvinta")})
                                  .output.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(files.contains(InstalledDir + QStringLiteral("/orvinta")));
    QVERIFY(run(QStringLiteral("apt-get"), {QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=300"),
                                            QStringLiteral("purge"), QStringLiteral("-y"), QStringLiteral("orvinta")}));
    QVERIFY(!installed());
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.isDir() && !info.isSymLink())
            continue; // folders other packages share, such as /usr/share/applications; ours below
        QVERIFY2(!info.exists() && !info.isSymLink(), qPrintable(file + QStringLiteral(" is left behind")));
    }
    QVERIFY(!QFileInfo::exists(InstalledDir));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/doc/orvinta")));
}

QTEST_GUILESS_MAIN(TestPackageEndToEnd)
#include "tst_package_e2e.moc"
