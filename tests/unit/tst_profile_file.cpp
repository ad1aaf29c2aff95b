#include "profile/ProfileFile.h"
#include "support/TempProgramDir.h"

#include <QFile>
#include <QtTest>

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
};

void TestProfileFile::readsTheDialect_data()
{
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
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue(section, key, QStringLiteral("DEFAULT")),
             expected);
}

void TestProfileFile::missingFileGivesDefault()
{
    TempProgramDir dir;
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\UserSettings.dat")).ReadValue("DISPALERT", "ALERT", "1"),
             QStringLiteral("1"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("CCTV", "CCTV", ""), QString());
}

void TestProfileFile::fileNamesMatchWithoutAsciiCase()
{
    TempProgramDir dir;
    dir.writeText(QStringLiteral("TV.DAT"), QStringLiteral("[CCTV]\r\nCCTV=upper\r\n"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("CCTV", "CCTV", ""), QStringLiteral("upper"));

    // A write through one form of the name is read through the other; no second file appears.
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("1", "TITLE", QStringLiteral("甲")));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("1", "TITLE", ""), QStringLiteral("甲"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\custom.dat")).WriteValue("1", "URL", QStringLiteral("a.com")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"CUSTOM.DAT", "TV.DAT"}));
}

void TestProfileFile::valuesAreCutAfter511Bytes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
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
    dir.writeText(QStringLiteral("tv.dat"), QStringLiteral("[S]\r\nK=") + stored + QStringLiteral("\r\n"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("S", "K", ""), expected);
}

void TestProfileFile::valueStopsAtNul()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("tv.dat"), QByteArray("[S]\r\nK=abc\0def\r\n", 16));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\tv.dat")).ReadValue("S", "K", ""), QStringLiteral("abc"));
}

void TestProfileFile::writeCreatesFileUnderCallersName()
{
    TempProgramDir dir;
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\UserSettings.DAT")).WriteValue("DISPALERT", "ALERT", "0"));
    QVERIFY(QFile::exists(dir.file(QStringLiteral("UserSettings.DAT"))));
    QCOMPARE(dir.readBytes(QStringLiteral("UserSettings.DAT")), QByteArray("[DISPALERT]\r\nALERT=0\r\n"));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\UserSettings.dat")).ReadValue("DISPALERT", "ALERT", "1"),
             QStringLiteral("0"));
}

void TestProfileFile::writeKeepsOtherLinesAndLineEndings()
{
    TempProgramDir dir;
    dir.copyFixture(QStringLiteral("mixed.dat"), QStringLiteral("CUSTOM.dat"));
    const QByteArray before = dir.readBytes(QStringLiteral("CUSTOM.dat"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("CCTV", "Empty", QStringLiteral("新值")));
    QByteArray expected = before;
    expected.replace("Empty=\r\n", QByteArray(QStringEncoder("GB18030").encode(QStringLiteral("Empty=新值\r\n"))));
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.dat")), expected);

    // A Unix file stays Unix.
    dir.writeBytes(QStringLiteral("unix.dat"), "[A]\nK=1\n");
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\unix.dat")).WriteValue("B", "K", "2"));
    QCOMPARE(dir.readBytes(QStringLiteral("unix.dat")), QByteArray("[A]\nK=1\n\n[B]\nK=2\n"));
}

void TestProfileFile::writeAddsKeyToExistingSection()
{
    TempProgramDir dir;
    dir.writeBytes(QStringLiteral("c.dat"), "[1]\r\nTITLE=a\r\n\r\n[2]\r\nTITLE=b");
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\c.dat")).WriteValue("1", "URL", "a.com"));
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\c.dat")).WriteValue("2", "URL", "b.com"));
    QCOMPARE(dir.readBytes(QStringLiteral("c.dat")),
             QByteArray("[1]\r\nTITLE=a\r\nURL=a.com\r\n\r\n[2]\r\nTITLE=b\r\nURL=b.com\r\n"));
}

void TestProfileFile::writeEmptyValueReadsBackEmpty()
{
    TempProgramDir dir;
    ProfileFile file(dir.path(), QStringLiteral("\\CUSTOM.DAT"));
    QVERIFY(file.WriteValue("3", "TITLE", "old"));
    QVERIFY(file.WriteValue("3", "TITLE", ""));
    QCOMPARE(file.ReadValue("3", "TITLE", "DEFAULT"), QString());
}

void TestProfileFile::writeRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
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
    QCOMPARE(dir.readBytes(QStringLiteral("CUSTOM.DAT")), QByteArray("[1]\r\nURL=keep\r\n"));
}

void TestProfileFile::writeReportsFailure()
{
    // A program directory that cannot take the file (works as root too, unlike permissions).
    TempProgramDir dir;
    QVERIFY(!ProfileFile(dir.file(QStringLiteral("missing-dir")), QStringLiteral("\\CUSTOM.DAT"))
                 .WriteValue("1", "URL", "new"));
    QDir(dir.path()).mkdir(QStringLiteral("UserSettings.DAT"));
    QVERIFY(!ProfileFile(dir.path(), QStringLiteral("\\UserSettings.DAT")).WriteValue("DISPALERT", "ALERT", "0"));
}

void TestProfileFile::writeKeepsCharactersOutsideGbk()
{
    TempProgramDir dir;
    const QString title = QStringLiteral("電視 € 😀 한국");
    QVERIFY(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.DAT")).WriteValue("1", "TITLE", title));
    QCOMPARE(ProfileFile(dir.path(), QStringLiteral("\\CUSTOM.dat")).ReadValue("1", "TITLE", ""), title);
}

void TestProfileFile::survivesGarbage()
{
    TempProgramDir dir;
    QByteArray junk;
    junk.reserve(10 * 1024 * 1024);
    quint32 x = 12345;
    while (junk.size() < 10 * 1024 * 1024) {
        x = x * 1103515245u + 12345u;
        junk.append(char(x >> 16));
    }
    junk.append("\n[S]\nK=found\n");
    dir.writeBytes(QStringLiteral("tv.dat"), junk);
    ProfileFile file(dir.path(), QStringLiteral("\\tv.dat"));
    QCOMPARE(file.ReadValue("S", "K", "d"), QStringLiteral("found"));
    QVERIFY(file.WriteValue("S", "K2", "v"));
    QCOMPARE(file.ReadValue("S", "K2", "d"), QStringLiteral("v"));
    QCOMPARE(file.ReadValue("S", "K", "d"), QStringLiteral("found"));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profile_file.moc"
