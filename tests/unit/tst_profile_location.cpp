/*
 * Tests where ProfileFile keeps its files, as ProfileLocation decides. Each test gets a fresh
 * TempProgramDir as the program directory and a temporary folder set as XDG_DATA_HOME, so the
 * user's data folder is known in advance. Tests that need an installed program call makeInstalled,
 * which works only as root; without root they skip or leave those checks out. The checks then look
 * at which folder got each file, what the program directory still holds, and the paths and
 * messages from ProfileLocation and ProfileFile::describe.
 */
#include "profile/ProfileFile.h"
#include "profile/ProfileLocation.h"
#include "support/TempProgramDir.h"

#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Where the user's files go: beside the program when its directory is the user's own, in the
// user's data folder when the program is installed (under /usr, or not the running user's),
// whoever runs it and whether or not the directory could be written.
class TestProfileLocation : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test: it makes new program and home folders and points XDG_DATA_HOME into
    // the home folder, so userDir() resolves under it.
    void init();
    void cleanup();
    void writableProgramDirKeepsFilesBeside();
    void readOnlyProgramDirKeepsUserFilesPerUser();
    void usersOwnTvDatIsReadFirst();
    void installedIsDecidedByWhereTheProgramLives();
    void relativeXdgSettingsAreIgnored();
    void unusableUserFolderIsNamed();

private:
    // Makes the program directory an installed one: another user's (root gives it away; its
    // mode stays writable, so root could write there and must not). False when not root.
    bool makeInstalled();
    QString userDir() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

    // Replaced in init and released in cleanup, so each test starts from empty folders.
    std::unique_ptr<TempProgramDir> m_program;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestProfileLocation::init()
{
    m_program = std::make_unique<TempProgramDir>();
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_home->path().toLocal8Bit());
    QVERIFY(userDir().startsWith(m_home->path()));
}

void TestProfileLocation::cleanup()
{
    // Owner read, write and search bits are put back before the folder is removed, so a test that
    // changed its mode does not block the removal.
    QFile::setPermissions(m_program->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_program.reset();
    m_home.reset();
}

bool TestProfileLocation::makeInstalled()
{
    // Only root can give the directory to another user.
    if (geteuid() != 0)
        return false;
    const QByteArray dir = QFile::encodeName(m_program->path());
    // 65534 serves as the other user and group. Mode 0777 keeps the directory writable, so the
    // tests show that ownership, not writability, makes it installed; isInstalled must then agree.
    return ::chown(dir.constData(), 65534, 65534) == 0 && ::chmod(dir.constData(), 0777) == 0
        && ProfileLocation::isInstalled(m_program->path());
}

void TestProfileLocation::writableProgramDirKeepsFilesBeside()
{
    m_program->writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=shipped\r\n"_s);
    // The user's data folder holds its own tv.dat, which must be ignored while the program
    // directory is the user's own.
    QDir().mkpath(userDir());
    TempProgramDir::writeTextAt(userDir() + u"/tv.dat"_s, u"[CCTV]\r\nCCTV=mine\r\n"_s);

    // New files go beside the program, and none appears in the user's folder.
    QVERIFY(ProfileFile(m_program->path(), u"\\CUSTOM.DAT"_s).WriteValue(u"1"_s, u"TITLE"_s, u"甲"_s));
    QVERIFY(QFile::exists(m_program->file(u"CUSTOM.DAT"_s)));
    QVERIFY(!QFile::exists(userDir() + u"/CUSTOM.DAT"_s));
    QCOMPARE(ProfileFile(m_program->path(), u"\\CUSTOM.dat"_s).ReadValue(u"1"_s, u"TITLE"_s, {}), u"甲"_s);
    QCOMPARE(ProfileFile(m_program->path(), u"\\tv.dat"_s).ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"shipped"_s);
}

void TestProfileLocation::readOnlyProgramDirKeepsUserFilesPerUser()
{
    // A CUSTOM.dat that came with the program is carried into the user's copy, not lost.
    m_program->writeText(u"CUSTOM.dat"_s, u"[1]\r\nTITLE=shipped\r\nURL=a.example\r\n"_s);
    // The shipped bytes are kept before the directory changes owner, to show later that they were
    // never touched.
    const QByteArray shipped = m_program->readBytes(u"CUSTOM.dat"_s);
    if (!makeInstalled())
        QSKIP("needs root to give the program directory to another user");

    // Kept and written through again below, after the user's copy exists.
    const ProfileFile custom(m_program->path(), u"\\CUSTOM.DAT"_s);
    QVERIFY(custom.WriteValue(u"2"_s, u"TITLE"_s, u"乙"_s));
    QVERIFY(ProfileFile(m_program->path(), u"\\UserSettings.DAT"_s).WriteValue(u"DISPALERT"_s, u"ALERT"_s, u"0"_s));

    // The program directory keeps the shipped CUSTOM.dat unchanged and gains no UserSettings.DAT;
    // both user files appear in the user's folder under the caller's spelling.
    QCOMPARE(m_program->readBytes(u"CUSTOM.dat"_s), shipped);
    QVERIFY(!QFile::exists(m_program->file(u"UserSettings.DAT"_s)));
    QVERIFY(QFile::exists(userDir() + u"/CUSTOM.DAT"_s));
    QVERIFY(QFile::exists(userDir() + u"/UserSettings.DAT"_s));

    // Every spelling reads the user's copy from now on.
    const ProfileFile titles(m_program->path(), u"\\CUSTOM.dat"_s);
    // Slot 1 comes from the shipped file, carried into the user's copy; slot 2 is the one just
    // written.
    QCOMPARE(titles.ReadValue(u"1"_s, u"TITLE"_s, {}), u"shipped"_s);
    QCOMPARE(titles.ReadValue(u"2"_s, u"TITLE"_s, {}), u"乙"_s);
    QCOMPARE(ProfileFile(m_program->path(), u"\\UserSettings.dat"_s).ReadValue(u"DISPALERT"_s, u"ALERT"_s, u"1"_s),
             u"0"_s);
    // A change to a slot that came from the shipped file goes into the user's copy only.
    QVERIFY(custom.WriteValue(u"1"_s, u"TITLE"_s, u"丙"_s));
    QCOMPARE(titles.ReadValue(u"1"_s, u"TITLE"_s, {}), u"丙"_s);
    QCOMPARE(m_program->readBytes(u"CUSTOM.dat"_s), shipped);
}

void TestProfileLocation::usersOwnTvDatIsReadFirst()
{
    m_program->writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=shipped\r\nCCTVMAIN=main\r\n"_s);
    if (!makeInstalled())
        QSKIP("needs root to give the program directory to another user");
    const ProfileFile tv(m_program->path(), u"\\TV.DAT"_s);
    // With no user copy yet, the shipped tv.dat is read.
    QCOMPARE(tv.ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"shipped"_s);

    QDir().mkpath(userDir());
    TempProgramDir::writeTextAt(userDir() + u"/TV.DAT"_s, u"[CCTV]\r\nCCTV=mine\r\n"_s);
    // The same object now reads the user's TV.DAT, so the file is chosen at each read, and the
    // lower-case spelling finds it too.
    QCOMPARE(tv.ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"mine"_s);
    QCOMPARE(ProfileFile(m_program->path(), u"\\tv.dat"_s).ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"mine"_s);
}

void TestProfileLocation::installedIsDecidedByWhereTheProgramLives()
{
    QVERIFY(!ProfileLocation::isInstalled(m_program->path())); // the user's own, writable or not
    QVERIFY(!ProfileLocation::isInstalled(m_program->path() + u"/missing"_s));
    QVERIFY(ProfileLocation::isInstalled(u"/usr/bin"_s)); // under /usr, for root too
    // A path with '..' that still resolves under /usr counts as installed.
    QVERIFY(ProfileLocation::isInstalled(u"/usr/bin/../lib"_s));
    if (makeInstalled()) {
        // Root writes into root's own data folder, never into another user's program directory.
        QVERIFY(ProfileFile(m_program->path(), u"\\CUSTOM.DAT"_s).WriteValue(u"1"_s, u"TITLE"_s, u"x"_s));
        // No file at all, hidden or not, appears in the program directory.
        QCOMPARE(QDir(m_program->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(QFile::exists(userDir() + u"/CUSTOM.DAT"_s));
    }
}

void TestProfileLocation::relativeXdgSettingsAreIgnored()
{
    // HOME and the working directory are saved here and put back before the checks, which return
    // early on failure.
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir cwd;
    const QString oldCwd = QDir::currentPath();
    // The test works from an empty folder, so a relative XDG path that got used would create
    // something here.
    QVERIFY(QDir::setCurrent(cwd.path()));
    qputenv("HOME", m_home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", "relative/data");
    qputenv("XDG_CACHE_HOME", "relative/cache");
    const QString app = QCoreApplication::applicationName();
    // Each path is taken while the relative settings are in force.
    const QString data = ProfileLocation::userDirectory();
    const QString cache = ProfileLocation::cacheDirectory();
    const QString web = ProfileLocation::webDataDirectory();
    // As root this also writes a file, so the data folder is really created; otherwise
    // makeInstalled is false and no write happens.
    const bool written = makeInstalled()
        && ProfileFile(m_program->path(), u"\\CUSTOM.DAT"_s).WriteValue(u"1"_s, u"TITLE"_s, u"x"_s);
    QDir::setCurrent(oldCwd);
    qputenv("HOME", home);
    // XDG_DATA_HOME is left as it is; init sets it again before the next test.
    qunsetenv("XDG_CACHE_HOME");
    // With the relative settings ignored, the folders fall back to HOME/.local/share and
    // HOME/.cache plus the application name, and web data sits in the data folder's web subfolder.
    QCOMPARE(data, m_home->path() + u"/.local/share/"_s + app);
    QCOMPARE(web, data + u"/web"_s);
    QCOMPARE(cache, m_home->path() + u"/.cache/"_s + app);
    // The working folder must still be empty.
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    if (geteuid() == 0) {
        QVERIFY(written);
        QVERIFY(QFile::exists(data + u"/CUSTOM.DAT"_s));
    }
}

void TestProfileLocation::unusableUserFolderIsNamed()
{
    if (!makeInstalled())
        QSKIP("needs root to give the program directory to another user");
    // A file where the data folder should be: it can never be made.
    TempProgramDir::writeTextAt(m_home->filePath(u"blocked"_s), u"x"_s);
    // XDG_DATA_HOME points below a regular file, so that folder cannot be created.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath(u"blocked/data"_s)));
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    QVERIFY(!ProfileFile(m_program->path(), u"\\UserSettings.dat"_s).WriteValue(u"DISPALERT"_s, u"ALERT"_s, u"0"_s, &why));
    QCOMPARE(why, ProfileFile::WriteFailure::UserFolderUnusable);
    // The message names the folder that could not be used, with a trailing slash.
    QVERIFY2(ProfileFile::describe(why).contains(m_home->filePath(u"blocked/data/"_s)), qPrintable(ProfileFile::describe(why)));
    // Nothing falls back into the program directory.
    QCOMPARE(QDir(m_program->path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Neither the setting nor HOME gives a folder: the message says what is missing.
    const QByteArray home = qgetenv("HOME");
    // With no HOME and a relative XDG_DATA_HOME, there is no absolute folder to use.
    qunsetenv("HOME");
    qputenv("XDG_DATA_HOME", "relative");
    const bool written = ProfileFile(m_program->path(), u"\\UserSettings.dat"_s).WriteValue(u"DISPALERT"_s, u"ALERT"_s, u"0"_s, &why);
    const QString message = ProfileFile::describe(why);
    // HOME is restored before the checks, so a failure does not leave it unset for later tests.
    qputenv("HOME", home);
    QVERIFY(!written);
    QCOMPARE(why, ProfileFile::WriteFailure::UserFolderUnusable);
    QVERIFY2(message.contains(u"HOME"_s) && message.contains(u"XDG_DATA_HOME"_s), qPrintable(message));
    QCOMPARE(QDir(m_program->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestProfileLocation)
#include "tst_profile_location.moc"
