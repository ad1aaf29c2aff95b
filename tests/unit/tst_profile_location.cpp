#include "profile/ProfileFile.h"
#include "support/TempProgramDir.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Where the user's files go: beside the program when its directory takes writes, in the
// user's data folder when it does not (an installed program).
class TestProfileLocation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writableProgramDirKeepsFilesBeside();
    void readOnlyProgramDirKeepsUserFilesPerUser();
    void usersOwnTvDatIsReadFirst();

private:
    // Makes the program directory refuse writes: its mode for an ordinary user, a read-only
    // bind mount for root (who writes through any mode). False when neither can be had.
    bool makeReadOnly();
    QString userDir() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

    std::unique_ptr<TempProgramDir> m_program;
    std::unique_ptr<QTemporaryDir> m_home;
    bool m_mounted = false;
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
    if (m_mounted)
        QProcess::execute(QStringLiteral("umount"), {m_program->path()});
    m_mounted = false;
    QFile::setPermissions(m_program->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_program.reset();
    m_home.reset();
}

bool TestProfileLocation::makeReadOnly()
{
    if (geteuid() != 0)
        return QFile::setPermissions(m_program->path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString dir = m_program->path();
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), dir, dir}) != 0)
        return false;
    m_mounted = true;
    return QProcess::execute(QStringLiteral("mount"),
                             {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), dir})
        == 0;
}

void TestProfileLocation::writableProgramDirKeepsFilesBeside()
{
    m_program->writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=shipped\r\n"_s);
    QDir().mkpath(userDir());
    TempProgramDir::writeTextAt(userDir() + u"/tv.dat"_s, u"[CCTV]\r\nCCTV=mine\r\n"_s);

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
    const QByteArray shipped = m_program->readBytes(u"CUSTOM.dat"_s);
    if (!makeReadOnly())
        QSKIP("cannot make a read-only directory here");

    const ProfileFile custom(m_program->path(), u"\\CUSTOM.DAT"_s);
    QVERIFY(custom.WriteValue(u"2"_s, u"TITLE"_s, u"乙"_s));
    QVERIFY(ProfileFile(m_program->path(), u"\\UserSettings.DAT"_s).WriteValue(u"DISPALERT"_s, u"ALERT"_s, u"0"_s));

    QCOMPARE(m_program->readBytes(u"CUSTOM.dat"_s), shipped);
    QVERIFY(!QFile::exists(m_program->file(u"UserSettings.DAT"_s)));
    QVERIFY(QFile::exists(userDir() + u"/CUSTOM.DAT"_s));
    QVERIFY(QFile::exists(userDir() + u"/UserSettings.DAT"_s));

    // Every spelling reads the user's copy from now on.
    const ProfileFile titles(m_program->path(), u"\\CUSTOM.dat"_s);
    QCOMPARE(titles.ReadValue(u"1"_s, u"TITLE"_s, {}), u"shipped"_s);
    QCOMPARE(titles.ReadValue(u"2"_s, u"TITLE"_s, {}), u"乙"_s);
    QCOMPARE(ProfileFile(m_program->path(), u"\\UserSettings.dat"_s).ReadValue(u"DISPALERT"_s, u"ALERT"_s, u"1"_s),
             u"0"_s);
    QVERIFY(custom.WriteValue(u"1"_s, u"TITLE"_s, u"丙"_s));
    QCOMPARE(titles.ReadValue(u"1"_s, u"TITLE"_s, {}), u"丙"_s);
    QCOMPARE(m_program->readBytes(u"CUSTOM.dat"_s), shipped);
}

void TestProfileLocation::usersOwnTvDatIsReadFirst()
{
    m_program->writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=shipped\r\nCCTVMAIN=main\r\n"_s);
    if (!makeReadOnly())
        QSKIP("cannot make a read-only directory here");
    const ProfileFile tv(m_program->path(), u"\\TV.DAT"_s);
    QCOMPARE(tv.ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"shipped"_s);

    QDir().mkpath(userDir());
    TempProgramDir::writeTextAt(userDir() + u"/TV.DAT"_s, u"[CCTV]\r\nCCTV=mine\r\n"_s);
    QCOMPARE(tv.ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"mine"_s);
    QCOMPARE(ProfileFile(m_program->path(), u"\\tv.dat"_s).ReadValue(u"CCTV"_s, u"CCTV"_s, {}), u"mine"_s);
}

QTEST_GUILESS_MAIN(TestProfileLocation)
#include "tst_profile_location.moc"
