#include "platform/Twips.h"
#include "support/TempProgramDir.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using xdesktop::Window;

namespace {
const QString BrowserPrefix = QStringLiteral("Browser - ");
const QString ReminderTitle = QStringLiteral("Orvinta提醒您，注意：");
const QString DateEntryTitle = QStringLiteral("请输入正确的日期：");
const QSize SplashSize = twips::size(4680, 3090);
constexpr int PanelWidth = 216; // 3240 twips

bool isBrowser(const Window &w) { return w.name.startsWith(BrowserPrefix); }
bool isSplash(const Window &w) { return w.geometry.size() == SplashSize; }
bool isPanel(const Window &w) { return w.geometry.width() == PanelWidth && !isBrowser(w); }
bool isReminder(const Window &w) { return w.name == ReminderTitle; }
bool isDateEntry(const Window &w) { return w.name == DateEntryTitle; }

QPoint twipsCentre(int left, int top, int width, int height)
{
    return twips::point(left + width / 2, top + height / 2);
}
} // namespace

// The built program on a desktop with a window manager (openbox in the test run's own X
// display), used as a person uses it: the pointer moves between presses, and the test waits for
// what a person would see.
class TestDesktopEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panelStaysInFrontOfItsBrowser();
    void pressRightAfterAMenuClosesOpensItAgain();
    void reminderClosedWhileADateIsTyped();

private:
    void startProgram(bool reminder);
    void startWithPanel();
    void startDoubleClickSettings(int intervalMs);
    QList<Window> windows() const { return xdesktop::visibleWindows(m_program.processId()); }
    std::optional<Window> waitForWindow(const std::function<bool(const Window &)> &match, int timeoutMs = 10000);
    std::optional<Window> waitForNewWindow(const QList<Window> &before);
    bool waitUntilGone(const QString &id);
    bool panelInFront();

    std::unique_ptr<TempProgramDir> m_dir;
    QProcess m_program;
    QProcess m_settings;
    std::optional<Window> m_browser, m_panel;
};

void TestDesktopEndToEnd::initTestCase()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    if (!xdesktop::windowManagerRuns())
        QSKIP("needs a window manager in the display (scripts/run-tests.sh starts openbox)");
}

void TestDesktopEndToEnd::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
}

void TestDesktopEndToEnd::cleanup()
{
    for (QProcess *p : {&m_program, &m_settings}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
    m_browser.reset();
    m_panel.reset();
    m_dir.reset();
}

void TestDesktopEndToEnd::startProgram(bool reminder)
{
    m_dir->writeBytes(QStringLiteral("UserSettings.dat"), reminder ? "[DISPALERT]\r\nALERT=1\r\n"
                                                                   : "[DISPALERT]\r\nALERT=0\r\n");
    m_program.setProgram(m_dir->file(QStringLiteral("orvinta")));
    m_program.setWorkingDirectory(QDir::tempPath());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start();
    QVERIFY(m_program.waitForStarted(10000));
}

// Starts with the reminder off; waits for the browser and the panel, and for the splash to go.
void TestDesktopEndToEnd::startWithPanel()
{
    startProgram(false);
    QVERIFY(!QTest::currentTestFailed());
    m_browser = waitForWindow(isBrowser, 60000);
    QVERIFY2(m_browser, "the browser window did not appear");
    QVERIFY2(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), isSplash); }, 30000),
             "the splash did not close");
    m_panel = xdesktop::find(windows(), isPanel);
    QVERIFY2(m_panel, "the panel is not shown");
}

// A desktop's own double-click interval, made long so that a second press lands inside it
// however slow the machine is.
void TestDesktopEndToEnd::startDoubleClickSettings(int intervalMs)
{
    const QString xsettingsd = QStandardPaths::findExecutable(QStringLiteral("xsettingsd"));
    QVERIFY2(!xsettingsd.isEmpty(), "xsettingsd is missing (scripts/install-deps.sh installs it)");
    m_dir->writeBytes(QStringLiteral("xsettings.conf"), "Net/DoubleClickTime " + QByteArray::number(intervalMs) + '\n');
    m_settings.setProcessChannelMode(QProcess::MergedChannels);
    m_settings.start(xsettingsd, {QStringLiteral("-c"), m_dir->file(QStringLiteral("xsettings.conf"))});
    QVERIFY(m_settings.waitForStarted(10000));
    QByteArray said;
    QVERIFY2(xdesktop::waitUntil([&] {
                 m_settings.waitForReadyRead(50);
                 said += m_settings.readAll();
                 return said.contains("Took ownership");
             }, 10000),
             said.constData());
}

std::optional<Window> TestDesktopEndToEnd::waitForWindow(const std::function<bool(const Window &)> &match, int timeoutMs)
{
    std::optional<Window> found;
    xdesktop::waitUntil([&] { return bool(found = xdesktop::find(windows(), match)); }, timeoutMs);
    return found;
}

std::optional<Window> TestDesktopEndToEnd::waitForNewWindow(const QList<Window> &before)
{
    return waitForWindow([&](const Window &w) {
        return !xdesktop::find(before, [&](const Window &b) { return b.id == w.id; });
    });
}

bool TestDesktopEndToEnd::waitUntilGone(const QString &id)
{
    return xdesktop::waitUntil([&] { return !xdesktop::find(windows(), [&](const Window &w) { return w.id == id; }); },
                               10000);
}

bool TestDesktopEndToEnd::panelInFront()
{
    return xdesktop::waitUntil([&] { return xdesktop::stackedAbove(m_panel->id, m_browser->id); }, 5000);
}

void TestDesktopEndToEnd::panelStaysInFrontOfItsBrowser()
{
    startWithPanel();
    if (QTest::currentTestFailed())
        return;

    // The browser maximised; the panel owned by it, with a taskbar entry of its own.
    QVERIFY(xdesktop::windowProperty(m_browser->id, "_NET_WM_STATE").contains(u"_NET_WM_STATE_MAXIMIZED_HORZ"));
    QCOMPARE(xdesktop::windowOf(m_panel->id, "WM_TRANSIENT_FOR"), m_browser->id);
    QVERIFY(xdesktop::rootWindowList("_NET_CLIENT_LIST").contains(m_panel->id));
    QVERIFY(!xdesktop::windowProperty(m_panel->id, "_NET_WM_STATE").contains(u"SKIP_TASKBAR"));
    QVERIFY2(panelInFront(), "the panel is not in front of the browser at start");

    // A click into the page makes the browser the active window; the panel stays in front.
    xdesktop::click(*m_browser, QPoint(m_browser->geometry.width() / 3, m_browser->geometry.height() / 2));
    QVERIFY2(xdesktop::waitUntil([&] { return xdesktop::rootWindowList("_NET_ACTIVE_WINDOW").contains(m_browser->id); },
                                 5000),
             "the click into the page did not activate the browser");
    QVERIFY2(panelInFront(), "a click into the page put the browser in front of the panel");

    // So does a browser menu, while it is open and after it has closed.
    const QList<Window> before = windows();
    xdesktop::click(*m_browser, QPoint(18, 10));
    const auto menu = waitForNewWindow(before);
    QVERIFY2(menu, "the browser's menu did not open");
    QVERIFY2(panelInFront(), "the browser's menu put the browser in front of the panel");
    xdesktop::keys({QStringLiteral("Escape")});
    QVERIFY(waitUntilGone(menu->id));
    QVERIFY2(panelInFront(), "the panel fell behind after the browser's menu");

    // 最小化 minimises the panel alone; the taskbar brings it back, owned and in front again.
    xdesktop::click(*m_panel, twipsCentre(2085, 0, 735, 255) + QPoint(0, 2));
    QVERIFY2(waitUntilGone(m_panel->id), "the panel did not minimise");
    QVERIFY(xdesktop::find(windows(), isBrowser));
    QVERIFY(!xdesktop::windowProperty(m_browser->id, "_NET_WM_STATE").contains(u"HIDDEN"));
    xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), m_panel->id});
    QVERIFY2(waitForWindow([&](const Window &w) { return w.id == m_panel->id; }), "the panel did not come back");
    QVERIFY(xdesktop::waitUntil([&] { return xdesktop::windowOf(m_panel->id, "WM_TRANSIENT_FOR") == m_browser->id; },
                                5000));
    xdesktop::click(*m_browser, QPoint(m_browser->geometry.width() / 3, m_browser->geometry.height() / 2));
    QVERIFY2(panelInFront(), "the panel fell behind after it came back");
}

// A press that follows the press which opened a menu within the double-click interval (after a
// choice with the keyboard, or Escape) opens the menu again, on a caption label as on a button.
void TestDesktopEndToEnd::pressRightAfterAMenuClosesOpensItAgain()
{
    startDoubleClickSettings(10000);
    if (QTest::currentTestFailed())
        return;
    startWithPanel();
    if (QTest::currentTestFailed())
        return;

    // The entries chosen open a page of the test's own address, where nothing answers.
    m_dir->writeBytes(QStringLiteral("tv.dat"), "[CCTV]\r\nCCTVMAIN=http://127.0.0.1:9/main\r\n"
                                                "CCTVDOWNLOAD=http://127.0.0.1:9/download\r\n");
    struct Control
    {
        const char *name;
        QPoint at;          // pixels in the panel
        QStringList choice; // keys that choose an entry, or none
    };
    const Control controls[] = {
        {"Label1", twipsCentre(1080, 480, 1575, 255), {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Return")}},
        {"Command2 (its left end)", twips::point(840 + 120, 960 + 247), {QStringLiteral("Down"), QStringLiteral("Return")}},
        {"PopInfo (its left end)", twips::point(840 + 120, 3000 + 247), {}},
    };
    for (const Control &control : controls) {
        QList<Window> before = windows();
        xdesktop::click(*m_panel, control.at);
        auto menu = waitForNewWindow(before);
        QVERIFY2(menu, control.name);
        xdesktop::keys({QStringLiteral("Escape")});
        QVERIFY(waitUntilGone(menu->id));

        // Again at once, where the pointer already is.
        before = windows();
        xdesktop::clickAgainWithoutMoving();
        menu = waitForNewWindow(before);
        QVERIFY2(menu, qPrintable(QStringLiteral("%1: the press after Escape opened no menu").arg(QLatin1String(control.name))));

        // A choice with the keyboard, then a press again at once.
        xdesktop::keys(control.choice.isEmpty() ? QStringList{QStringLiteral("Escape")} : control.choice);
        QVERIFY(waitUntilGone(menu->id));
        before = windows();
        xdesktop::clickAgainWithoutMoving();
        menu = waitForNewWindow(before);
        QVERIFY2(menu, qPrintable(QStringLiteral("%1: the press after a choice opened no menu").arg(QLatin1String(control.name))));
        xdesktop::keys({QStringLiteral("Escape")});
        QVERIFY(waitUntilGone(menu->id));
    }
}

// The reminder closed through its close box while the date entry window is open: the date being
// typed is not lost; the program ends when the date entry window closes.
void TestDesktopEndToEnd::reminderClosedWhileADateIsTyped()
{
    startProgram(true);
    const auto reminder = waitForWindow(isReminder, 30000);
    QVERIFY2(reminder, "the reminder did not appear");
    xdesktop::click(*reminder, twipsCentre(1800, 1440, 1215, 375)); // 我要更改!
    const auto dateEntry = waitForWindow(isDateEntry);
    QVERIFY2(dateEntry, "the date entry window did not appear");

    // A wrong date: after the message the keys go to the date text again, which stays selected.
    xdesktop::focus(*dateEntry);
    xdesktop::type(QStringLiteral("2003"));
    QList<Window> before = windows();
    xdesktop::click(*dateEntry, twipsCentre(2760, 1080, 855, 735)); // OK
    const auto message = waitForNewWindow(before);
    QVERIFY2(message, "the rejection message did not appear");
    xdesktop::keys({QStringLiteral("Return")});
    QVERIFY(waitUntilGone(message->id));
    QVERIFY2(xdesktop::waitUntil([&] { return xdesktop::focusedWindow() == dateEntry->id; }, 5000),
             "the keyboard focus did not come back to the date entry window");

    // The date entry window covers the reminder: moved aside, the reminder is closed through the
    // window manager (Alt+F4, as its close box does).
    xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), dateEntry->id,
                                              QStringLiteral("40"), QStringLiteral("60")});
    QVERIFY(waitForWindow([&](const Window &w) { return isDateEntry(w) && !w.geometry.intersects(reminder->geometry); }));
    xdesktop::click(*reminder, twips::point(600, 1200));
    QVERIFY2(xdesktop::waitUntil([&] { return xdesktop::rootWindowList("_NET_ACTIVE_WINDOW").contains(reminder->id); },
                                 5000),
             "a click on the reminder did not make it the active window");
    xdesktop::keys({QStringLiteral("alt+F4")});
    QVERIFY2(waitUntilGone(reminder->id), "the reminder did not close");
    QVERIFY2(!m_program.waitForFinished(1000), "closing the reminder ended the program while a date was typed");
    QVERIFY(xdesktop::find(windows(), isDateEntry));
    QVERIFY(!xdesktop::find(windows(), isBrowser));

    // Cancel: the last window closes and the program ends.
    xdesktop::click(*dateEntry, twipsCentre(3720, 1080, 855, 735));
    QVERIFY2(m_program.waitForFinished(20000), "the program did not end with the date entry window");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestDesktopEndToEnd)
#include "tst_desktop_e2e.moc"
