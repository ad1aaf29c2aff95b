#include "platform/Twips.h"
#include "profile/ProfileFile.h"
#include "support/PageServer.h"
#include "support/TempProgramDir.h"
#include "support/XDesktop.h"

#include <QDate>
#include <QProcess>
#include <QtTest>

using xdesktop::Window;

namespace {
const QString BrowserPrefix = QStringLiteral("Browser - ");
const QString CustomTitle = QStringLiteral("Custom...");
const QSize SplashSize = twips::size(4680, 3090);
constexpr int PanelWidth = 216; // 3240 twips

bool isBrowser(const Window &w) { return w.name.startsWith(BrowserPrefix); }
bool isSplash(const Window &w) { return w.geometry.size() == SplashSize; }
bool isPanel(const Window &w) { return w.geometry.width() == PanelWidth && !isBrowser(w); }
bool isInputBox(const Window &w) { return w.name == CustomTitle; }

// A caption label of the panel: where to press it and where its button's bottom-left corner is.
struct MenuLabel
{
    const char *name;
    QPoint centre;     // twips, in the panel
    QPoint dropPoint;  // twips, in the panel: the button's left edge and bottom
};
const MenuLabel Label1 = {"Label1", {1080 + 1575 / 2, 480 + 255 / 2}, {840, 360 + 495}};
const MenuLabel Label2 = {"Label2", {1080 + 1575 / 2, 1080 + 255 / 2}, {840, 960 + 495}};
const MenuLabel Label3 = {"Label3", {1080 + 1575 / 2, 1800 + 255 / 2}, {840, 1680 + 495}};

QStringList repeat(const QString &key, int times)
{
    QStringList keys;
    for (int i = 0; i < times; ++i)
        keys << key;
    return keys;
}
const QString Down = QStringLiteral("Down");
const QString Right = QStringLiteral("Right");
const QString Return = QStringLiteral("Return");
} // namespace

// The built program with a tv.dat of the test's own that points at a page server inside the
// test; menus are opened and chosen with real mouse presses and keys under the test's X display.
class TestMenusEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entriesOfEveryRuleAskForTodaysPages();
    void customSlotIsDefinedAndOpensAfterARestart();

private:
    void startProgram();
    void endProgram();
    QList<Window> windows() const { return xdesktop::visibleWindows(m_program.processId()); }
    std::optional<Window> waitForWindow(const std::function<bool(const Window &)> &match, int timeoutMs);
    std::optional<Window> waitForNewWindow(const QList<Window> &before);
    std::optional<Window> pressLabel(const MenuLabel &label);
    bool choose(const MenuLabel &label, const QStringList &keys);
    bool serverGot(const QString &path);

    PageServer m_server;
    std::unique_ptr<TempProgramDir> m_dir;
    QProcess m_program;
    std::optional<Window> m_panel;
};

void TestMenusEndToEnd::initTestCase()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    QVERIFY(m_server.port() != 0);
}

void TestMenusEndToEnd::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
    m_dir->writeBytes(QStringLiteral("UserSettings.dat"), "[DISPALERT]\r\nALERT=0\r\n");

    // Lower-case file name: the entries that ask for "\TV.DAT" must find it all the same.
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port());
    const QStringList lines = {
        QStringLiteral("[CCTV]"),
        QStringLiteral("CCTV=") + base + QStringLiteral("cctv/"),
        QStringLiteral("CCTVMAIN=") + base + QStringLiteral("cctv-main.html"),
        QStringLiteral("[STV]"),
        QStringLiteral("SBN=") + base + QStringLiteral("sbn/guide.html?"),
        QStringLiteral("STVDOWNLOAD=") + base + QStringLiteral("download/stv.html"),
        QStringLiteral("[STVOTV]"),
        QStringLiteral("URL=") + base + QStringLiteral("smg/program.aspx"),
        QStringLiteral("[AHTV]"),
        QStringLiteral("AH=") + base + QStringLiteral("ahtv/"),
        QStringLiteral("[中央人民广播电台]"),
        QStringLiteral("中央人民广播电台=") + base + QStringLiteral("cnr.html"),
    };
    m_dir->writeText(QStringLiteral("tv.dat"), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    m_server.requests.clear();
}

void TestMenusEndToEnd::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    m_panel.reset();
    m_dir.reset();
}

// Starts the program and waits until the browser shows its welcome page and the splash has gone.
void TestMenusEndToEnd::startProgram()
{
    m_program.setProgram(m_dir->file(QStringLiteral("orvinta")));
    m_program.setWorkingDirectory(QDir::tempPath());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start();
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY2(waitForWindow(isBrowser, 60000), "the browser window did not appear");
    // The splash stands in front of everything for six seconds; menus are used after it.
    QVERIFY2(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), isSplash); }, 30000),
             "the splash did not close");
    m_panel = xdesktop::find(windows(), isPanel);
    QVERIFY2(m_panel, "the panel is not shown");
}

// 网页 > 退出 (its last item) ends the program.
void TestMenusEndToEnd::endProgram()
{
    const auto browser = xdesktop::find(windows(), isBrowser);
    QVERIFY(browser);
    const QList<Window> before = windows();
    xdesktop::click(*browser, QPoint(18, 10));
    QVERIFY2(waitForNewWindow(before), "the browser's menu did not open");
    xdesktop::keys({QStringLiteral("Up"), Return});
    QVERIFY2(m_program.waitForFinished(30000), "the exit command did not end the program");
    QCOMPARE(m_program.exitCode(), 0);
}

std::optional<Window> TestMenusEndToEnd::waitForWindow(const std::function<bool(const Window &)> &match, int timeoutMs)
{
    std::optional<Window> found;
    xdesktop::waitUntil([&] { return bool(found = xdesktop::find(windows(), match)); }, timeoutMs);
    return found;
}

std::optional<Window> TestMenusEndToEnd::waitForNewWindow(const QList<Window> &before)
{
    return waitForWindow([&](const Window &w) {
        return !xdesktop::find(before, [&](const Window &b) { return b.id == w.id; });
    }, 10000);
}

// Presses a caption label; gives the menu window that dropped down from its button.
std::optional<Window> TestMenusEndToEnd::pressLabel(const MenuLabel &label)
{
    const QList<Window> before = windows();
    xdesktop::click(*m_panel, twips::point(label.centre.x(), label.centre.y()));
    return waitForNewWindow(before);
}

// Opens the label's menu and walks it with the keys; true when the menus have closed again.
bool TestMenusEndToEnd::choose(const MenuLabel &label, const QStringList &keys)
{
    const auto menu = pressLabel(label);
    if (!menu) {
        qWarning("the menu of %s did not open", label.name);
        return false;
    }
    // The menu drops from the bottom-left corner of the label's button (it fits: the panel leaves it 210 px).
    const QPoint expected = m_panel->geometry.topLeft() + twips::point(label.dropPoint.x(), label.dropPoint.y());
    if (menu->geometry.topLeft() != expected) {
        qWarning() << "the menu of" << label.name << "stands at" << menu->geometry.topLeft() << "not at" << expected;
        return false;
    }
    xdesktop::keys(keys);
    return xdesktop::waitUntil([&] { return !xdesktop::find(windows(), [&](const Window &w) { return w.id == menu->id; }); },
                               10000);
}

bool TestMenusEndToEnd::serverGot(const QString &path)
{
    const bool got = xdesktop::waitUntil([&] { return m_server.paths().contains(path); }, 20000);
    if (!got)
        qWarning() << "asked for" << path << "; the server got" << m_server.paths();
    return got;
}

void TestMenusEndToEnd::entriesOfEveryRuleAskForTodaysPages()
{
    startProgram();
    if (QTest::currentTestFailed())
        return;

    const QDate today = QDate::currentDate();
    const QString yyyy = today.toString(QStringLiteral("yyyy"));
    const QString m = QString::number(today.month());
    const QString mm = today.toString(QStringLiteral("MM"));
    const QString dd = today.toString(QStringLiteral("dd"));

    struct Choice
    {
        const char *entry;
        MenuLabel label;
        QStringList keys;
        QString path;
    };
    // kelvaro: 中央电视台, 上海东方台, 上海电视台, 上海教育台, 上海东方卫视, 其他地方台, 用户自定义.
    const QList<Choice> choices = {
        {"CCTV_MAIN (Plain, \\TV.DAT)", Label1, {Down, Right, Return}, QStringLiteral("/cctv-main.html")},
        // 中央电视台主页, 电视指南首页, 一周电影电视, 一周体育赛事, separator, 一套 .. 五套
        {"CCTV5 (CctvDatedPath)", Label1, QStringList{Down, Right} + repeat(Down, 8) + QStringList{Return},
         QStringLiteral("/cctv/%1%2%3/5.shtml").arg(yyyy, mm, dd)},
        {"OTV新闻娱乐 (ChannelDatedQuery)", Label1, {Down, Down, Right, Down, Return},
         QStringLiteral("/smg/program.aspx?proyear=%1&promonth=%2&proday=%3&prochannel=ch8").arg(yyyy, m, dd)},
        {"SBN电视指南 (SbnDatedQuery)", Label1, repeat(Down, 5) + QStringList{Right, Down, Return},
         QStringLiteral("/sbn/guide.html?year=%1&month=%2&date=%3").arg(yyyy, mm, dd)},
        // 其他地方台 > 安徽卫视 > 电视指南
        {"电视指南AH (WeekdayPage)", Label1, repeat(Down, 6) + QStringList{Right, Right, Return},
         QStringLiteral("/ahtv/%1.html").arg(today.dayOfWeek())},
        {"STVSBN_DOWNLOAD (download)", Label2, {Down, Down, Return}, QStringLiteral("/download/stv.html")},
        {"中央人民广播电台 (radio)", Label3, {Down, Down, Down, Return}, QStringLiteral("/cnr.html")},
    };
    for (const Choice &c : choices) {
        QVERIFY2(choose(c.label, c.keys), c.entry);
        QVERIFY2(serverGot(c.path), c.entry);
    }
    QVERIFY2(today == QDate::currentDate(), "the run crossed midnight; run it again");
}

void TestMenusEndToEnd::customSlotIsDefinedAndOpensAfterARestart()
{
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("CUSTOM.dat"))));
    startProgram();
    if (QTest::currentTestFailed())
        return;

    // 用户自定义 > 1: undefined, so it asks for a title and then for an address.
    const QStringList toSlot1 = repeat(Down, 7) + QStringList{Right, Return};
    QVERIFY(choose(Label1, toSlot1));
    const QString title = QStringLiteral("LocalGuide");
    const QString address = QStringLiteral("127.0.0.1:%1/custom").arg(m_server.port());

    const auto titleBox = waitForWindow(isInputBox, 10000);
    QVERIFY2(titleBox, "the title input box did not appear");
    xdesktop::focus(*titleBox);
    xdesktop::keys({QStringLiteral("ctrl+a")});
    xdesktop::type(title);
    xdesktop::keys({Return});

    const auto addressBox = waitForWindow([&](const Window &w) { return isInputBox(w) && w.id != titleBox->id; }, 10000);
    QVERIFY2(addressBox, "the address input box did not appear");
    xdesktop::focus(*addressBox);
    xdesktop::keys({QStringLiteral("ctrl+a")});
    xdesktop::type(address);
    const QList<Window> beforeMessage = windows();
    xdesktop::keys({Return});

    // The information message: a new window that is no input box.
    const auto message = waitForWindow([&](const Window &w) {
        return !isInputBox(w) && !xdesktop::find(beforeMessage, [&](const Window &b) { return b.id == w.id; });
    }, 10000);
    QVERIFY2(message, "the information message did not appear");
    xdesktop::focus(*message);
    xdesktop::keys({Return});
    QVERIFY2(xdesktop::waitUntil([&] { return !xdesktop::find(windows(), [&](const Window &w) { return w.id == message->id; }); },
                                 10000),
             "the information message did not close");

    const ProfileFile custom(m_dir->path(), QStringLiteral("\\CUSTOM.dat"));
    QCOMPARE(custom.ReadValue(QStringLiteral("1"), QStringLiteral("TITLE"), QString()), title);
    QCOMPARE(custom.ReadValue(QStringLiteral("1"), QStringLiteral("URL"), QString()), address);
    QVERIFY2(!m_server.paths().contains(QStringLiteral("/custom")), "defining the slot opened it");

    endProgram();
    if (QTest::currentTestFailed())
        return;

    // Next start: the slot carries the stored title, so choosing it opens the stored address.
    startProgram();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(choose(Label1, toSlot1));
    QVERIFY2(serverGot(QStringLiteral("/custom")), "the defined slot did not open its address");
    QVERIFY2(!xdesktop::find(windows(), isInputBox), "the defined slot asked again");
}

QTEST_GUILESS_MAIN(TestMenusEndToEnd)
#include "tst_menus_e2e.moc"
