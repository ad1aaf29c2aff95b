// 播放器…: what it offers for the players found, what it stores in UserSettings.dat, and that a
// damaged setting reads as 自动.
#include "browser/PlayerDialog.h"
#include "browser/PlayerSetting.h"
#include "support/FakeServices.h"
#include "support/TempProgramDir.h"
#include "support/InstalledPlayers.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads each row's Qt::UserRole value, which is the string the dialog stores. The 自动 row comes
// first and holds no value, so every expected list starts with {}.
QStringList rowValues(const QListWidget &list)
{
    QStringList values;
    for (int row = 0; row < list.count(); ++row)
        values << list.item(row)->data(Qt::UserRole).toString();
    return values;
}

// Other settings a user has, in the file's own code page and line ends.
const QString OtherSettings = u"[XMLTV]\r\nSOURCE1=https://epg.example.cn/节目.xml\r\nREMINDMINUTES=10\r\n"
                              u"[Reminder]\r\nShow=0\r\n"_s;
} // namespace

class TestPlayerDialog : public QObject
{
    Q_OBJECT
private slots:
    void offers_data();
    void offers();
    void storesWithTheKeys_data();
    void storesWithTheKeys();
    void refusesWhatIsNoProgram();
    void saysWhenTheFileCannotTakeIt();
};

void TestPlayerDialog::offers_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("stored"); // the PROGRAM line's value as written; null: no line
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("autoCaption");
    QTest::addColumn<QString>("found");

    const QStringList some{u"vlc"_s, u"totem"_s};
    // The 自动 caption and the status line name the player that 自动 would start. With nothing
    // installed, the 自动 row is the only row.
    QTest::newRow("nothing stored") << some << QString() << QStringList{{}, u"vlc"_s, u"totem"_s} << QString()
                                    << u"自动（现在是 VLC）"_s << u"将启动：/usr/bin/vlc"_s;
    QTest::newRow("a known player") << some << u"totem"_s << QStringList{{}, u"vlc"_s, u"totem"_s} << u"totem"_s
                                    << u"自动（现在是 VLC）"_s << u"将启动：/usr/bin/totem"_s;
    // A stored path is normalized before matching, so /opt/播放/./play selects the installed
    // /opt/播放/play row.
    QTest::newRow("a path, found") << QStringList{u"mpv"_s, u"/opt/播放/play"_s} << u"/opt/播放/./play"_s
                                   << QStringList{{}, u"mpv"_s, u"/opt/播放/play"_s} << u"/opt/播放/play"_s
                                   << u"自动（现在是 mpv）"_s << u"将启动：/opt/播放/play"_s;
    // A stored player that is no longer found is still offered and selected, and the status line
    // says it cannot be run.
    QTest::newRow("a player gone") << QStringList{u"mpv"_s} << u"celluloid"_s
                                   << QStringList{{}, u"mpv"_s, u"celluloid"_s} << u"celluloid"_s
                                   << u"自动（现在是 mpv）"_s << u"找不到“celluloid”，或它不能执行。"_s;
    QTest::newRow("none installed") << QStringList{} << QString() << QStringList{{}} << QString()
                                    << u"自动（没有找到播放器）"_s
                                    << u"没有找到 mpv、VLC、Celluloid 或 Totem。请安装 mpv：sudo apt install mpv"_s;
    // Values a hand or a broken write left: each reads as 自动.
    QTest::newRow("empty") << some << QString(u""_s) << QStringList{{}, u"vlc"_s, u"totem"_s} << QString()
                           << u"自动（现在是 VLC）"_s << u"将启动：/usr/bin/vlc"_s;
    // Like the empty value, a relative path, an option and a control character are ignored on
    // reading. Nothing is selected and no message is shown.
    QTest::newRow("relative path") << some << u"bin/vlc"_s << QStringList{{}, u"vlc"_s, u"totem"_s} << QString()
                                   << u"自动（现在是 VLC）"_s << u"将启动：/usr/bin/vlc"_s;
    QTest::newRow("an option") << some << u"--help"_s << QStringList{{}, u"vlc"_s, u"totem"_s} << QString()
                               << u"自动（现在是 VLC）"_s << u"将启动：/usr/bin/vlc"_s;
    QTest::newRow("a control character") << some << u"vl\u0001c"_s << QStringList{{}, u"vlc"_s, u"totem"_s}
                                         << QString() << u"自动（现在是 VLC）"_s << u"将启动：/usr/bin/vlc"_s;
}

void TestPlayerDialog::offers()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    QFETCH(QString, autoCaption);
    QFETCH(QString, found);

    TempProgramDir dir;
    // A null stored value leaves the file unwritten. An empty one writes PROGRAM= with nothing
    // after it.
    if (!stored.isNull())
        dir.writeText(u"UserSettings.dat"_s, OtherSettings + u"[PLAYER]\r\nPROGRAM="_s + stored + u"\r\n"_s);
    FakeDialogs dialogs;
    // ::installed names the namespace-scope helper, which the QFETCH local of the same name would
    // otherwise hide.
    PlayerDialog dialog(dir.path(), dialogs, nullptr, ::installed(installed));
    auto *list = dialog.findChild<QListWidget *>(u"playerList"_s);
    auto *status = dialog.findChild<QLabel *>(u"found"_s);
    QVERIFY(list && status);

    QCOMPARE(rowValues(*list), rows);
    QCOMPARE(dialog.choice(), selected);
    QCOMPARE(list->item(0)->text(), autoCaption);
    QCOMPARE(status->text(), found);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestPlayerDialog::storesWithTheKeys_data()
{
    QTest::addColumn<QString>("before"); // the PLAYER line already there, or none
    QTest::addColumn<QString>("pick");   // a row's value, or a path chosen with 其他程序…
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");

    QTest::newRow("Enter on a row") << QString() << u"vlc"_s << int(Qt::Key_Return) << u"vlc"_s;
    QTest::newRow("Enter on a chosen file") << u"vlc"_s << u"/opt/播放/play"_s << int(Qt::Key_Enter) << u"/opt/播放/play"_s;
    QTest::newRow("back to 自动") << u"vlc"_s << QString() << int(Qt::Key_Return) << QString();
    QTest::newRow("Escape keeps what was") << u"vlc"_s << u"totem"_s << int(Qt::Key_Escape) << u"vlc"_s;
}

void TestPlayerDialog::storesWithTheKeys()
{
    QFETCH(QString, before);
    QFETCH(QString, pick);
    QFETCH(int, key);
    QFETCH(QString, stored);

    TempProgramDir dir;
    // A null before value writes no [PLAYER] section at all.
    const QString playerSection = before.isNull() ? QString() : u"[PLAYER]\r\nPROGRAM="_s + before + u"\r\n"_s;
    dir.writeText(u"UserSettings.dat"_s, OtherSettings + playerSection);
    const auto finder = installed({u"vlc"_s, u"totem"_s, u"/opt/播放/play"_s});
    FakeDialogs dialogs;
    {
        PlayerDialog dialog(dir.path(), dialogs, nullptr, finder);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // An empty pick means row 0, the 自动 row. Any other value goes through chooseProgram, as if
        // chosen with 其他程序….
        if (pick.isEmpty())
            dialog.findChild<QListWidget *>(u"playerList"_s)->setCurrentRow(0);
        else
            QVERIFY(dialog.chooseProgram(pick));
        QCOMPARE(dialog.choice(), pick);
        QWidget *focus = dialog.focusWidget();
        QVERIFY(focus);
        // The key goes to whichever widget has focus. Return and Enter must accept from there, and
        // Escape must reject.
        QTest::keyClick(focus, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
    QCOMPARE(PlayerSetting(dir.path()).program(), stored);
    // Every other line as it was, in the file's code page; the new key in its own section.
    const QString text = dir.readText(u"UserSettings.dat"_s);
    QVERIFY2(text.startsWith(OtherSettings), qPrintable(text));
    // After Escape with no earlier section nothing is written, so the tail check applies only in
    // the other cases. trimmed drops the final CRLF before comparing.
    if (!(before.isNull() && key == Qt::Key_Escape))
        QCOMPARE(text.mid(OtherSettings.size()).trimmed(), u"[PLAYER]\r\nPROGRAM="_s + stored);
    // The next dialog shows what is stored.
    PlayerDialog again(dir.path(), dialogs, nullptr, finder);
    QCOMPARE(again.choice(), stored);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestPlayerDialog::refusesWhatIsNoProgram()
{
    TempProgramDir dir;
    FakeDialogs dialogs;
    PlayerDialog dialog(dir.path(), dialogs, nullptr, installed({u"mpv"_s}));
    const int rows = dialog.findChild<QListWidget *>(u"playerList"_s)->count();
    // A relative path, a ./ form, an option, .. and a name with a newline are each refused with
    // exactly one exclamation box.
    for (const QString &text : {u"players/mpv"_s, u"./mpv"_s, u"-v"_s, u".."_s, u"mp\nv"_s}) {
        dialogs.messages.clear();
        QVERIFY2(!dialog.chooseProgram(text), qPrintable(text));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().icon, MessageIcon::Exclamation);
    }
    // Refusals add no row, leave the choice at 自动 and create no settings file.
    QCOMPARE(dialog.findChild<QListWidget *>(u"playerList"_s)->count(), rows);
    QCOMPARE(dialog.choice(), QString());
    QVERIFY(!QFile::exists(dir.file(u"UserSettings.dat"_s)));
}

void TestPlayerDialog::saysWhenTheFileCannotTakeIt()
{
    TempProgramDir dir;
    dir.writeText(u"UserSettings.dat"_s, OtherSettings);
    // The file is made read-only for everyone so the save on accept fails.
    QFile(dir.file(u"UserSettings.dat"_s)).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = dir.readBytes(u"UserSettings.dat"_s);
    FakeDialogs dialogs;
    PlayerDialog dialog(dir.path(), dialogs, nullptr, installed({u"vlc"_s}));
    dialog.show();
    QVERIFY(dialog.chooseProgram(u"vlc"_s));
    dialog.accept();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.first().text.startsWith(u"无法保存播放器的设置："_s), qPrintable(dialogs.messages.first().text));
    QCOMPARE(dialogs.messages.first().icon, MessageIcon::Critical);
    // A failed save keeps the dialog open and leaves the file's bytes unchanged.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dir.readBytes(u"UserSettings.dat"_s), before);
}

QTEST_MAIN(TestPlayerDialog)
#include "tst_player_dialog.moc"
