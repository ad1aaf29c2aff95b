/*
 * Drives the start-up chain (splash, reminder, date entry, browser and panel) over fake services
 * in a temporary program directory. The tests check the order in which windows appear, the
 * reminder switch stored in UserSettings.dat, which close paths end the program, the date text
 * accepted for setting the clock, and the Chinese Qt catalogues. Chain wires the fakes to a
 * StartupChain whose end callback only counts, so a test can see whether the program would have
 * ended. WindowLog records show and hide events of named windows through an application-wide event
 * filter, and childOf finds widgets by object name.
 */
#include "browser/BrowserWindow.h"
#include "panel/LauncherPanel.h"
#include "platform/QtTranslations.h"
#include "skin/Version.h"
#include "profile/ProfileFile.h"
#include "startup/DateEntryWindow.h"
#include "startup/ReminderWindow.h"
#include "startup/SplashWindow.h"
#include "startup/StartupChain.h"
#include "support/FakeServices.h"
#include "support/FileSizeLimit.h"
#include "support/TempProgramDir.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {
// Records the order in which the program's windows are shown and hidden.
class WindowLog : public QObject
{
public:
    // Installing the filter on qApp lets it see events for every object. The destructor removes
    // it, so the application never calls into a log that no longer exists.
    WindowLog() { qApp->installEventFilter(this); }
    ~WindowLog() override { qApp->removeEventFilter(this); }
    QStringList entries;

protected:
    // Only top-level windows with an object name count, so inner widgets and unnamed boxes leave
    // no entry; a shown splash gives "show Splash". Returning false lets every event go on to its
    // target unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && !widget->objectName().isEmpty()
            && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            entries << (event->type() == QEvent::Show ? QStringLiteral("show ") : QStringLiteral("hide "))
                    + widget->objectName();
        return false;
    }
};

// The start-up chain over fakes; the program's end is recorded instead of happening.
struct Chain
{
    // With a value, writes a file with section DISPALERT and key ALERT, using CRLF line ends.
    // nullptr leaves no file at all. The fixed clock of 2003-05-01 15:04:05 is what the reminder
    // text and the time part of the date command are compared against.
    explicit Chain(const char *alertValue = nullptr)
    {
        if (alertValue)
            dir.writeText(QStringLiteral("UserSettings.dat"),
                          QStringLiteral("[DISPALERT]\r\nALERT=%1\r\n").arg(QString::fromUtf8(alertValue)));
        fakes.clock.time = QDateTime(QDate(2003, 5, 1), QTime(15, 4, 5));
    }
    void start() { chain.start(); }
    // Reads the switch back the way the program stores it. "missing" comes back when the key or
    // the file is absent.
    QString storedSwitch() const
    {
        return ProfileFile(dir.path(), QStringLiteral("\\UserSettings.dat"))
            .ReadValue(QStringLiteral("DISPALERT"), QStringLiteral("ALERT"), QStringLiteral("missing"));
    }

    // The members are initialised in declaration order. dir and fakes must come before services,
    // which is built from them, and services before chain.
    TempProgramDir dir;
    FakeServiceSet fakes;
    AppServices services = fakes.services(dir.path());
    // Each call of the chain's end callback adds one here, in place of really ending the program.
    int ended = 0;
    StartupChain chain{services, [this] { ++ended; }};
};

// Returns nullptr when no child has that name. The tests dereference the result directly, so a
// renamed widget makes the test crash rather than fail.
template<typename T>
T *childOf(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromUtf8(name));
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Without this, closing the last visible window would quit the test application partway
    // through. reminderClosedWhileADateIsTyped also checks that it is still off.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    void versionCaptions_data();
    void versionCaptions();
    void splashLoadAndTicks();
    void splashCloseButton();

    void reminderSwitch_data();
    void reminderSwitch();
    void reminderText();

    void startUpOrder_data();
    void startUpOrder();
    void reminderCloseBoxEndsTheProgramOnlyBeforeHandOver();
    void reminderClosedWhileADateIsTyped_data();
    void reminderClosedWhileADateIsTyped();
    void checkBoxWritesTheSwitch();
    void failedSwitchWriteIsReported_data();
    void failedSwitchWriteIsReported();

    void panelClosingEndsEverything();
    void exitCommandEndsTheProgram();
    void closeBoxNeverEndsTheProgram();

    void dateText_data();
    void dateText();
    void dateEntryTakesTenCharactersAtMost();
    void dateEntryCancel();
    void oneDateEntryWindowAtATime();

    void qtDialogsSpeakChinese();
};

void TestStartup::versionCaptions_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("shown");
    // The caption puts minor and revision side by side after the dot. For example, 1, 10, 3 shows
    // "1.103", and 2, 0, 15 shows "2.015".
    QTest::newRow("this build") << 2 << 2 << 1 << "2.21";
    QTest::newRow("two-digit minor") << 1 << 10 << 3 << "1.103";
    QTest::newRow("zero minor, two-digit revision") << 2 << 0 << 15 << "2.015";
}

void TestStartup::versionCaptions()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, shown);
    QCOMPARE(SplashWindow::versionCaption(major, minor, revision),
             QStringLiteral("正在启动,稍候....当前版本：") + shown);
    // Separately, the build's own constants must give "2.2" as major.minor.
    QCOMPARE(version::majorMinor(version::majorNumber, version::minorNumber), QStringLiteral("2.2"));
}

void TestStartup::splashLoadAndTicks()
{
    SplashWindow splash;
    splash.load();
    splash.show();
    QCOMPARE(childOf<QLabel>(&splash, "Label2")->text(), QStringLiteral("正在启动,稍候....当前版本：2.21"));
    QCOMPARE(childOf<QLabel>(&splash, "Label1")->text(), QStringLiteral("欢迎使用       Orvinta"));
    // The splash must stay on top of other windows, be a splash window and have a fixed size of
    // 312 by 206.
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(splash.windowType(), Qt::SplashScreen); // no caption, no taskbar entry
    QCOMPARE(splash.size(), QSize(312, 206));
    // Legible in full: the version line lies inside the window, tall enough for its font, and
    // the title column ends above it.
    auto *version = childOf<QLabel>(&splash, "Label2");
    QVERIFY(splash.rect().contains(version->geometry()));
    QVERIFY(version->height() >= version->fontMetrics().height());
    QVERIFY(version->width() >= version->fontMetrics().horizontalAdvance(version->text()));
    QVERIFY(childOf<QLabel>(&splash, "Label1")->geometry().bottom() < version->y());
    // The timer is found by object name. It must already be running after load(), with a 1000 ms
    // interval.
    auto *timer = childOf<QTimer>(&splash, "Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);

    QPointer<SplashWindow> alive(&splash);
    splash.setAttribute(Qt::WA_DeleteOnClose, false); // on the stack here
    // Each of the first five ticks adds one to the count and leaves the splash showing. The sixth
    // tick hides it and stops its timer.
    for (int expected = 1; expected <= 5; ++expected) {
        QCOMPARE(splash.ticks(), qint16(expected - 1));
        splash.tick();
        QCOMPARE(splash.ticks(), qint16(expected));
        QVERIFY(splash.isVisible());
    }
    splash.tick();
    QVERIFY(!splash.isVisible());
    QVERIFY(!timer->isActive());
}

void TestStartup::splashCloseButton()
{
    SplashWindow splash;
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.load();
    splash.show();
    // The Command1 button hides the splash. WA_DeleteOnClose is off so the stack object survives
    // being closed.
    QTest::mouseClick(childOf<QPushButton>(&splash, "Command1"), Qt::LeftButton);
    QVERIFY(!splash.isVisible());
}

void TestStartup::reminderSwitch_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");
    // Any value that reads as zero turns the reminder off, including "00", "0.0" and zero with
    // blanks around it. Everything else leaves it on, including negative numbers, words and an
    // empty value.
    QTest::newRow("0") << "0" << false;
    QTest::newRow("00") << "00" << false;
    QTest::newRow("0.0") << "0.0" << false;
    QTest::newRow("blanks around 0") << " 0 " << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("word") << "off" << true;
    QTest::newRow("empty") << "" << true;
}

void TestStartup::reminderSwitch()
{
    QFETCH(QString, value);
    QFETCH(bool, on);
    QCOMPARE(ReminderWindow::reminderOn(value), on);
}

void TestStartup::reminderText()
{
    // reminderText separates its two lines with "\r", while the label shows "\n". Month and day
    // are padded with a space to two places, as in " 5月 1日".
    QCOMPARE(ReminderWindow::reminderText(QDate(2003, 5, 1)),
             QStringLiteral("您现在的系统日期是：\r2003年 5月 1日是否真确？"));
    // Chain without a value writes no settings file, so the reminder is on and its check box
    // starts unchecked.
    Chain c;
    c.start();
    ReminderWindow *reminder = c.chain.reminder();
    QVERIFY(reminder->isVisible());
    QCOMPARE(reminder->windowTitle(), QStringLiteral("Orvinta提醒您，注意："));
    QCOMPARE(childOf<QLabel>(reminder, "Label2")->text(), QStringLiteral("您现在的系统日期是：\n2003年 5月 1日是否真确？"));
    QVERIFY(!childOf<QCheckBox>(reminder, "Check1")->isChecked());
}

void TestStartup::startUpOrder_data()
{
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QStringList>("atStart");
    QTest::addColumn<QStringList>("afterUnderstood");
    // Once the reminder is dismissed, Form1, Browser and Splash are shown in that order, and then
    // the reminder (Form2) is hidden. With the switch off, the same three windows appear straight
    // away and nothing follows.
    const QStringList chain = {"show Form1", "show Browser", "show Splash", "hide Form2"};
    QTest::newRow("switch off: straight through") << "0" << QStringList{"show Form1", "show Browser", "show Splash"}
                                                  << QStringList{};
    QTest::newRow("switch on: the reminder waits") << "1" << QStringList{"show Form2"} << chain;
    QTest::newRow("no file: the reminder waits") << "" << QStringList{"show Form2"} << chain;
}

void TestStartup::startUpOrder()
{
    QFETCH(QString, alert);
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, afterUnderstood);
    // An empty alert column means no settings file, which is passed as nullptr.
    Chain c(alert.isEmpty() ? nullptr : alert.toUtf8().constData());
    WindowLog log;
    c.start();
    QCOMPARE(log.entries, atStart);
    if (!afterUnderstood.isEmpty()) {
        // The browser is not made until the reminder's Command1 is clicked.
        QVERIFY(!c.chain.browser());
        log.entries.clear();
        QTest::mouseClick(childOf<QPushButton>(c.chain.reminder(), "Command1"), Qt::LeftButton);
        QCOMPARE(log.entries, afterUnderstood);
    }
    QVERIFY(c.chain.browser()->isVisible());
    QVERIFY(c.chain.browser()->windowState() & Qt::WindowMaximized);
    QVERIFY(c.chain.browser()->panel()->isVisible());
    QVERIFY(c.chain.splash()->isVisible());
    // With its switch off the reminder's window is never made.
    QCOMPARE(c.chain.reminder() != nullptr, !afterUnderstood.isEmpty());
    QVERIFY(!c.chain.reminder() || !c.chain.reminder()->isVisible());
    // However the chain ran, exactly one web view was asked of the fakes, and nothing ended the
    // program.
    QCOMPARE(c.fakes.webViews.size(), 1);
    QCOMPARE(c.ended, 0);
}

void TestStartup::reminderCloseBoxEndsTheProgramOnlyBeforeHandOver()
{
    Chain c;
    c.start();
    // Closing the reminder before the hand-over ends the program once, and the browser is never
    // made.
    c.chain.reminder()->close();
    QCOMPARE(c.ended, 1);
    QVERIFY(!c.chain.browser());

    Chain handedOver;
    handedOver.start();
    // After Command1 hands over, the reminder goes away without counting as an end.
    QTest::mouseClick(childOf<QPushButton>(handedOver.chain.reminder(), "Command1"), Qt::LeftButton);
    QCOMPARE(handedOver.ended, 0);
}

// The date being typed is not lost: the program ends when the date entry window closes.
void TestStartup::reminderClosedWhileADateIsTyped_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("then OK") << true;
    QTest::newRow("then cancel") << false;
}

void TestStartup::reminderClosedWhileADateIsTyped()
{
    QFETCH(bool, accept);
    Chain c;
    c.start();
    QTest::mouseClick(childOf<QPushButton>(c.chain.reminder(), "Command2"), Qt::LeftButton);
    // QPointer is used so the checks do not touch a date entry window that has already been
    // deleted.
    QPointer<DateEntryWindow> form3 = c.chain.dateEntry();
    QVERIFY(form3 && form3->isVisible());
    // While a date entry window is open, closing the reminder defers the end. The window stays up,
    // and the program ends only once it closes.
    c.chain.reminder()->close();
    QCOMPARE(c.ended, 0);
    QVERIFY(form3->isVisible());
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

    childOf<QLineEdit>(form3, "Text1")->insert(QStringLiteral("2003-05-01"));
    QTest::mouseClick(childOf<QPushButton>(form3, accept ? "Command1" : "Command2"), Qt::LeftButton);
    // OK starts exactly one process and cancel starts none. Either way the program ends once and
    // no browser is made.
    QCOMPARE(c.fakes.processes.started.size(), accept ? 1 : 0);
    QCOMPARE(c.ended, 1);
    QVERIFY(!c.chain.browser());
}

void TestStartup::checkBoxWritesTheSwitch()
{
    Chain c;
    c.start();
    // Both spellings are checked, because the program's message names the file UserSettings.DAT.
    QVERIFY(!QFile::exists(c.dir.file(QStringLiteral("UserSettings.dat")))
            && !QFile::exists(c.dir.file(QStringLiteral("UserSettings.DAT"))));
    auto *check = childOf<QCheckBox>(c.chain.reminder(), "Check1");
    // The first click checks the box and stores "0", which turns the reminder off. The second
    // click unchecks it and stores "1".
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(c.storedSwitch(), QStringLiteral("0"));
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(c.storedSwitch(), QStringLiteral("1"));
    QVERIFY(c.fakes.dialogs.messages.isEmpty());
    QVERIFY(c.chain.reminder()->isVisible()); // the write hands nothing over
}

void TestStartup::failedSwitchWriteIsReported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a directory in the file's place") << "directory" << QStringLiteral("文件无法写入");
    QTest::newRow("a full disk") << "full" << QStringLiteral("磁盘已满");
}

void TestStartup::failedSwitchWriteIsReported()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // For "full", a file with ALERT=1 already exists, so its bytes can be compared afterwards. For
    // "directory", a directory takes the file's place before the chain starts.
    Chain c(fault == u"full" ? "1" : nullptr);
    const QByteArray before = c.dir.readBytes(QStringLiteral("UserSettings.dat"));
    if (fault == u"directory") // nothing can be written there
        QVERIFY(QDir(c.dir.path()).mkdir(QStringLiteral("UserSettings.DAT")));
    c.start();
    auto *check = childOf<QCheckBox>(c.chain.reminder(), "Check1");
    {
        // The limit object exists only for the scope of the click, so only the switch write
        // happens under it.
        std::optional<FileSizeLimit> full;
        if (fault == u"full")
            full.emplace(0);
        QTest::mouseClick(check, Qt::LeftButton);
    }
    QCOMPARE(c.fakes.dialogs.messages.size(), 1);
    const QString text = c.fakes.dialogs.messages.first().text;
    // The message must start with the fixed prefix naming the file and contain the reason. Exactly
    // one "\r" means it has two lines.
    QVERIFY2(text.startsWith(QStringLiteral("设置未能保存到 UserSettings.DAT：")) && text.contains(reason)
                 && text.count(u'\r') == 1,
             qPrintable(text));
    QCOMPARE(c.fakes.dialogs.messages.first().icon, MessageIcon::Exclamation);
    QVERIFY(!check->isChecked()); // the box shows what the file still says
    QCOMPARE(c.dir.readBytes(QStringLiteral("UserSettings.dat")), before);
}

void TestStartup::panelClosingEndsEverything()
{
    Chain c("0");
    c.start();
    BrowserWindow *browser = c.chain.browser();
    // "adjtime" opens the date entry window from the browser.
    browser->runCommand(QStringLiteral("adjtime"));
    QPointer<DateEntryWindow> dateEntry = c.chain.dateEntry();
    QVERIFY(dateEntry && dateEntry->isVisible());
    QPointer<SplashWindow> splash = c.chain.splash();

    // Closing the panel hides the browser, the splash and the date entry window together.
    browser->panel()->close();
    QVERIFY(!browser->isVisible());
    QVERIFY(!splash || !splash->isVisible());
    QVERIFY(!dateEntry || !dateEntry->isVisible());
    QCOMPARE(c.ended, 0); // an ordinary end: the last window has closed
}

void TestStartup::exitCommandEndsTheProgram()
{
    Chain c("0");
    c.start();
    // The action is found by its object name "退出". Triggering it ends the program once and leaves
    // "Quit" as the browser's quit mark, without minimising the browser.
    c.chain.browser()->findChild<QAction *>(QStringLiteral("退出"))->trigger();
    QCOMPARE(c.ended, 1);
    QCOMPARE(c.chain.browser()->quitMark(), QStringLiteral("Quit"));
    QVERIFY(!c.chain.browser()->isMinimized());
}

void TestStartup::closeBoxNeverEndsTheProgram()
{
    Chain c("0");
    c.start();
    // The close box is refused every time, checked twice here. The browser is minimised instead,
    // and the splash stays up.
    QVERIFY(!c.chain.browser()->close());
    QVERIFY(!c.chain.browser()->close());
    QVERIFY(c.chain.browser()->isMinimized());
    QVERIFY(c.chain.splash()->isVisible());
    QCOMPARE(c.ended, 0);
}

void TestStartup::dateText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the example") << "2003-05-01" << true;
    // A date is accepted when it is exactly ten characters long with hyphens at the fifth and
    // eighth places, whatever the other characters are. "200-305-01" fails because its hyphens are
    // each one place off.
    QTest::newRow("anything around the hyphens") << "abcd-ef-gh" << true;
    QTest::newRow("starts like an option") << "-H..-..-.." << true;
    QTest::newRow("eight characters") << "2003-5-1" << false;
    QTest::newRow("slashes") << "2003/05/01" << false;
    QTest::newRow("full-width hyphens") << "2003－05－01" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("hyphens one place off") << "200-305-01" << false;
}

void TestStartup::dateText()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Chain c("0");
    c.start();
    c.chain.browser()->runCommand(QStringLiteral("adjtime"));
    DateEntryWindow *form3 = c.chain.dateEntry();
    QPointer<DateEntryWindow> alive(form3);
    auto *text = childOf<QLineEdit>(form3, "Text1");
    text->insert(typed); // as typed; key clicks only know ASCII
    // The fake calls this when it shows a message. It moves the focus to the browser's Text2 the
    // way a real box would, so the test can see the focus return to Text1.
    c.fakes.dialogs.onMessage = [&] {
        c.chain.browser()->activateWindow();
        childOf<QLineEdit>(c.chain.browser(), "Text2")->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(c.chain.browser()));
    };
    QTest::mouseClick(childOf<QPushButton>(form3, "Command1"), Qt::LeftButton);

    if (accepted) {
        using Start = std::pair<QString, QStringList>;
        // The typed text is one argument, unchanged; "--" ends the options before it.
        const QList<Start> expected{{"timedatectl", {"set-time", "--", typed + QStringLiteral(" 15:04:05")}}};
        QCOMPARE(c.fakes.processes.started, expected);
        QVERIFY(c.fakes.dialogs.messages.isEmpty());
        QVERIFY(!alive || !alive->isVisible());
    } else {
        QVERIFY(c.fakes.processes.started.isEmpty());
        QCOMPARE(c.fakes.dialogs.messages.size(), 1);
        const FakeDialogs::Message m = c.fakes.dialogs.messages.first();
        // The text's two parts are separated by "\r", as in the other messages.
        QCOMPARE(m.text, QStringLiteral("请检查输入的数据无误，必须是半角。\r用“ - ”个分隔。"));
        QCOMPARE(m.icon, MessageIcon::Question);
        // The title is given but left empty, not omitted.
        QCOMPARE(m.title, std::optional<QString>(QString()));
        QVERIFY(form3->isVisible());
        QCOMPARE(text->text(), typed);
        // The rejected text stays in the box and is fully selected, so the next typing replaces
        // it.
        QCOMPARE(text->selectedText(), typed);
        // The message box had moved the focus to the browser's address box.
        QTRY_COMPARE(QApplication::focusWidget(), text);
        QCOMPARE(text->selectedText(), typed);
    }
}

void TestStartup::dateEntryTakesTenCharactersAtMost()
{
    Chain c;
    c.start();
    QTest::mouseClick(childOf<QPushButton>(c.chain.reminder(), "Command2"), Qt::LeftButton);
    DateEntryWindow *form3 = c.chain.dateEntry();
    QVERIFY(form3 && form3->isVisible());
    // Opened from the reminder, the date entry window's parent is the reminder.
    // oneDateEntryWindowAtATime checks that it is the browser when opened from there.
    QCOMPARE(form3->parentWidget(), c.chain.reminder());
    QCOMPARE(form3->windowTitle(), QStringLiteral("请输入正确的日期："));
    QVERIFY(form3->windowType() == Qt::Tool);
    QVERIFY(!(form3->windowFlags() & Qt::WindowCloseButtonHint));
    auto *text = childOf<QLineEdit>(form3, "Text1");
    // Eleven characters are typed, and only the first ten are kept.
    QTest::keyClicks(text, QStringLiteral("2003-05-011"));
    QCOMPARE(text->text(), QStringLiteral("2003-05-01"));
    QVERIFY(c.chain.reminder()->isVisible()); // the reminder stays behind it
}

void TestStartup::dateEntryCancel()
{
    Chain c("0");
    c.start();
    c.chain.browser()->runCommand(QStringLiteral("adjtime"));
    QPointer<DateEntryWindow> form3 = c.chain.dateEntry();
    QTest::keyClicks(childOf<QLineEdit>(form3, "Text1"), QStringLiteral("2003-05-01"));
    // Cancel hides the window without starting a process or showing a message.
    QTest::mouseClick(childOf<QPushButton>(form3, "Command2"), Qt::LeftButton);
    QVERIFY(!form3 || !form3->isVisible());
    QVERIFY(c.fakes.processes.started.isEmpty());
    QVERIFY(c.fakes.dialogs.messages.isEmpty());
}

void TestStartup::oneDateEntryWindowAtATime()
{
    Chain c("0");
    c.start();
    BrowserWindow *browser = c.chain.browser();
    browser->runCommand(QStringLiteral("adjtime"));
    DateEntryWindow *first = c.chain.dateEntry();
    QCOMPARE(first->parentWidget(), browser);
    // A second "adjtime" brings back the same window instead of making another one.
    browser->runCommand(QStringLiteral("adjtime"));
    QCOMPARE(c.chain.dateEntry(), first);
    QCOMPARE(browser->findChildren<DateEntryWindow *>().size(), 1);
    QVERIFY(first->isVisible());
}

// Qt's own texts come from Qt's Chinese catalogues, whatever the machine's locale.
void TestStartup::qtDialogsSpeakChinese()
{
    // The call must report 2. Afterwards the standard OK and Cancel buttons, the print dialog and
    // the file dialog show the Chinese texts.
    QCOMPARE(installQtChineseTranslations(*qApp), 2);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    // Every QTranslator found among qApp's children is removed and deleted, so the translations
    // installed here do not carry into any later test.
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
