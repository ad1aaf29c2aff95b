/*
 * Checks that ProfileFile writes survive two processes writing the same file, a process killed
 * mid-write, leftover files from older writes, failing folder syncs, and per-user folders that
 * must be created first. The test binary starts itself again as a child process, and main picks
 * that child's role from an environment variable. The fsync defined here replaces the C library's
 * for the whole process. It records each folder that gets synced, can make folder syncs fail with
 * EIO, or can kill the process at a file sync. Tests set the syncWatch flags just before a write
 * and clear them right after, because the flags are shared by every test.
 */
#include "profile/ProfileFile.h"
#include "profile/ProfileLocation.h"
#include "support/TempProgramDir.h"

#include <QProcess>
#include <QtTest>

#include <csignal>
#include <dlfcn.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::StringLiterals;

// A disk whose folder syncs fail, a process killed in the middle of a write, and the folders
// that were synced: the definition below takes the place of the C library's fsync.
namespace syncWatch {
bool failFolders = false;
bool dieAtFileSync = false;
std::set<std::pair<dev_t, ino_t>> syncedFolders;
} // namespace syncWatch

// The real fsync is looked up once through RTLD_NEXT, on the first call, and every call ends in it
// unless a flag cuts it short. A descriptor that fstat cannot read is passed straight through.
extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (syncWatch::failFolders) {
                errno = EIO;
                return -1;
            }
            // Folders are kept as (device, inode) pairs, so synced() can match them however the
            // path is spelled. The pair is recorded before the real sync runs, so it stays
            // recorded even if that sync then fails.
            syncWatch::syncedFolders.insert({st.st_dev, st.st_ino});
        } else if (syncWatch::dieAtFileSync) {
            ::raise(SIGKILL); // the new file is written whole, not yet in place
        }
    }
    return real(fd);
}

namespace {
// Roles of this program when it runs as a second process (see main).
constexpr const char *WriterRole = "ORVINTA_TEST_WRITER";
constexpr const char *KilledRole = "ORVINTA_TEST_KILLED_WRITER";

// Returns false when the path cannot be stat'd, so a folder that was never created counts as
// unsynced.
bool synced(const QString &dir)
{
    struct stat st {};
    return ::stat(QFile::encodeName(dir).constData(), &st) == 0
        && syncWatch::syncedFolders.count({st.st_dev, st.st_ino}) > 0;
}

// Hidden and system entries are listed too, so dot-prefixed leftovers would show up. The list is
// sorted so it can be compared with a sorted expected list.
QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Moves both access and modification time back. For example, 120 makes a file two minutes old. A
// failure of utime is ignored.
void age(const QString &path, int seconds)
{
    const time_t then = ::time(nullptr) - seconds;
    const utimbuf times{then, then};
    ::utime(QFile::encodeName(path).constData(), &times);
}
} // namespace

// What a write must survive besides a full disk: a second instance writing the same file, a
// crash half-way, a folder sync that fails, and a per-user folder that does not exist yet.
class TestProfileDurability : public QObject
{
    Q_OBJECT
private slots:
    void twoInstancesLoseNoWrite_data();
    void twoInstancesLoseNoWrite();
    void killedWriteLeavesNothingBehind();
    void leftoversOfOlderWritesAreRemoved();
    void failedFolderSyncFailsTheWrite_data();
    void failedFolderSyncFailsTheWrite();
    void newFoldersAreSyncedIntoTheirParents();
};

void TestProfileDurability::twoInstancesLoseNoWrite_data()
{
    QTest::addColumn<int>("pauseMicroseconds"); // between one process's writes
    QTest::newRow("back to back") << 0;
    QTest::newRow("0.2 ms apart") << 200;
    QTest::newRow("2 ms apart") << 2000;
}

// Each key reported as saved must read back with its own name as value. Saved plus busy must add
// up to 2 × 120 = 240, so every write is either kept or reported as Busy, never silently dropped.
// Section 1 must survive, and no extra file may stay in the folder.
void TestProfileDurability::twoInstancesLoseNoWrite()
{
    QFETCH(int, pauseMicroseconds);
    constexpr int WritesEach = 120;
    TempProgramDir dir;
    dir.writeBytes(u"CUSTOM.DAT"_s, "[1]\r\nTITLE=kept\r\n");

    // Each process adds its own keys to one section and prints the keys whose write said true.
    QList<QProcess *> writers;
    for (const char *name : {"A", "B"}) {
        auto *writer = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Packed as "path|name|count|pause", which runRole splits on '|'.
        env.insert(QString::fromLatin1(WriterRole), QStringLiteral("%1|%2|%3|%4").arg(dir.path(), QLatin1String(name))
                                                        .arg(WritesEach).arg(pauseMicroseconds));
        writer->setProcessEnvironment(env);
        writer->start(QCoreApplication::applicationFilePath(), {});
        writers << writer;
    }
    QStringList saved;
    int refused = 0;
    for (QProcess *writer : writers) {
        QVERIFY(writer->waitForFinished(120000));
        QCOMPARE(writer->exitCode(), 0);
        const QStringList lines = QString::fromLatin1(writer->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // An empty output means the child reported no write at all.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines) {
            if (line.startsWith(u"busy "))
                ++refused; // told, not lost
            else
                saved << line;
        }
        delete writer;
    }

    const ProfileFile file(dir.path(), u"\\CUSTOM.DAT"_s);
    QStringList lost;
    for (const QString &key : std::as_const(saved)) {
        // "lost" is returned for a missing key, and it can never equal a key such as "A0".
        if (file.ReadValue(u"2"_s, key, u"lost"_s) != key)
            lost << key;
    }
    QVERIFY2(lost.isEmpty(), qPrintable(u"%1 of %2 saved writes lost: %3"_s.arg(lost.size()).arg(saved.size()).arg(lost.join(u' '))));
    QCOMPARE(saved.size() + refused, 2 * WritesEach);
    QCOMPARE(file.ReadValue(u"1"_s, u"TITLE"_s, {}), u"kept"_s);
    QCOMPARE(entries(dir.path()), QStringList{u"CUSTOM.DAT"_s});
}

// The child kills itself at the first fsync of a regular file. The test then requires a crash
// exit, CUSTOM.DAT as the only entry, and its bytes unchanged.
void TestProfileDurability::killedWriteLeavesNothingBehind()
{
    TempProgramDir dir;
    const QByteArray before = "[1]\r\nTITLE=kept\r\n";
    dir.writeBytes(u"CUSTOM.DAT"_s, before);
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(KilledRole), dir.path());
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
    QCOMPARE(entries(dir.path()), QStringList{u"CUSTOM.DAT"_s});
    QCOMPARE(dir.readBytes(u"CUSTOM.DAT"_s), before);
}

void TestProfileDurability::leftoversOfOlderWritesAreRemoved()
{
    TempProgramDir dir;
    dir.writeBytes(u"CUSTOM.DAT"_s, "[1]\r\nTITLE=kept\r\n");
    // The test expects removal only of aged names made of "CUSTOM.DAT.new" plus hex digits.
    // "newer" is kept because 'r' is not hex, new99 is kept because it is young, and another
    // file's leftover is kept.
    const QStringList old = {u"CUSTOM.DAT.new1a2b3c4d"_s, u"CUSTOM.DAT.newf"_s};
    const QStringList kept = {u"CUSTOM.DAT.new99"_s,          // young: a write may be under way
                              u"UserSettings.dat.new1234"_s, // another file's
                              u"CUSTOM.DAT.newer"_s, u"notes.txt"_s};
    for (const QString &name : old + kept) {
        dir.writeBytes(name, "x");
        if (name != u"CUSTOM.DAT.new99")
            age(dir.file(name), 120);
    }
    // The lower-case ".dat" must still land on the existing CUSTOM.DAT, since the listing may hold
    // no second profile file.
    QVERIFY(ProfileFile(dir.path(), u"\\CUSTOM.dat"_s).WriteValue(u"1"_s, u"URL"_s, u"a.example"_s));
    QStringList expected = kept + QStringList{u"CUSTOM.DAT"_s};
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
}

void TestProfileDurability::failedFolderSyncFailsTheWrite_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::newRow("a file of ten lines") << QByteArray("[1]\r\nTITLE=old\r\nURL=old.example\r\n");
    QTest::newRow("no file yet") << QByteArray();
}

// With every folder sync failing, the write must return false with CannotWrite. It must leave the
// folder listing and any old bytes exactly as they were.
void TestProfileDurability::failedFolderSyncFailsTheWrite()
{
    QFETCH(QByteArray, before);
    TempProgramDir dir;
    if (!before.isEmpty())
        dir.writeBytes(u"CUSTOM.DAT"_s, before);
    const QStringList was = entries(dir.path());
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    syncWatch::failFolders = true;
    const bool written = ProfileFile(dir.path(), u"\\CUSTOM.DAT"_s).WriteValue(u"1"_s, u"TITLE"_s, u"new"_s, &why);
    // Cleared before the checks, because a failing QVERIFY returns at once and would leave folder
    // syncs failing for later tests.
    syncWatch::failFolders = false;
    QVERIFY(!written);
    QCOMPARE(why, ProfileFile::WriteFailure::CannotWrite);
    QCOMPARE(entries(dir.path()), was);
    if (!before.isEmpty())
        QCOMPARE(dir.readBytes(u"CUSTOM.DAT"_s), before);
}

void TestProfileDurability::newFoldersAreSyncedIntoTheirParents()
{
    // Root is needed to chown the program folder, so that the write has to go to the per-user
    // folder instead.
    if (::geteuid() != 0)
        QSKIP("needs root to give the program directory to another user");
    TempProgramDir program;
    const QByteArray programDir = QFile::encodeName(program.path());
    QVERIFY(::chown(programDir.constData(), 65534, 65534) == 0);
    QTemporaryDir home;
    const QString dataHome = home.filePath(u"a/b"_s); // neither folder is there yet
    // Set before the write, so ProfileLocation::userDirectory resolves under dataHome. It is not
    // restored afterwards.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    // Cleared so that only syncs made by this write are counted.
    syncWatch::syncedFolders.clear();
    QVERIFY(ProfileFile(program.path(), u"\\UserSettings.dat"_s).WriteValue(u"DISPALERT"_s, u"ALERT"_s, u"0"_s));
    const QString userDir = ProfileLocation::userDirectory();
    QVERIFY(userDir.startsWith(dataHome));
    QVERIFY(QFile::exists(userDir + u"/UserSettings.dat"_s));
    // Each folder, from the temporary home down to userDir, must be synced, so every newly made
    // folder's entry reaches its parent.
    for (const QString &folder : {home.path(), home.filePath(u"a"_s), dataHome, userDir})
        QVERIFY2(synced(folder), qPrintable(folder));
    // The new user folder must be readable, writable and searchable by its owner only.
    QVERIFY(QFileInfo(userDir).permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
}

// As a second process: one instance's writes (each key once, its own name as value), or a write
// that is killed once its new file is written.
static int runRole()
{
    // Writer role: key i is name+i, written with itself as value. Each success prints the key and
    // a Busy failure prints "busy key". Any other failure returns 1, which the parent sees as a
    // nonzero exit code.
    if (const QString role = qEnvironmentVariable(WriterRole); !role.isEmpty()) {
        const QStringList parts = role.split(u'|');
        const ProfileFile file(parts[0], u"\\CUSTOM.DAT"_s);
        const int count = parts[2].toInt();
        const int pause = parts[3].toInt();
        QTextStream out(stdout);
        for (int i = 0; i < count; ++i) {
            const QString key = parts[1] + QString::number(i);
            ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
            if (file.WriteValue(u"2"_s, key, key, &why))
                out << key << '\n';
            else if (why == ProfileFile::WriteFailure::Busy)
                out << "busy " << key << '\n';
            else
                return 1;
            // Flushed after each write, so the report reaches the pipe before the next write
            // starts.
            out.flush();
            if (pause > 0)
                ::usleep(useconds_t(pause));
        }
        return 0;
    }
    // Killed role: the first file fsync inside WriteValue raises SIGKILL, so nothing after it
    // runs.
    syncWatch::dieAtFileSync = true;
    ProfileFile(qEnvironmentVariable(KilledRole), u"\\CUSTOM.DAT"_s).WriteValue(u"1"_s, u"TITLE"_s, u"new"_s);
    return 1; // not reached
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Children inherit the parent's environment plus their role variable, so only a child takes
    // this branch and skips the tests.
    if (qEnvironmentVariableIsSet(WriterRole) || qEnvironmentVariableIsSet(KilledRole))
        return runRole();
    TestProfileDurability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profile_durability.moc"
