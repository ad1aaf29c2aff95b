#include "support/PageServer.h"
#include "support/TempProgramDir.h"
#include "support/ProgramSession.h"

#include <QDate>
#include <QProcess>
#include <QtTest>

using namespace windows;
using namespace keys;

namespace {
// The guide menu drops from "电视节目预告" (Label1); these walk it to an entry.
const QStringList ToCctv5 = QStringList{Down, Right} + repeat(Down, 8) + QStringList{Return};
const QStringList ToAnhuiGuide = repeat(Down, 6) + QStringList{Right, Right, Return}; // 其他地方台 > 安徽卫视 > 电视指南

// The status bar menu: 今天的节目, 明天的节目, 后天的节目, 其他日期…, separator, 输入网址….
const QStringList Today = {Down, Return};
const QStringList Tomorrow = {Down, Down, Return};

QString cctv5Path(const QDate &d)
{
    return QStringLiteral("/cctv/%1/5.shtml").arg(d.toString(QStringLiteral("yyyyMMdd")));
}
QString anhuiPath(const QDate &d)
{
    return QStringLiteral("/ahtv/%1.html").arg(d.dayOfWeek());
}
} // namespace

// The built program under the test's X display: the guide day is chosen from the browser's
// status bar with a right-click, and the dated entries of the panel then ask the page server
// for that day's pages.
class TestGuideDayEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void tomorrowFromTheStatusBarMenuAndTodayAgain();

private:
    bool chooseFromStatusBar(const QStringList &keys);
    QStringList guidePaths() const;
    bool nextGuidePathIs(const std::function<QString(const QDate &)> &pathFor, const QDate &dayBefore, int daysAhead);

    PageServer m_server;
    TempProgramDir m_dir;
    ProgramSession m_program;
    int m_seen = 0; // guide pages already checked
};

void TestGuideDayEndToEnd::initTestCase()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    QVERIFY(m_server.port() != 0);
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir.path()));
    m_program.setProgramDir(m_dir.path());
    m_dir.writeBytes(QStringLiteral("UserSettings.dat"), "[DISPALERT]\r\nALERT=0\r\n");
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port());
    m_dir.writeText(QStringLiteral("tv.dat"), QStringLiteral("[CCTV]\r\nCCTV=") + base + QStringLiteral("cctv/\r\n")
                                                  + QStringLiteral("[AHTV]\r\nAH=") + base + QStringLiteral("ahtv/\r\n"));
}

void TestGuideDayEndToEnd::cleanup()
{
    m_program.kill();
}

// Right-clicks the browser window's status bar, as a person would, and walks its menu.
bool TestGuideDayEndToEnd::chooseFromStatusBar(const QStringList &keys)
{
    const auto browser = xdesktop::find(m_program.shown(), isBrowser);
    if (!browser)
        return false;
    const QList<Window> before = m_program.shown();
    // The status bar is the window's bottom strip (255 twips): move there, then press the right button.
    const QPoint at(browser->geometry.width() / 3, browser->geometry.height() - twips::toPx(255) / 2);
    xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), browser->id,
                                              QString::number(at.x()), QString::number(at.y())});
    xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
    const auto menu = m_program.waitForNewWindow(before);
    if (!menu) {
        qWarning("the status bar's menu did not open");
        return false;
    }
    // It drops at the pointer (or above it where the screen ends below).
    const QPoint pointer = browser->geometry.topLeft() + at;
    if (menu->geometry.left() != pointer.x()) {
        qWarning() << "the status bar's menu stands at" << menu->geometry << "; the pointer at" << pointer;
        return false;
    }
    xdesktop::keys(keys);
    return m_program.waitUntilGone(*menu);
}

// The guide pages the server was asked for, in order (the web engine's own requests left out).
QStringList TestGuideDayEndToEnd::guidePaths() const
{
    QStringList paths;
    for (const QString &p : m_server.paths())
        if (p.startsWith(QStringLiteral("/cctv/")) || p.startsWith(QStringLiteral("/ahtv/")))
            paths << p;
    return paths;
}

// The next guide page asked for is the one for the day that many days after today. Today is
// taken before the choice and again after the page came, so a run across midnight holds too.
bool TestGuideDayEndToEnd::nextGuidePathIs(const std::function<QString(const QDate &)> &pathFor, const QDate &dayBefore,
                                           int daysAhead)
{
    const bool came = xdesktop::waitUntil([&] { return guidePaths().size() > m_seen; }, 20000);
    const QDate dayAfter = QDate::currentDate();
    const QString got = guidePaths().value(m_seen);
    ++m_seen;
    const QStringList wanted = {pathFor(dayBefore.addDays(daysAhead)), pathFor(dayAfter.addDays(daysAhead))};
    if (!came || !wanted.contains(got)) {
        qWarning() << "wanted" << wanted.first() << "; the server got" << guidePaths();
        return false;
    }
    return true;
}

void TestGuideDayEndToEnd::tomorrowFromTheStatusBarMenuAndTodayAgain()
{
    QVERIFY(m_program.startAndWaitUntilReady());

    QDate day = QDate::currentDate();
    QVERIFY(m_program.choose(Label1, ToCctv5));
    QVERIFY2(nextGuidePathIs(cctv5Path, day, 0), "CCTV5 before any choice of day");

    // Tomorrow: the page open now stays (the server is asked for nothing), the next entries ask for tomorrow.
    day = QDate::currentDate();
    QVERIFY2(chooseFromStatusBar(Tomorrow), "明天的节目");
    QVERIFY(m_program.choose(Label1, ToAnhuiGuide));
    QVERIFY2(nextGuidePathIs(anhuiPath, day, 1), "电视指南AH after 明天的节目");
    QVERIFY(m_program.choose(Label1, ToCctv5));
    QVERIFY2(nextGuidePathIs(cctv5Path, day, 1), "CCTV5 after 明天的节目");

    // Today again.
    day = QDate::currentDate();
    QVERIFY2(chooseFromStatusBar(Today), "今天的节目");
    QVERIFY(m_program.choose(Label1, ToCctv5));
    QVERIFY2(nextGuidePathIs(cctv5Path, day, 0), "CCTV5 after 今天的节目");
    QVERIFY(m_program.choose(Label1, ToAnhuiGuide));
    QVERIFY2(nextGuidePathIs(anhuiPath, day, 0), "电视指南AH after 今天的节目");

    QVERIFY(m_program.exitThroughMenu());
}

QTEST_GUILESS_MAIN(TestGuideDayEndToEnd)
#include "tst_guide_day_e2e.moc"
