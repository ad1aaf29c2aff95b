#pragma once
#include "platform/Twips.h"
#include "support/XDesktop.h"

#include <QProcess>
#include <QtTest>

// What the end-to-end tests know of the program's windows: how a person tells them apart.
namespace windows {
using xdesktop::Window;

inline const QString BrowserPrefix = QStringLiteral("Browser - ");
inline const QString ReminderTitle = QStringLiteral("Orvinta提醒您，注意：");
inline const QString CustomTitle = QStringLiteral("Custom...");
inline const QString WelcomeTitle = QStringLiteral("欢迎使用 Orvinta");
inline const QSize SplashSize = twips::size(4680, 3090);
constexpr int PanelWidth = 216; // 3240 twips

// While a page without a title loads, the caption is "Browser - " alone, which the window list
// gives without its trailing space.
inline bool isBrowser(const Window &w) { return w.name.startsWith(BrowserPrefix) || w.name == BrowserPrefix.trimmed(); }
inline bool isSplash(const Window &w) { return w.geometry.size() == SplashSize; }
inline bool isPanel(const Window &w) { return w.geometry.width() == PanelWidth && !isBrowser(w); }
inline bool isReminder(const Window &w) { return w.name == ReminderTitle; }
inline bool isInputBox(const Window &w) { return w.name == CustomTitle; }

// A caption label of the panel: where to press it and where its button's bottom-left corner is.
struct MenuLabel
{
    const char *name;
    QPoint centre;    // twips, in the panel
    QPoint dropPoint; // twips, in the panel: the button's left edge and bottom
};
inline const MenuLabel Label1 = {"Label1", {1080 + 1575 / 2, 480 + 255 / 2}, {840, 360 + 495}};
inline const MenuLabel Label2 = {"Label2", {1080 + 1575 / 2, 1080 + 255 / 2}, {840, 960 + 495}};
inline const MenuLabel Label3 = {"Label3", {1080 + 1575 / 2, 1800 + 255 / 2}, {840, 1680 + 495}};
} // namespace windows

namespace keys {
inline const QString Up = QStringLiteral("Up");
inline const QString Down = QStringLiteral("Down");
inline const QString Right = QStringLiteral("Right");
inline const QString Return = QStringLiteral("Return");

inline QStringList repeat(const QString &key, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list << key;
    return list;
}
} // namespace keys

// The built program run from a program directory of a test's own under the test's X display,
// used as a person uses it: through its windows, the pointer and the keyboard.
class ProgramSession
{
public:
    using Window = xdesktop::Window;
    using Match = std::function<bool(const Window &)>;

    // The executable to start; a wrapper (to run it as another user) may stand before it.
    void setCommand(const QString &program, const QStringList &arguments = {})
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
    }
    void setProgramDir(const QString &dir) { setCommand(QDir(dir).filePath(QStringLiteral("orvinta"))); }

    bool start()
    {
        m_panel.reset();
        m_process.setWorkingDirectory(QDir::tempPath()); // the program must find its files by itself
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(10000);
    }

    // Starts the program and waits until the browser is up, the splash has gone and the panel shows.
    bool startAndWaitUntilReady()
    {
        if (!start())
            return fail("the program did not start");
        return waitUntilReady();
    }

    bool waitUntilReady()
    {
        if (!waitForWindow(windows::isBrowser, 60000))
            return fail("the browser window did not appear");
        // The splash stands in front of everything for six seconds; menus are used after it.
        if (!xdesktop::waitUntil([&] { return !xdesktop::find(shown(), windows::isSplash); }, 30000))
            return fail("the splash did not close");
        m_panel = xdesktop::find(shown(), windows::isPanel);
        return m_panel ? true : fail("the panel is not shown");
    }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QProcess &process() { return m_process; }
    const std::optional<Window> &panel() const { return m_panel; }
    QList<Window> shown() const { return xdesktop::visibleWindows(m_process.processId()); }

    std::optional<Window> waitForWindow(const Match &match, int timeoutMs = 10000) const
    {
        std::optional<Window> found;
        xdesktop::waitUntil([&] { return bool(found = xdesktop::find(shown(), match)); }, timeoutMs);
        return found;
    }

    std::optional<Window> waitForNewWindow(const QList<Window> &before, int timeoutMs = 10000) const
    {
        return waitForWindow([&](const Window &w) { return !contains(before, w); }, timeoutMs);
    }

    bool waitUntilGone(const Window &window, int timeoutMs = 10000) const
    {
        return xdesktop::waitUntil([&] { return !contains(shown(), window); }, timeoutMs);
    }

    // Presses a caption label of the panel; gives the menu window that dropped down.
    std::optional<Window> pressLabel(const windows::MenuLabel &label) const
    {
        const QList<Window> before = shown();
        xdesktop::click(*m_panel, twips::point(label.centre.x(), label.centre.y()));
        return waitForNewWindow(before);
    }

    // Opens the label's menu, checks it dropped from its button, and walks it with the keys;
    // true when the menus have closed again.
    bool choose(const windows::MenuLabel &label, const QStringList &keys) const
    {
        const auto menu = pressLabel(label);
        if (!menu)
            return fail(QStringLiteral("the menu of %1 did not open").arg(QLatin1String(label.name)));
        // The menu drops from the bottom-left corner of the label's button (the panel leaves it room).
        const QPoint expected = m_panel->geometry.topLeft() + twips::point(label.dropPoint.x(), label.dropPoint.y());
        if (menu->geometry.topLeft() != expected) {
            qWarning() << "the menu of" << label.name << "stands at" << menu->geometry.topLeft() << "not at" << expected;
            return false;
        }
        xdesktop::keys(keys);
        return waitUntilGone(*menu);
    }

    // Right-clicks the browser's status bar and walks its menu (今天的节目, 明天的节目,
    // 后天的节目, 其他日期…, separator, 输入网址…); true when the menu has closed again.
    bool chooseFromStatusBar(const QStringList &walk) const
    {
        const auto browser = xdesktop::find(shown(), windows::isBrowser);
        if (!browser)
            return fail("no browser window");
        const QList<Window> before = shown();
        const QPoint at(browser->geometry.width() / 3, browser->geometry.height() - twips::toPx(255) / 2);
        xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), browser->id,
                                                  QString::number(at.x() - 20), QString::number(at.y() - 20)});
        xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), browser->id,
                                                  QString::number(at.x()), QString::number(at.y())});
        xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
        const auto menu = waitForNewWindow(before);
        if (!menu)
            return fail("the status bar's menu did not open");
        xdesktop::keys(walk);
        return waitUntilGone(*menu);
    }

    // 输入网址… of the status bar's menu, answered with the address.
    bool openAddress(const QString &address) const
    {
        const QList<Window> before = shown();
        if (!chooseFromStatusBar({keys::Up, keys::Return}))
            return false;
        const auto box = waitForNewWindow(before);
        if (!box)
            return fail("the address box did not appear");
        answer(*box, address);
        return waitUntilGone(*box);
    }

    // Answers a modal box of the program: focus, replace the text, Enter.
    static void answer(const Window &box, const QString &text)
    {
        xdesktop::focus(box);
        xdesktop::keys({QStringLiteral("ctrl+a")});
        xdesktop::type(text);
        xdesktop::keys({keys::Return});
    }

    // Chooses an undefined custom slot from the guide menu, answers its title and address boxes,
    // and closes the message that follows them; true when all of that came and went.
    bool defineCustomSlot(const QStringList &toSlot, const QString &title, const QString &address) const
    {
        using namespace windows;
        if (!choose(Label1, toSlot))
            return false;
        const auto titleBox = waitForWindow(isInputBox);
        if (!titleBox)
            return fail("the title input box did not appear");
        answer(*titleBox, title);
        const auto addressBox = waitForWindow([&](const Window &w) { return isInputBox(w) && w.id != titleBox->id; });
        if (!addressBox)
            return fail("the address input box did not appear");
        const QList<Window> beforeMessage = shown();
        answer(*addressBox, address);
        // The message: a window that came after the answer and is no input box.
        const auto message = waitForWindow([&](const Window &w) { return !isInputBox(w) && !contains(beforeMessage, w); });
        if (!message)
            return fail("no message followed the input boxes");
        xdesktop::focus(*message);
        xdesktop::keys({keys::Return});
        return waitUntilGone(*message) ? true : fail("the message did not close");
    }

    // 网页 > 退出 (its last item) ends the program at once.
    bool exitThroughMenu()
    {
        const auto browser = xdesktop::find(shown(), windows::isBrowser);
        if (!browser)
            return fail("no browser window to exit from");
        const QList<Window> before = shown();
        xdesktop::click(*browser, QPoint(18, 10));
        if (!waitForNewWindow(before))
            return fail("the browser's menu did not open");
        xdesktop::keys({keys::Up, keys::Return});
        if (!m_process.waitForFinished(30000))
            return fail("the exit command did not end the program");
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0
            ? true
            : fail("the program did not end cleanly");
    }

private:
    static bool contains(const QList<Window> &list, const Window &window)
    {
        return bool(xdesktop::find(list, [&](const Window &w) { return w.id == window.id; }));
    }
    static bool fail(const QString &why)
    {
        qWarning("%s", qPrintable(why));
        return false;
    }
    static bool fail(const char *why) { return fail(QString::fromUtf8(why)); }

    QProcess m_process;
    std::optional<Window> m_panel;
};
