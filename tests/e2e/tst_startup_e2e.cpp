#include "profile/ProfileFile.h"
#include "support/ProgramSession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace windows;

// The built program in a program directory of the test's own, under the test's X display.
class TestStartupEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchOffOpensPanelBrowserAndSplash();
    void reminderShowsAndItsCheckBoxWritesTheSwitch();

private:
    QList<Window> windows() const { return m_program.shown(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    ProgramSession m_program;
};

void TestStartupEndToEnd::init()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
    m_program.setProgramDir(m_dir->path());
}

void TestStartupEndToEnd::cleanup()
{
    m_program.kill();
    m_dir.reset();
}

void TestStartupEndToEnd::switchOffOpensPanelBrowserAndSplash()
{
    QFile settings(m_dir->filePath(QStringLiteral("UserSettings.dat")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[DISPALERT]\r\nALERT=0\r\n");
    settings.close();
    QVERIFY(m_program.start());

    // The browser shows the welcome page, its title in the caption.
    const auto browser = m_program.waitForWindow([](const Window &w) { return w.name == BrowserPrefix + WelcomeTitle; }, 60000);
    QVERIFY2(browser, "the browser window with the welcome page did not appear");
    QList<Window> shown = windows();
    QVERIFY(xdesktop::find(shown, isPanel));
    QVERIFY(!xdesktop::find(shown, isReminder));
    const auto splash = xdesktop::find(shown, isSplash);
    QVERIFY2(splash, "the splash is not up with the browser");

    // The splash goes by itself after six ticks; the rest stays.
    QVERIFY2(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), isSplash); }, 30000),
             "the splash did not close");
    shown = windows();
    QVERIFY(xdesktop::find(shown, isBrowser));
    QVERIFY(xdesktop::find(shown, isPanel));

    // 网页 > 退出 (the last item): the program ends at once and cleanly.
    QVERIFY(m_program.exitThroughMenu());
}

void TestStartupEndToEnd::reminderShowsAndItsCheckBoxWritesTheSwitch()
{
    QVERIFY(m_program.start());
    const auto reminder = m_program.waitForWindow(isReminder, 30000);
    QVERIFY2(reminder, "the reminder did not appear");
    QCOMPARE(reminder->geometry.size(), twips::size(4680, 1875));
    QVERIFY(!xdesktop::find(windows(), isBrowser));

    // The check box "以后不再提示。" at 120, 1560: the first click creates the settings file.
    xdesktop::click(*reminder, twips::point(120, 1560) + QPoint(8, 8));
    const ProfileFile settings(m_dir->path(), QStringLiteral("\\UserSettings.dat"));
    QVERIFY2(xdesktop::waitUntil([&] {
                 return settings.ReadValue(QStringLiteral("DISPALERT"), QStringLiteral("ALERT"), QString()) == u"0";
             }, 10000),
             "the check box did not write ALERT=0");

    // "知道了。" hands over: the browser comes up and the reminder goes.
    xdesktop::click(*reminder, twips::point(3120 + 1335 / 2, 1440 + 375 / 2));
    QVERIFY2(m_program.waitForWindow(isBrowser, 60000), "the browser did not appear after the hand-over");
    QVERIFY(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), isReminder); }, 10000));
}

QTEST_GUILESS_MAIN(TestStartupEndToEnd)
#include "tst_startup_e2e.moc"
