/*
 * Unit tests for ProfileFile's reading and writing of INI-style .dat files in a program directory.
 * Each test builds its files in a fresh TempProgramDir and goes through ReadValue, WriteValue or
 * WriteValues, always naming the file with a leading backslash. Reads are checked for defaults,
 * case-blind file, section and key matching, length cuts, NUL bytes and large junk files. Writes
 * are compared byte for byte, so line endings, GB18030 text and untouched lines must stay as they
 * were. Failure paths use a replaced read() that fails at a set offset, a FileSizeLimit held only
 * around the write, and WriteFailure reasons; each checks the old file is left exactly as before.
 */
#include "profile/ProfileFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempProgramDir.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// A disk that fails part-way through a file: reads of the armed file stop with EIO at a given
// offset. The definitions below take the place of the C library's for the whole test program.
namespace readFault {
// Off until arm() is called; readErrorKeepsTheFile sets it back to false itself, because every
// read in the test program passes through allowed() while this is true.
bool armed = false;
// The file is known by device and inode rather than by path, so any spelling of its name hits the
// fault while a different file written beside it does not.
dev_t device = 0;
ino_t inode = 0;
// Byte offset where reads start failing: a read starting before it is shortened to end there, and
// one starting at or after it fails.
off_t failAt = 0;

// Records the file's identity and the offset. The file must already exist, since a failed stat
// fails the running test through QVERIFY.
void arm(const QString &path, off_t offset)
{
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    device = st.st_dev;
    inode = st.st_ino;
    failAt = offset;
    armed = true;
}

// How many of `count` bytes may be read from fd, or -1 when the read must fail.
ssize_t allowed(int fd, size_t count)
{
    struct stat st {};
    // Any other descriptor, any read while disarmed, and any descriptor fstat cannot describe get
    // the full count.
    if (!armed || fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode)
        return ssize_t(count);
    // The current offset decides the outcome. With failAt 40, a 100-byte read at position 30 is
    // cut to 10 bytes; the next read starts at 40 and fails.
    const off_t pos = lseek(fd, 0, SEEK_CUR);
    if (pos >= failAt)
        return -1;
    return ssize_t(std::min<off_t>(off_t(count), failAt - pos));
}
} // namespace readFault

// Takes the place of the C library's read for the whole program. The real one is looked up once
// with RTLD_NEXT and called with the count allowed() grants, or not called at all, with errno set
// to EIO.
extern "C" ssize_t read(int fd, void *buf, size_t count)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    const ssize_t n = readFault::allowed(fd, count);
    if (n < 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, size_t(n));
}

// The fortified form of read that some builds call instead; forwarding it here makes the fault
// apply to both.
extern "C" ssize_t __read_chk(int fd, void *buf, size_t count, size_t)
{
    return read(fd, buf, count);
}

namespace {
// Permission bits, including setuid, setgid and sticky, without the file-type bits; a failed stat
// leaves the zeroed struct and gives 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Ten sections [1] to [10], each with a TITLE and a URL line, CRLF endings and no blank lines
// between them. Slot 1 takes 48 bytes (5 + 14 + 29), slots 1 to 9 take 432, and slot 10 takes 51,
// so the whole is 483 bytes.
QByteArray tenSlots()
{
    QByteArray bytes;
    for (int n = 1; n <= 10; ++n)
        bytes += "[" + QByteArray::number(n) + "]\r\nTITLE=Slot " + QByteArray::number(n)
            + "\r\nURL=www.slot" + QByteArray::number(n) + ".example/guide\r\n";
    return bytes;
}
} // namespace

// Each private slot is one QtTest test; a slot ending in _data fills the rows for the slot of the
// same name.
class TestProfileFile : public QObject
{
    Q_OBJECT
private slots:
    void readsTheDialect_data();
    void readsTheDialect();
    void missingFileGivesDefault();
    void fileNamesMatchWithoutAsciiCase();
    void valuesAreCutAfter511Bytes_data();
    void valuesAreCutAfter511Bytes();
    void valueStopsAtNul();
    void writeCreatesFileUnderCallersName();
    void writeKeepsOtherLinesAndLineEndings();
    void writeAddsKeyToExistingSection();
    void writeEmptyValueReadsBackEmpty();
    void writeRefusesLineBreaks_data();
    void writeRefusesLineBreaks();
    void writeReportsFailure();
    void writeKeepsCharactersOutsideGbk();
    void survivesGarbage();
    void fullDiskKeepsTheFile_data();
    void fullDiskKeepsTheFile();
    void readErrorKeepsTheFile();
    void newKeyStartsItsOwnLine_data();
    void newKeyStartsItsOwnLine();
    void readOnlyFileIsRefusedEvenForRoot();
    void writeKeepsTheFileMode();
    void everySpellingFindsTheSameFile();
    void writeValuesIsOneChange();
    void sectionNamesWithTrailByte5D_data();
    void sectionNamesWithTrailByte5D();
};

void TestProfileFile::readsTheDialect_data()
{
    // Every row reads the mixed.dat fixture, copied as tv.dat, with the default DEFAULT, so rows
    // expecting DEFAULT show that the lookup found nothing.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ASCII case of section and key") << "CCTV" << "CCTVMAIN" << "http://example.com/main/";
    QTest::newRow("blanks around key and value dropped") << "cctv" << "CctvMain" << "http://example.com/main/";
    QTest::newRow("double quotes dropped, inner blanks kept") << "CCTV" << "QUOTED" << "  inner blanks kept  ";
    QTest::newRow("single quotes dropped") << "CCTV" << "single" << "x";
    QTest::newRow("present but empty is empty, not the default") << "CCTV" << "Empty" << "";
    QTest::newRow("first of duplicate keys wins") << "CCTV" << "Dup" << "first";
    QTest::newRow("second section of a name is not read") << "CCTV" << "Later" << "DEFAULT";
    QTest::newRow("Chinese section and key") << "上海人民广播电台" << "上海人民广播电台" << "http://radio.example/上海";
    QTest::newRow("missing key") << "CCTV" << "Nope" << "DEFAULT";
    QTest::newRow("missing section") << "OTV" << "OTVMAIN" << "DEFAULT";
}

void TestProfileFile::readsTheDialect()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempProgramDir dir;
    dir.copyFixture(QStringLiteral("mixed.dat"), QStringLiteral("tv.dat"));
    // A new ProfileFile is built for each row and read once.
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue(section, key, QStringLiteral("DEFAULT")),
             expected);
}

void TestProfileFile::missingFileGivesDefault()
{
    TempProgramDir dir;
    // Neither file exists in the fresh directory: the given default comes back, and an empty
    // default gives an empty string.
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\UserSettings.dat")).ReadValue("DISPALERT", "ALERT", "1"),
             QStringLiteral("1"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("CCTV", "CCTV", ""), QString());
}

void TestProfileFile::fileNamesMatchWithoutAsciiCase()
{
    TempProgramDir dir;
    // The file exists only in upper case while the read asks for lower case.
    dir.writeText(QStringLiteral("TV.DAT"), QStringLiteral("[CCTV]\r\nCCTV=upper\r\n"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("CCTV", "CCTV", ""), QStringLiteral("upper"));

    // A write through one form of the name is read through the other; no second file appears.
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("1", "TITLE", QStringLiteral("甲")));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("1", "TITLE", ""), QStringLiteral("甲"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\custom.dat")).WriteValue("1", "URL", QStringLiteral("a.com")));
    // QDir lists by name. Only two files exist, so CUSTOM.DAT kept the spelling of the first
    // write, which created it, and the write through \custom.dat updated that same file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"CUSTOM.DAT", "TV.DAT"}));
}

void TestProfileFile::valuesAreCutAfter511Bytes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // The limit counts the value's stored bytes, not its characters.
    QTest::newRow("511 bytes whole") << QString(511, u'a') << QString(511, u'a');
    QTest::newRow("600 bytes cut to 511") << QString(600, u'b') << QString(511, u'b');
    QTest::newRow("cut inside a two-byte character drops it") << (QStringLiteral("x") + QString(300, u'中'))
                                                               << (QStringLiteral("x") + QString(255, u'中'));
}

void TestProfileFile::valuesAreCutAfter511Bytes()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TempProgramDir dir;
    // The value sits alone on one line under [S], so only the cut changes what comes back.
    dir.writeText(QStringLiteral("tv.dat"), QStringLiteral("[S]\r\nK=") + stored + QStringLiteral("\r\n"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("S", "K", ""), expected);
}

void TestProfileFile::valueStopsAtNul()
{
    TempProgramDir dir;
    // The explicit length of 16 keeps the NUL and the bytes after it in the file; without it the
    // literal would stop at the NUL.
    dir.writeBytes(QStringLiteral("tv.dat"), QByteArray("[S]\r\nK=abc\0def\r\n", 16));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("S", "K", ""), QStringLiteral("abc"));
}

void TestProfileFile::writeCreatesFileUnderCallersName()
{
    TempProgramDir dir;
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\UserSettings.DAT")).WriteValue("DISPALERT", "ALERT", "0"));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("UserSettings.DAT"))));
    // A new file gets CRLF line ends and no blank line before its only section.
    QCOMPARE(dir.readBytes(QStringLiteral("UserSettings.DAT")), QByteArray("[DISPALERT]\r\nALERT=0\r\n"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\UserSettings.dat")).ReadValue("DISPALERT", "ALERT", "1"),
             QStringLiteral("0"));
}

void TestProfileFile::writeKeepsOtherLinesAndLineEndings()
{
    TempProgramDir dir;
    dir.copyFixture(QStringLiteral("mixed.dat"), QStringLiteral("CUSTOM.dat"));
    // The whole file is kept so that everything except the one replaced line can be compared byte
    // for byte.
    const QByteArray before = dir.readBytes(QStringLiteral("CUSTOM.dat"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("CCTV", "Empty", QStringLiteral("新值")));
    QByteArray expected = before;
    // Only the Empty line changes, and its new text must appear as GB18030 bytes.
    expected.replace("Empty=\r\n", QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("Empty=新值\r\n"))));
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.dat")), expected);

    // A Unix file stays Unix.
    dir.writeBytes(QStringLiteral("unix.dat"), "[A]\nK=1\n");
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\unix.dat")).WriteValue("B", "K", "2"));
    // The new section goes at the end after a blank line, and both of its lines use LF like the
    // rest of the file.
    QCOMPARE(dir.readBytes(QStringLiteral("unix.dat")), QByteArray("[A]\nK=1\n\n[B]\nK=2\n"));
}

void TestProfileFile::writeAddsKeyToExistingSection()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("c.dat"), "[1]\r\nTITLE=a\r\n\r\n[2]\r\nTITLE=b");
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\c.dat")).WriteValue("1", "URL", "a.com"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\c.dat")).WriteValue("2", "URL", "b.com"));
    // Each new key goes after the last key of its section. In [1] it goes before the blank line
    // between the sections. In [2] it follows a last line with no line end, which first gets a
    // CRLF.
    QCOMPARE(dir.readBytes(QStringLiteral("c.dat")),
             QByteArray("[1]\r\nTITLE=a\r\nURL=a.com\r\n\r\n[2]\r\nTITLE=b\r\nURL=b.com\r\n"));
}

void TestProfileFile::writeEmptyValueReadsBackEmpty()
{
    TempProgramDir dir;
    ProfileFile file(dir.path(), QStringLiteral("\\CUSTOM.DAT"));
    QVERIFY(file.WriteValue("3", "TITLE", "old"));
    // Writing an empty value keeps the key present, so the read returns empty rather than the
    // default.
    QVERIFY(file.WriteValue("3", "TITLE", ""));
    QCOMPARE(file.ReadValue("3", "TITLE", "DEFAULT"), QString());
}

void TestProfileFile::writeRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // LF or CR in the value, a line break in the section name and an '=' in the key would each
    // change how the file parses when read back; the LF row would put a [2] header on a line of
    // its own.
    QTest::newRow("LF in value") << "1" << "URL" << "a\n[2]\nTITLE=x";
    QTest::newRow("CR in value") << "1" << "URL" << "a\rb";
    QTest::newRow("line break in section") << "1\n" << "URL" << "a";
    QTest::newRow("equals sign in key") << "1" << "U=RL" << "a";
}

void TestProfileFile::writeRefusesLineBreaks()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("CUSTOM.DAT"), "[1]\r\nURL=keep\r\n");
    QVERIFY(!ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue(section, key, value));
    // The refusal must leave the file byte for byte as it was.
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")), QByteArray("[1]\r\nURL=keep\r\n"));
}

void TestProfileFile::writeReportsFailure()
{
    // A program directory that cannot take the file (works as root too, unlike permissions).
    TempProgramDir dir;
    // The program directory does not exist, so no file can be created in it.
    QVERIFY(!ProfileFile(dir.file(QStringLiteral("missing-dir")), QStringLiteral("\\CUSTOM.DAT"))
                 .WriteValue("1", "URL", "new"));
    // A directory holding the file's name means no file of that name can be created.
    QDir(dir.path()).mkdir(QStringLiteral("UserSettings.DAT"));
    QVERIFY(!ProfileFile(dir.path(), QStringLiteral("\\UserSettings.DAT")).WriteValue("DISPALERT", "ALERT", "0"));
}

void TestProfileFile::writeKeepsCharactersOutsideGbk()
{
    TempProgramDir dir;
    // Traditional Chinese, the euro sign, an emoji outside the Basic Multilingual Plane and Korean
    // must come back unchanged through a write and a read under two spellings of the name.
    const QString title = QStringLiteral("電視 € 😀 한국");
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("1", "TITLE", title));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("1", "TITLE", ""), title);
}

void TestProfileFile::survivesGarbage()
{
    TempProgramDir dir;
    QByteArray junk;
    // Ten MiB from a fixed linear congruential sequence, so every run sees the same junk; each
    // byte is bits 16 to 23 of the state.
    junk.reserve(10 * 1024 * 1024);
    quint32 x = 12345;
    while (junk.size() < 10 * 1024 * 1024) {
        x = x * 1103515245u + 12345u;
        junk.append(char(x >> 16));
    }
    // The real section follows the junk after a line break, so the reader must get past 10 MiB of
    // arbitrary bytes to find it.
    junk.append("\n[S]\nK=found\n");
    dir.writeBytes(QStringLiteral("tv.dat"), junk);
    ProfileFile file(dir.path(), QStringLiteral("\\tv.dat"));
    QCOMPARE(file.ReadValue("S", "K", "d"), QStringLiteral("found"));
    // A write into such a file must add the new key and keep the existing one readable.
    QVERIFY(file.WriteValue("S", "K2", "v"));
    QCOMPARE(file.ReadValue("S", "K2", "d"), QStringLiteral("v"));
    QCOMPARE(file.ReadValue("S", "K", "d"), QStringLiteral("found"));
}

void TestProfileFile::fullDiskKeepsTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<int>("room");          // bytes any file may grow to
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // Half of tenSlots() is 241 of its 483 bytes, so a rewritten file cannot reach section 10,
    // which it must change; the other rows allow no bytes at all.
    QTest::newRow("ten slots, the file cut half-way") << "CUSTOM.dat" << tenSlots() << int(tenSlots().size() / 2)
                                                     << "10" << "URL";
    QTest::newRow("the switch, a small file") << "UserSettings.dat" << QByteArray("[DISPALERT]\r\nALERT=1\r\n") << 0
                                              << "DISPALERT" << "ALERT";
    QTest::newRow("no file yet") << "UserSettings.DAT" << QByteArray() << 0 << "DISPALERT" << "ALERT";
}

void TestProfileFile::fullDiskKeepsTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(int, room);
    QFETCH(QString, section);
    QFETCH(QString, key);
    TempProgramDir dir;
    if (!before.isEmpty())
        dir.writeBytes(name, before);
    // Hidden files are listed too, so a left-over temporary file of any name would change the
    // list.
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    bool written = true;
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    {
        // The limit lives only inside this block, so the checks below read and list the directory
        // without it.
        FileSizeLimit full(room);
        QVERIFY(full.active());
        written = ProfileFile(dir.path(), u'\\' + name).WriteValue(section, key, QStringLiteral("0 new value"), &why);
    }
    QVERIFY(!written);
    // The failure must be reported as a full disk, not merely as a failed write.
    QCOMPARE(why, ProfileFile::WriteFailure::DiskFull);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), entries); // no file left behind
    // With no file before, the unchanged listing already shows that nothing was created.
    if (!before.isEmpty())
        QCOMPARE(dir.readBytes(name), before);
}

void TestProfileFile::readErrorKeepsTheFile()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("CUSTOM.DAT"), tenSlots());
    ProfileFile file(dir.path(), QStringLiteral("\\CUSTOM.DAT"));
    // Armed after the object is built. Offset 40 lies inside slot 1's URL line, which ends at byte
    // 48, so a read from the start is cut short and the next read fails.
    readFault::arm(dir.file(QStringLiteral("CUSTOM.DAT")), 40);
    const bool written = file.WriteValue("1", "URL", "new.example");
    const QString title = file.ReadValue("1", "TITLE", "unreadable");
    // Disarmed before any check: a failing QVERIFY returns at once and would leave this file's
    // reads failing, including readBytes below.
    readFault::armed = false;
    QVERIFY(!written);
    QCOMPARE(title, QStringLiteral("unreadable")); // a file that cannot be read counts as missing
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")), tenSlots());
}

void TestProfileFile::newKeyStartsItsOwnLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // A lone CR counts as a line end: the new key goes straight after it and ends in its own CRLF.
    QTest::newRow("last line ends in a bare CR") << QByteArray("[1]\r\nTITLE=x\r")
                                                 << QByteArray("[1]\r\nTITLE=x\rURL=a.com\r\n");
    QTest::newRow("bare CR before the next section") << QByteArray("[1]\r\nTITLE=x\r[2]\r\nTITLE=y\r\n")
                                                     << QByteArray("[1]\r\nTITLE=x\rURL=a.com\r\n[2]\r\nTITLE=y\r\n");
    // In a CR-only file the key goes before the empty line that separates the sections, and it
    // still ends in CRLF rather than the file's CR.
    QTest::newRow("CR-only file") << QByteArray("[1]\rTITLE=x\r\r[2]\rTITLE=y\r")
                                  << QByteArray("[1]\rTITLE=x\rURL=a.com\r\n\r[2]\rTITLE=y\r");
    // A last line with no line end first gets CRLF, then the new key follows.
    QTest::newRow("no line end at all") << QByteArray("[1]\r\nTITLE=x")
                                        << QByteArray("[1]\r\nTITLE=x\r\nURL=a.com\r\n");
}

void TestProfileFile::newKeyStartsItsOwnLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("CUSTOM.DAT"), before);
    ProfileFile file(dir.path(), QStringLiteral("\\CUSTOM.DAT"));
    QVERIFY(file.WriteValue("1", "URL", "a.com"));
    QCOMPARE(file.ReadValue("1", "TITLE", "d"), QStringLiteral("x"));
    QCOMPARE(file.ReadValue("1", "URL", "d"), QStringLiteral("a.com"));
    // Rows with a second section also check that it still reads as before.
    if (before.contains("[2]"))
        QCOMPARE(file.ReadValue("2", "TITLE", "d"), QStringLiteral("y"));
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")), after);
}

void TestProfileFile::readOnlyFileIsRefusedEvenForRoot()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("UserSettings.dat"), "[DISPALERT]\r\nALERT=1\r\n");
    const QString path = dir.file(QStringLiteral("UserSettings.dat"));
    // The check does not depend on who runs it: as root the mode alone would not stop an open, yet
    // the write must still be refused with ReadOnly.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    QVERIFY(!ProfileFile(dir.path(), QStringLiteral("\\UserSettings.DAT")).WriteValue("DISPALERT", "ALERT", "0", &why));
    QCOMPARE(why, ProfileFile::WriteFailure::ReadOnly);
    // The mode stays 0444 and the content is unchanged.
    QCOMPARE(modeOf(path), mode_t(0444));
    QCOMPARE(dir.readBytes(QStringLiteral("UserSettings.dat")), QByteArray("[DISPALERT]\r\nALERT=1\r\n"));
}

void TestProfileFile::writeKeepsTheFileMode()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("CUSTOM.dat"), tenSlots());
    const QString path = dir.file(QStringLiteral("CUSTOM.dat"));
    // The write must leave the mode at 0640.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("3", "URL", "c.example"));
    QCOMPARE(modeOf(path), mode_t(0640));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("3", "URL", ""), QStringLiteral("c.example"));
}

void TestProfileFile::everySpellingFindsTheSameFile()
{
    TempProgramDir dir;
    // Two files differ only in case. The test does not fix which one is read, only that every
    // spelling reads the same one.
    dir.writeBytes(QStringLiteral("tv.dat"), "[CCTV]\r\nCCTV=lower\r\n");
    dir.writeBytes(QStringLiteral("TV.DAT"), "[CCTV]\r\nCCTV=upper\r\n");
    const QString lower = ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("CCTV", "CCTV", "");
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\TV.DAT")).ReadValue("CCTV", "CCTV", ""), lower);
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\Tv.Dat")).ReadValue("CCTV", "CCTV", ""), lower);

    // Titles are loaded through one spelling, addresses written through the other.
    dir.writeBytes(QStringLiteral("CUSTOM.dat"), "[1]\r\nTITLE=a\r\n");
    dir.writeBytes(QStringLiteral("CUSTOM.DAT"), "[1]\r\nTITLE=b\r\n");
    const QString title = ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("1", "TITLE", "");
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).ReadValue("1", "TITLE", ""), title);
    // Each write goes through one spelling and is read back through the other, so writes must land
    // in the file that reads see.
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("2", "TITLE", "new"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("2", "TITLE", ""), QStringLiteral("new"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).WriteValue("3", "TITLE", "newer"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).ReadValue("3", "TITLE", ""), QStringLiteral("newer"));
}

void TestProfileFile::writeValuesIsOneChange()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("CUSTOM.DAT"), "[1]\r\nTITLE=old\r\n");
    ProfileFile file(dir.path(), QStringLiteral("\\CUSTOM.DAT"));
    ProfileFile::WriteFailure why = ProfileFile::WriteFailure::None;
    // The second value cannot be stored, so neither is.
    QVERIFY(!file.WriteValues("1", {{"TITLE", "new"}, {"URL", "a\nb"}}, &why));
    // The line break in the URL value is reported as BadText.
    QCOMPARE(why, ProfileFile::WriteFailure::BadText);
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")), QByteArray("[1]\r\nTITLE=old\r\n"));
    // On success the reason is set back to None. Both keys change in one write: TITLE is replaced
    // in place and URL is added after it.
    QVERIFY(file.WriteValues("1", {{"TITLE", "new"}, {"URL", "a.com"}}, &why));
    QCOMPARE(why, ProfileFile::WriteFailure::None);
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")), QByteArray("[1]\r\nTITLE=new\r\nURL=a.com\r\n"));
}

void TestProfileFile::sectionNamesWithTrailByte5D_data()
{
    // Characters whose second byte in code page 936 is `]`.
    QTest::addColumn<QString>("section");
    QTest::newRow("沒 alone") << u8"沒";
    QTest::newRow("慮 first") << u8"慮台";
    QTest::newRow("揮 inside") << u8"指揮部";
    QTest::newRow("註 last") << u8"備註";
    QTest::newRow("綸 twice") << u8"綸綸";
}

void TestProfileFile::sectionNamesWithTrailByte5D()
{
    QFETCH(QString, section);
    const QByteArray header = QStringEncoder("GB18030").encode(section);
    // Precondition of each row: the GB18030 bytes of the name really contain a ']' byte.
    QVERIFY(header.contains(']'));
    TempProgramDir dir;
    // One const object serves every write and read below.
    const ProfileFile file(dir.path(), QStringLiteral("\\CUSTOM.DAT"));
    QVERIFY(file.WriteValue(section, "TITLE", "first"));
    QVERIFY(file.WriteValue(section, "URL", "a.example"));
    QVERIFY(file.WriteValue(section, "TITLE", "second"));
    QCOMPARE(file.ReadValue(section, "TITLE", "d"), QStringLiteral("second"));
    QCOMPARE(file.ReadValue(section, "URL", "d"), QStringLiteral("a.example"));
    // Exactly one header: each write found the existing section instead of adding a new one, and
    // TITLE was replaced in place.
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")),
             QByteArray("[" + header + "]\r\nTITLE=second\r\nURL=a.example\r\n"));
}

// Runs the tests under a QCoreApplication; the moc include follows because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profile_file.moc"
