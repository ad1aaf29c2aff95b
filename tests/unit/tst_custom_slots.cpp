/*
 * Checks CustomSlots, which either defines a numbered slot through two input boxes and saves it to
 * CUSTOM.DAT in the program directory, or opens a defined slot's stored address in the web view.
 * The caption passed to choose decides the path: the slot's own number defines the slot, and any
 * other caption opens it. FakeDialogs hands out its queued answers to the boxes in order and
 * records every input box and message box. FakeWebView records navigations and can be told to
 * refuse them. Each test builds its own TempProgramDir, so no slot file carries over from one test
 * to the next.
 */
#include "guides/CustomSlots.h"
#include "profile/ProfileFile.h"
#include "support/FakeServices.h"
#include "support/FileSizeLimit.h"
#include "support/TempProgramDir.h"

#include <QDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Answer = std::optional<QString>;

// QTest columns and QFETCH need a registered metatype, so the optional answer type is declared
// here before the _data functions use it.
Q_DECLARE_METATYPE(Answer)

namespace {
// The exact information text expected after each successful definition. It is compared whole, so
// any change to the program's wording must be made here as well.
const QString Restart = u"若要使改动完全生效，请重新启动一下Orvinta。"_s;
}

class TestCustomSlots : public QObject
{
    Q_OBJECT
private slots:
    void definePath_data();
    void definePath();
    void openPathNavigatesStoredAddressUnchanged_data();
    void openPathNavigatesStoredAddressUnchanged();
    void refusedAddressShowsFailureBox();
    void loadsTitlesOfAllTenSlots();
    void definedThenOpenedThenReloaded();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void keepsTextOutsideGbk();
};

void TestCustomSlots::definePath_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<Answer>("titleAnswer");   // nullopt: accept the default
    QTest::addColumn<Answer>("addressAnswer");
    QTest::addColumn<QString>("expectedFile");
    QTest::addColumn<QString>("expectedCaption");

    // Both answers are nullopt, so the stored defaults are used. The caption returned is the
    // address, not the title.
    QTest::newRow("defaults accepted") << 1 << Answer() << Answer()
                                       << u"[1]\r\nTITLE=XX电视台\r\nURL=WWW.***.COM\r\n"_s << u"WWW.***.COM"_s;
    // An empty answer counts as a cancelled box. The title is then stored empty instead of falling
    // back to the default.
    QTest::newRow("first box cancelled") << 2 << Answer(u""_s) << Answer()
                                         << u"[2]\r\nTITLE=\r\nURL=WWW.***.COM\r\n"_s << u"WWW.***.COM"_s;
    // The caption is empty, which still differs from "10", so the slot counts as defined.
    QTest::newRow("second box cancelled: empty caption, still defined") << 10 << Answer() << Answer(u""_s)
                                         << u"[10]\r\nTITLE=XX电视台\r\nURL=\r\n"_s << u""_s;
    // The section is written, but the caption "3" equals the slot's number, so the slot reads as
    // undefined.
    QTest::newRow("own number typed: stays undefined") << 3 << Answer(u"三台"_s) << Answer(u"3"_s)
                                         << u"[3]\r\nTITLE=三台\r\nURL=3\r\n"_s << u"3"_s;
    QTest::newRow("scheme typed is kept") << 4 << Answer(u"新浪"_s) << Answer(u"http://www.sina.com.cn/"_s)
                                         << u"[4]\r\nTITLE=新浪\r\nURL=http://www.sina.com.cn/\r\n"_s
                                         << u"http://www.sina.com.cn/"_s;
}

void TestCustomSlots::definePath()
{
    QFETCH(int, slot);
    QFETCH(Answer, titleAnswer);
    QFETCH(Answer, addressAnswer);
    QFETCH(QString, expectedFile);
    QFETCH(QString, expectedCaption);

    TempProgramDir dir;
    FakeDialogs dialogs;
    FakeWebView web;
    // The first answer goes to the title box and the second to the address box. A missing entry
    // would leave a box without a scripted answer.
    dialogs.answers = {titleAnswer, addressAnswer};
    CustomSlots custom(dir.path(), web, dialogs);

    // Passing the slot's own number as the caption sends choose down the defining path.
    const QString caption = custom.choose(slot, QString::number(slot));

    QCOMPARE(caption, expectedCaption);
    // The expectation encodes the rule that a slot counts as defined exactly when its caption
    // differs from its number.
    QCOMPARE(CustomSlots::isDefined(slot, caption), expectedCaption != QString::number(slot));
    // The written file holds CRLF lines and no trailing blank line.
    QCOMPARE(dir.readText(u"CUSTOM.DAT"_s), expectedFile); // only this slot's section, created under this name
    QCOMPARE(dialogs.inputs.size(), 2);
    QCOMPARE(dialogs.inputs[0].prompt, u"请输入要自定义的网址的名称"_s);
    QCOMPARE(dialogs.inputs[0].title, u"Custom..."_s);
    QCOMPARE(dialogs.inputs[0].defaultText, u"XX电视台"_s);
    QCOMPARE(dialogs.inputs[1].prompt, u"请输入要自定义的URL,不要输入HTTP://"_s);
    QCOMPARE(dialogs.inputs[1].title, u"Custom..."_s);
    QCOMPARE(dialogs.inputs[1].defaultText, u"WWW.***.COM"_s);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, Restart);
    QCOMPARE(dialogs.messages[0].icon, MessageIcon::Information);
    QCOMPARE(dialogs.messages[0].title, std::optional<QString>(u""_s)); // an empty title, not none
    QVERIFY(web.navigations.isEmpty());                                   // defining opens nothing
}

void TestCustomSlots::openPathNavigatesStoredAddressUnchanged_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    // The stored address reaches the web view verbatim. No scheme is added and none is stripped.
    QTest::newRow("bare host") << u"[7]\r\nTITLE=台\r\nURL=www.example.com\r\n"_s << u"www.example.com"_s;
    QTest::newRow("with scheme") << u"[7]\r\nURL=http://example.com/a?b=1\r\n"_s << u"http://example.com/a?b=1"_s;
    // A section without a URL key still navigates, to an empty address. So does a missing file.
    QTest::newRow("missing address navigates empty") << u"[7]\r\nTITLE=台\r\n"_s << u""_s;
    QTest::newRow("no file at all") << QString() << u""_s;
}

void TestCustomSlots::openPathNavigatesStoredAddressUnchanged()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    TempProgramDir dir;
    if (!file.isNull())
        dir.writeText(u"custom.dat"_s, file); // found whatever the case of its name
    FakeDialogs dialogs;
    FakeWebView web;
    CustomSlots custom(dir.path(), web, dialogs);

    // A caption other than the slot's number takes the opening path. The caption comes back
    // unchanged and no box is shown.
    QCOMPARE(custom.choose(7, u"台"_s), u"台"_s);
    QCOMPARE(web.navigations, QStringList{expected});
    QVERIFY(dialogs.inputs.isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
}

void TestCustomSlots::refusedAddressShowsFailureBox()
{
    TempProgramDir dir;
    dir.writeText(u"CUSTOM.dat"_s, u"[1]\r\nTITLE=t\r\nURL=::bad\r\n"_s);
    FakeDialogs dialogs;
    FakeWebView web;
    // A refused navigation yields one Critical box. Its text is the failure's text and its title
    // is the failure's code written in decimal.
    web.refuse = Failure{-2147467259, u"无法打开地址"_s};
    CustomSlots custom(dir.path(), web, dialogs);

    QCOMPARE(custom.choose(1, u"t"_s), u"t"_s);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages[0].text, u"无法打开地址"_s);
    QCOMPARE(dialogs.messages[0].icon, MessageIcon::Critical);
    QCOMPARE(dialogs.messages[0].title, std::optional<QString>(u"-2147467259"_s));
}

void TestCustomSlots::loadsTitlesOfAllTenSlots()
{
    TempProgramDir dir;
    // Slot 2 has no TITLE and slot 5 has an empty one, so both fall back to their numbers. Slot 10
    // has only a TITLE, and that is enough to show it.
    dir.writeText(u"CUSTOM.DAT"_s, u"[1]\r\nTITLE=XX电视台\r\nURL=WWW.***.COM\r\n"
                                   u"[2]\r\nURL=only.address.example\r\n"
                                   u"[5]\r\nTITLE=\r\nURL=x\r\n"
                                   u"[10]\r\nTITLE=甲台\r\n"_s);
    FakeDialogs dialogs;
    FakeWebView web;
    CustomSlots custom(dir.path(), web, dialogs);

    QCOMPARE(custom.loadCaptions(), (QStringList{u"XX电视台"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s,
                                                u"8"_s, u"9"_s, u"甲台"_s}));
    // Without any file, every one of the ten slots shows its number.
    TempProgramDir empty;
    QCOMPARE(CustomSlots(empty.path(), web, dialogs).loadCaptions(),
             (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s}));
}

void TestCustomSlots::definedThenOpenedThenReloaded()
{
    TempProgramDir dir;
    FakeDialogs dialogs;
    FakeWebView web;
    dialogs.answers = {Answer(), Answer()};
    CustomSlots custom(dir.path(), web, dialogs);

    const QString caption = custom.choose(6, u"6"_s);
    // Right after defining, the caption is the address.
    QCOMPARE(caption, u"WWW.***.COM"_s);
    // Passing that address back as the caption opens the slot. The stored address is navigated
    // once.
    QCOMPARE(custom.choose(6, caption), caption);
    QCOMPARE(web.navigations, QStringList{u"WWW.***.COM"_s});
    // Index 5 is slot 6. After reloading, the caption is the stored title, not the address that
    // choose returned.
    QCOMPARE(custom.loadCaptions().at(5), u"XX电视台"_s);
}

void TestCustomSlots::failedWriteIsReported_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expectedCaption");
    QTest::addColumn<QString>("reasonPart");
    // The rows are: CUSTOM.DAT taken by a directory, a program directory that does not exist, a
    // title with a line break, an address whose CRLF would start a section of its own, and a write
    // capped below the file's size.
    QTest::newRow("file is a directory") << u"directory"_s << u"台"_s << u"www.a.example"_s << u"8"_s << u"文件无法写入"_s;
    QTest::newRow("program directory missing") << u"missing"_s << u"台"_s << u"www.a.example"_s << u"8"_s
                                               << u"文件无法写入"_s;
    QTest::newRow("line break in title: nothing stored") << u""_s << u"甲\n乙"_s << u"www.a.example"_s
                                                         << u"8"_s << u"换行"_s;
    QTest::newRow("line break in address; slot stays undefined") << u""_s << u"台"_s << u"www.a\r\n[9]"_s << u"8"_s
                                                                 << u"换行"_s;
    QTest::newRow("full disk: the file stays as it was") << u"full"_s << u"台"_s << u"www.a.example"_s << u"8"_s
                                                         << u"磁盘已满"_s;
}

void TestCustomSlots::failedWriteIsReported()
{
    QFETCH(QString, setup);
    QFETCH(QString, title);
    QFETCH(QString, address);
    QFETCH(QString, expectedCaption);
    QFETCH(QString, reasonPart);

    TempProgramDir dir;
    QString programDir = dir.path();
    if (setup == u"directory")
        QVERIFY(QDir(programDir).mkdir(u"CUSTOM.DAT"_s));
    else if (setup == u"missing")
        programDir += u"/not-there"_s;
    // The old content has a section for slot 8 and one for slot 9, separated by a blank line. The
    // file must come back byte for byte, blank line included.
    const QByteArray before = "[8]\r\nURL=stale.example\r\n\r\n[9]\r\nURL=www.nine.example\r\n";
    // Only setups where the directory exists and the name is free get a pre-existing file.
    if (setup != u"missing" && setup != u"directory")
        dir.writeBytes(u"CUSTOM.dat"_s, before);
    FakeDialogs dialogs;
    FakeWebView web;
    dialogs.answers = {title, address};
    CustomSlots custom(programDir, web, dialogs);

    QString caption;
    {
        // The limit lives inside the block, so it is gone before the file is read back. It is half
        // of the 53 old bytes, which is 26.
        std::optional<FileSizeLimit> full;
        if (setup == u"full")
            full.emplace(before.size() / 2);
        // The returned caption stays "8", the slot's number, which marks the slot as still
        // undefined.
        caption = custom.choose(8, u"8"_s);
    }
    QCOMPARE(caption, expectedCaption);
    QCOMPARE(dialogs.messages.size(), 1);
    // The message names the file, contains the row's reason, and ends with a line separated by \r
    // saying the slot was not changed.
    QVERIFY2(dialogs.messages[0].text.startsWith(u"无法保存到文件 CUSTOM.DAT："_s), qPrintable(dialogs.messages[0].text));
    QVERIFY(dialogs.messages[0].text.contains(reasonPart));
    QCOMPARE(dialogs.messages[0].icon, MessageIcon::Critical);
    QVERIFY(dialogs.messages[0].text.contains(u"\r这个自定义项没有改动。"_s));
    if (setup != u"missing" && setup != u"directory") { // defined whole or not at all
        QCOMPARE(dir.readBytes(u"CUSTOM.dat"_s), before);
        // Index 7 is slot 8. It would read the new title had the new section been written.
        QCOMPARE(custom.loadCaptions().at(7), u"8"_s);
    }
}

void TestCustomSlots::keepsTextOutsideGbk()
{
    // The title and address use characters beyond the Basic Multilingual Plane, which are stored
    // as surrogate pairs in QString. They must survive the file round trip.
    const QString title = u"𠀀台😀"_s;
    const QString address = u"www.例子.example/😀"_s;
    TempProgramDir dir;
    FakeDialogs dialogs;
    FakeWebView web;
    dialogs.answers = {title, address};
    CustomSlots custom(dir.path(), web, dialogs);

    // The define succeeds, so the caption is the address and the usual restart notice follows.
    QCOMPARE(custom.choose(1, u"1"_s), address);
    QCOMPARE(dialogs.messages.value(0).text, Restart);
    QCOMPARE(custom.loadCaptions().at(0), title);
    // Opening with the reloaded title navigates the address exactly as it was typed.
    custom.choose(1, title);
    QCOMPARE(web.navigations, QStringList{address});
}

QTEST_MAIN(TestCustomSlots)
#include "tst_custom_slots.moc"
