#include "platform/Twips.h"
#include "profile/ProfileFile.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using xdesktop::Window;

namespace {
const QString BrowserPrefix = QStringLiteral("Browser - ");
const QString ReminderTitle = QStringLiteral("Orvinta提醒您，注意：");
const QString WelcomeTitle = QStringLiteral("欢迎使用 Orvinta");
const QSize SplashSize = twips::size(4680, 3090);
constexpr int PanelWidth = 216; // 3240 twips

bool isBrowser(const Window &w) { return w.name.startsWith(BrowserPrefix); }
bool isSplash(const Window &w) { return w.geometry.size() == SplashSize; }
bool isPanel(const Window &w) { return w.geometry.width() == PanelWidth && !isBrowser(w); }
bool isReminder(const Window &w) { return w.name == ReminderTitle; }
} // namespace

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
    void startProgram();
    QList<Window> windows() const { return xdesktop::visibleWindows(m_program.processId()); }
    std::optional<Window> waitForWindow(const std::function<bool(const Window &)> &match, int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_program;
};

void TestStartupEndToEnd::init()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
}

void TestStartupEndToEnd::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    m_dir.reset();
}

void TestStartupEndToEnd::startProgram()
{
    m_program.setProgram(m_dir->filePath(QStringLiteral("orvinta")));
    m_program.setWorkingDirectory(QDir::tempPath()); // the program must find its files by itself
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start();
    QVERIFY(m_program.waitForStarted(10000));
}

std::optional<Window> TestStartupEndToEnd::waitForWindow(const std::function<bool(const Window &)> &match,
                                                         int timeoutMs)
{
    std::optional<Window> found;
    xdesktop::waitUntil([&] { return bool(found = xdesktop::find(windows(), match)); }, timeoutMs);
    return found;
}

void TestStartupEndToEnd::switchOffOpensPanelBrowserAndSplash()
{
    QFile settings(m_dir->filePath(QStringLiteral("UserSettings.dat")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[DISPALERT]\r\nALERT=0\r\n");
    settings.close();
    startProgram();

    // The browser shows the welcome page, its title in the caption.
    const auto browser = waitForWindow([](const Window &w) { return w.name == BrowserPrefix + WelcomeTitle; }, 60000);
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
    const QList<Window> before = windows();
    xdesktop::click(*browser, QPoint(18, 10));
    QVERIFY2(waitForWindow([&](const Window &w) {
                 return !xdesktop::find(before, [&](const Window &b) { return b.id == w.id; });
             }, 10000),
             "the browser's menu did not open");
    xdesktop::keys({QStringLiteral("Up"), QStringLiteral("Return")});
    QVERIFY2(m_program.waitForFinished(30000), "the exit command did not end the program");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

void TestStartupEndToEnd::reminderShowsAndItsCheckBoxWritesTheSwitch()
{
    startProgram();
    const auto reminder = waitForWindow(isReminder, 30000);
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
    QVERIFY2(waitForWindow(isBrowser, 60000), "the browser did not appear after the hand-over");
    QVERIFY(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), isReminder); }, 10000));
}

QTEST_GUILESS_MAIN(TestStartupEndToEnd)
#include "tst_startup_e2e.moc"
