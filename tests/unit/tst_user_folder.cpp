#include "platform/UserFolder.h"
#include "support/FreshHome.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Where a save dialog starts on a fresh account: the user's download folder as the desktop names
// it, made when missing, and never the root or the working folder.
class TestUserFolder : public QObject
{
    Q_OBJECT
private slots:
    void proposesTheUsersFolder_data();
    void proposesTheUsersFolder();
};

void TestUserFolder::proposesTheUsersFolder_data()
{
    QTest::addColumn<QByteArray>("userDirs");     // ~/.config/user-dirs.dirs, none when empty
    QTest::addColumn<QString>("existing");        // a plain file made in the home first, if any
    QTest::addColumn<QString>("expected");        // relative to the home; "." is the home
    QTest::newRow("fresh account, no user-dirs") << QByteArray() << QString() << u"Downloads"_s;
    QTest::newRow("Chinese desktop, not yet made")
        << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n") << QString() << u"下载"_s;
    QTest::newRow("nested, not yet made")
        << QByteArray("# written by xdg-user-dirs\nXDG_DOWNLOAD_DIR=\"$HOME/文件/下载\"\n") << QString()
        << u"文件/下载"_s;
    QTest::newRow("cannot be made: a file has its name")
        << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n") << u"下载"_s << u"."_s;
}

void TestUserFolder::proposesTheUsersFolder()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, existing);
    QFETCH(QString, expected);
    const FreshHome home(userDirs);
    QVERIFY(home.isValid());
    if (!existing.isEmpty()) {
        QFile file(home.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString folder = userFolder(QStandardPaths::DownloadLocation);
    QCOMPARE(folder, QDir::cleanPath(home.filePath(expected)));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(folder != QDir::rootPath() && folder != QDir::currentPath());
}

QTEST_GUILESS_MAIN(TestUserFolder)
#include "tst_user_folder.moc"
