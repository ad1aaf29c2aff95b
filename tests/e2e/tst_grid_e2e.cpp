// 节目表 in the real program, read as a screen reader reads it: opened from the 节目单 menu with
// the pointer, it shows the present moment; the keys scroll it sideways; a channel made a
// favourite with Tab and Enter turns ★ and comes first, and is still first after a restart.
#include "support/AccessibilityBus.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"
#include "support/TempProgramDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace windows;
using namespace keys;

namespace {
const QStringList Channels = {QStringLiteral("CCTV-1"), QStringLiteral("CCTV-2"), QStringLiteral("CCTV-10")};
constexpr int HoursEach = 3; // eight programmes a channel, the first at midnight
constexpr int CellsARow = 24 / HoursEach;
const QString Add = QStringLiteral("加入我的频道：");
const QString Remove = QStringLiteral("移出我的频道：");

QString xmltvTime(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

QByteArray guideFile(const QDate &day)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n");
    for (int c = 0; c < Channels.size(); ++c)
        xml += QStringLiteral("<channel id=\"c%1\"><display-name>%2</display-name></channel>\n").arg(c).arg(Channels[c]);
    for (int c = 0; c < Channels.size(); ++c)
        for (int h = 0; h < 24; h += HoursEach) {
            const QDateTime start(day, QTime(h, 0));
            xml += QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"c%3\"><title lang=\"zh\">节目%4</title></programme>\n")
                       .arg(xmltvTime(start), xmltvTime(start.addSecs(HoursEach * 3600))).arg(c).arg(h);
        }
    return (xml + QStringLiteral("</tv>\n")).toUtf8();
}

// The grid as the reader gives it: the page's place on the screen and its links in order.
struct Grid
{
    QRect document;
    QList<std::pair<QString, QRect>> links;

    QRect rect(const QString &nameStart) const
    {
        for (const auto &[name, rect] : links)
            if (name.startsWith(nameStart))
                return rect;
        return {};
    }
    // A programme's cell by its channel and start ("CCTV-1 03:00").
    QRect cell(const QString &channel, int hour) const
    {
        return rect(QStringLiteral("%1 %2:00–").arg(channel).arg(hour, 2, 10, QLatin1Char('0')));
    }
    // The ☆ or ★ of the first row.
    QString firstToggle() const
    {
        for (const auto &link : links)
            if (link.first.startsWith(Add) || link.first.startsWith(Remove))
                return link.first;
        return {};
    }
};

QRect rectOf(const QJsonArray &a)
{
    return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}
} // namespace

class TestGridEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xdesktop::available() || !xdesktop::windowManagerRuns())
            QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
        if (const QString missing = AccessibilityBus::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_server.setResponse("/guide.xml", PageServer::ok("application/xml", guideFile(QDate::currentDate())));
        QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir.path()));
        m_dir.writeBytes(QStringLiteral("UserSettings.dat"),
                         "[DISPALERT]\r\nALERT=0\r\n[XMLTV]\r\nSOURCE1=" + m_server.url("/guide.xml").toLatin1() + "\r\n");
        QVERIFY(m_bus.start());
        m_program.setProgramDir(m_dir.path());
        m_program.process().setProcessEnvironment(m_bus.programEnvironment());
    }

    void cleanupTestCase()
    {
        m_program.kill();
        m_bus.stop();
    }

    void favouriteSetWithTheKeyboardComesFirstAfterARestart()
    {
        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY2(xdesktop::waitUntil([&] { return m_server.paths().contains(QStringLiteral("/guide.xml")); }, 30000),
                 "the guide was not fetched");
        const auto imported = [&] { return openGrid() && read().cell(Channels[2], 0).isValid(); };
        QVERIFY2(xdesktop::waitUntil(imported, 60000), "the grid does not show the guide");

        QVERIFY(xdesktop::waitUntil([&] { return atThePresentMoment(read(), Quietly); }, 20000) || atThePresentMoment(read()));
        Grid grid = read();
        QCOMPARE(grid.firstToggle(), Add + Channels[0]);

        // Tab from the address row goes past 转到 into the page where it opened: the first row's
        // ☆, the channel's name, then its first programme.
        const auto browser = xdesktop::find(m_program.shown(), isBrowser);
        QVERIFY(browser);
        xdesktop::focus(*browser);
        xdesktop::keys({QStringLiteral("ctrl+l")});
        xdesktop::keys(repeat(QStringLiteral("Tab"), 5));
        // The arrow keys scroll the grid sideways (the focused first programme stays where it is).
        QVERIFY(xdesktop::waitUntil([&] { return (grid = read()).cell(Channels[0], 0).isValid(); }, 20000));
        const int before = grid.cell(Channels[0], 0).left();
        xdesktop::keys(repeat(Right, 8));
        QVERIFY2(xdesktop::waitUntil([&] { return read().cell(Channels[0], 0).left() < before - 100; }, 20000),
                 "the arrow keys did not scroll the grid sideways");

        // On through the first row's programmes to the second channel's ☆, and Enter.
        xdesktop::keys(repeat(QStringLiteral("Tab"), CellsARow));
        xdesktop::keys({Return});
        QVERIFY2(xdesktop::waitUntil([&] { return read().firstToggle() == Remove + Channels[1]; }, 20000),
                 qPrintable(read().firstToggle()));

        QVERIFY(m_program.exitThroughMenu());
        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY(openGrid());
        QVERIFY2(xdesktop::waitUntil([&] { return read().firstToggle() == Remove + Channels[1]; }, 20000),
                 qPrintable(read().firstToggle()));
        QVERIFY(read().rect(Add).isValid()); // the others stay ☆

        // Typed without a time, from another page, the grid opens at the present moment too.
        QVERIFY(m_program.openAddress(QStringLiteral("orvinta:now")));
        QVERIFY(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(BrowserPrefix + QStringLiteral("现在播出")); }, 30000));
        QVERIFY(m_program.openAddress(QStringLiteral("orvinta:grid")));
        QVERIFY(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(BrowserPrefix + QStringLiteral("节目表")); }, 30000));
        // The engine scrolls once the page has been drawn, a moment after it is read; early in
        // the day the present moment is in the first view already, and the grid stays at its start.
        const int startedAwayFrom = 7;
        QVERIFY(xdesktop::waitUntil([&] { return atThePresentMoment(read(), Quietly, startedAwayFrom); }, 20000)
                || atThePresentMoment(read(), Aloud, startedAwayFrom));

        // A time in the address wins over the present moment.
        QVERIFY(m_program.openAddress(QStringLiteral("orvinta:now")));
        QVERIFY(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(BrowserPrefix + QStringLiteral("现在播出")); }, 30000));
        QVERIFY(m_program.openAddress(QStringLiteral("orvinta:grid#t0000")));
        QVERIFY(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(BrowserPrefix + QStringLiteral("节目表")); }, 30000));
        QVERIFY(xdesktop::waitUntil([&] { return read().cell(Channels[0], 0).isValid(); }, 20000));
        grid = read();
        QVERIFY2(grid.cell(Channels[0], 0).left() >= grid.document.left(),
                 qPrintable(QStringLiteral("the day's start at %1, the page at %2").arg(grid.cell(Channels[0], 0).left()).arg(grid.document.left())));
    }

private:
    // The programme on air is on the screen, and from the hour given on the day's start has
    // scrolled away to the left, beneath the channel column.
    enum Telling { Aloud, Quietly };
    static bool atThePresentMoment(const Grid &grid, Telling telling = Aloud, int startGoneFrom = 2)
    {
        const int hour = QTime::currentTime().hour();
        const QRect onAir = grid.cell(Channels[0], hour / HoursEach * HoursEach);
        if (!onAir.intersects(grid.document)) {
            if (telling == Aloud)
                qWarning("the programme on air (%d h) at %d, the page from %d", hour, onAir.x(), grid.document.left());
            return false;
        }
        if (hour >= startGoneFrom && grid.cell(Channels[0], 0).left() >= grid.document.left()) {
            if (telling == Aloud)
                qWarning("the day's start at %d, the page at %d", grid.cell(Channels[0], 0).left(), grid.document.left());
            return false;
        }
        return true;
    }

    // 节目单 › 节目表 as a person chooses it: the pointer to the menu bar's 节目单, a click, the first item.
    bool openGrid()
    {
        const AccessibilityBus::Reading where = m_bus.read(QStringLiteral("atspi_grid.py"), {QStringLiteral("menu"), QStringLiteral("节目单")});
        if (where.exitCode != 0)
            return false;
        const QRect menu = rectOf(QJsonDocument::fromJson(where.lines.value(0)).array());
        const QPoint at = menu.center();
        const QList<Window> before = m_program.shown();
        xdesktop::run(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x() - 30), QString::number(at.y() + 20),
                       QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"),
                       QStringLiteral("1")});
        const auto popup = m_program.waitForNewWindow(before);
        if (!popup)
            return false;
        xdesktop::keys({Down, Return});
        return m_program.waitUntilGone(*popup)
            && m_program.waitForWindow([](const Window &w) { return w.name.startsWith(BrowserPrefix + QStringLiteral("节目表")); }, 30000);
    }

    Grid read() const
    {
        const AccessibilityBus::Reading reading = m_bus.read(QStringLiteral("atspi_grid.py"), {QStringLiteral("page"), QStringLiteral("节目表")});
        Grid grid;
        const QJsonObject page = QJsonDocument::fromJson(reading.lines.value(0)).object();
        grid.document = rectOf(page.value(u"document").toArray());
        for (const QJsonValue &link : page.value(u"links").toArray()) {
            const QJsonArray a = link.toArray();
            grid.links.append({a.at(0).toString(), rectOf(QJsonArray{a.at(1), a.at(2), a.at(3), a.at(4)})});
        }
        return grid;
    }

    PageServer m_server;
    TempProgramDir m_dir;
    AccessibilityBus m_bus;
    ProgramSession m_program;
};

QTEST_MAIN(TestGridEndToEnd)
#include "tst_grid_e2e.moc"
