// The panel without a mouse under a real window manager: F6 from the browser, Tab and Enter;
// the same buttons named and pressed by a screen reader over AT-SPI; and the panel coming back
// each time the browser is restored.
#include "support/AccessibilityBus.h"
#include "support/ProgramSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace windows;

namespace {
// A window's place on the screen, as xwininfo gives it (xdotool counts the frame twice).
QRect absoluteGeometry(const QString &id)
{
    int x = 0, y = 0, width = 0, height = 0;
    const QString info = xdesktop::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    for (const QString &line : info.split(u'\n')) {
        const QString key = line.section(u':', 0, 0).trimmed(), value = line.section(u':', 1).trimmed();
        if (key == u"Absolute upper-left X") x = value.toInt();
        else if (key == u"Absolute upper-left Y") y = value.toInt();
        else if (key == u"Width") width = value.toInt();
        else if (key == u"Height") height = value.toInt();
    }
    return QRect(x, y, width, height);
}

// The drop point of a panel button's menu, as the screen shows it.
QPoint dropPoint(const Window &panel, int left, int bottom)
{
    return panel.geometry.topLeft() + twips::point(left, bottom);
}
} // namespace

class TestKeyboardEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void panelByKeyboard();
    void screenReaderNamesAndPressesTheButtons();
    void panelComesBackWithTheRestoredBrowser();

private:
    bool startProgram(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    std::optional<Window> menuAt(const QList<Window> &before, const QPoint &topLeft);

    std::unique_ptr<QTemporaryDir> m_dir;
    ProgramSession m_program;
    AccessibilityBus m_bus;
};

void TestKeyboardEndToEnd::init()
{
    if (!xdesktop::available() || !xdesktop::windowManagerRuns())
        QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
    QFile settings(m_dir->filePath(QStringLiteral("UserSettings.dat")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[DISPALERT]\r\nALERT=0\r\n");
    settings.close();
    m_program.setProgramDir(m_dir->path());
}

void TestKeyboardEndToEnd::cleanup()
{
    m_program.kill();
    m_bus.stop();
    m_dir.reset();
}

bool TestKeyboardEndToEnd::startProgram(const QProcessEnvironment &environment)
{
    m_program.process().setProcessEnvironment(environment);
    return m_program.startAndWaitUntilReady();
}

std::optional<Window> TestKeyboardEndToEnd::menuAt(const QList<Window> &before, const QPoint &topLeft)
{
    return m_program.waitForWindow([&](const Window &w) {
        return w.geometry.topLeft() == topLeft
            && !xdesktop::find(before, [&](const Window &b) { return b.id == w.id; });
    });
}

void TestKeyboardEndToEnd::panelByKeyboard()
{
    QVERIFY(startProgram());
    const Window panel = *m_program.panel();
    const auto browser = xdesktop::find(m_program.shown(), isBrowser);
    QVERIFY(browser);

    // The keyboard in the page: X gives keys to the page under the pointer. F10 still opens the
    // browser's first menu, and F6 gives the panel the keyboard, its first button the focus.
    xdesktop::focus(*browser);
    const QRect client = absoluteGeometry(browser->id);
    xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(client.center().x()),
                                              QString::number(client.center().y()), QStringLiteral("click"), QStringLiteral("1")});
    QList<Window> before = m_program.shown();
    xdesktop::keys({QStringLiteral("F10")});
    auto menu = m_program.waitForNewWindow(before);
    QVERIFY2(menu, "F10 from the page opened no menu");
    QVERIFY(menu->geometry.top() < client.top() + 80); // under the menu bar
    xdesktop::keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
    QVERIFY(m_program.waitUntilGone(*menu));
    xdesktop::keys({QStringLiteral("F6")});
    QVERIFY2(xdesktop::waitUntil([&] { return xdesktop::focusedWindow() == panel.id; }, 10000),
             "F6 did not bring the keyboard to the panel");

    // Enter drops the guide menu from its button; Escape closes it.
    before = m_program.shown();
    xdesktop::keys({keys::Return});
    menu = menuAt(before, dropPoint(panel, 840, 360 + 495));
    QVERIFY2(menu, "Enter on the guide button did not drop its menu");
    xdesktop::keys({QStringLiteral("Escape")});
    QVERIFY(m_program.waitUntilGone(*menu));

    // Two buttons on with Tab, Space drops the radio menu.
    xdesktop::keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
    before = m_program.shown();
    xdesktop::keys({QStringLiteral("space")});
    menu = menuAt(before, dropPoint(panel, 840, 1680 + 495));
    QVERIFY2(menu, "Space on the radio button did not drop its menu");
    xdesktop::keys({QStringLiteral("Escape")});
    QVERIFY(m_program.waitUntilGone(*menu));

    // And F6 again goes back to the browser.
    xdesktop::keys({QStringLiteral("F6")});
    QVERIFY2(xdesktop::waitUntil([&] { return xdesktop::focusedWindow() != panel.id; }, 10000),
             "F6 did not give the keyboard back to the browser");
}

void TestKeyboardEndToEnd::screenReaderNamesAndPressesTheButtons()
{
    if (const QString missing = AccessibilityBus::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(m_bus.start());
    QVERIFY(startProgram(m_bus.programEnvironment()));
    const Window panel = *m_program.panel();

    const QList<Window> before = m_program.shown();
    const AccessibilityBus::Reading reading = m_bus.read(QStringLiteral("atspi_panel.py"), {QStringLiteral("电视节目预告")});
    const QList<QByteArray> &lines = reading.lines;
    QVERIFY2(reading.exitCode == 0, lines.join('\n').constData());
    QVERIFY(lines.size() >= 2);

    const QJsonArray names = QJsonDocument::fromJson(lines.at(0)).array();
    for (const char *caption : {"电视节目预告", "节目预告下载", "广播节目预告", "关于＆帮助", "公 共 信 息", "最小化", "转 到"})
        QVERIFY2(names.contains(QString::fromUtf8(caption)), caption);
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).array().size(), 1); // one action: press

    // The reader's press dropped the guide menu from its button.
    const auto menu = menuAt(before, dropPoint(panel, 840, 360 + 495));
    QVERIFY2(menu, "the screen reader's press did not drop the guide menu");
    xdesktop::focus(*menu);
    xdesktop::keys({QStringLiteral("Escape")});
    QVERIFY(m_program.waitUntilGone(*menu));
}

void TestKeyboardEndToEnd::panelComesBackWithTheRestoredBrowser()
{
    QVERIFY(startProgram());
    const Window panel = *m_program.panel();
    // The window manager's maximise button, right on the browser's title bar, takes the
    // maximised window back to its normal size, and maximises it again; the panel stays in front
    // of it every time.
    for (int round = 1; round <= 6; ++round) {
        const auto browser = m_program.waitForWindow(isBrowser);
        QVERIFY(browser);
        const bool maximised = xdesktop::windowProperty(browser->id, "_NET_WM_STATE").contains(QStringLiteral("MAXIMIZED_HORZ"));
        const QRect client = absoluteGeometry(browser->id);
        // Openbox's buttons stand at the right end of the title bar: iconify, maximise, close.
        const QPoint button(client.right() - 26, client.top() - 10);
        xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(button.x() - 40),
                                                  QString::number(button.y() + 40), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                                  QStringLiteral("mousemove"), QString::number(button.x()),
                                                  QString::number(button.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                                  QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY2(xdesktop::waitUntil([&] {
                     return xdesktop::windowProperty(browser->id, "_NET_WM_STATE").contains(QStringLiteral("MAXIMIZED_HORZ")) != maximised;
                 }, 10000),
                 qPrintable(QStringLiteral("round %1: the button did not change the browser's size").arg(round)));
        QVERIFY2(m_program.waitForWindow([&](const Window &w) { return w.id == panel.id; }),
                 qPrintable(QStringLiteral("round %1: the panel is gone").arg(round)));
        QVERIFY2(xdesktop::waitUntil([&] { return xdesktop::stackedAbove(panel.id, browser->id); }, 10000),
                 qPrintable(QStringLiteral("round %1: the panel is behind the browser").arg(round)));
    }
}

QTEST_MAIN(TestKeyboardEndToEnd)
#include "tst_keyboard_e2e.moc"
