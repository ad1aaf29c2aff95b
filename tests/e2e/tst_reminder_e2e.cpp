// Reminders in the real program: 提醒我 clicked on the 现在播出 page, kept across a restart, and
// told through the desktop's notification service (dunst on a private session bus, read back
// with dunstctl) whose 打开节目单 opens the channel; without a service, through the program's own
// window near the panel.
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/ReminderTable.h"
#include "web/WebEngine.h"
#include "web/WebView.h"
#include "support/EngineTestMain.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"
#include "support/TempProgramDir.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

using namespace windows;
using namespace keys;

namespace {
QString xmltvTime(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

// 体育新闻 on air now, 足球之夜 next: in 30 minutes, on the minute.
QDateTime nextStart()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(30 * 60);
}

QByteArray guideFile()
{
    const QDateTime next = nextStart();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                          "<channel id=\"cctv5.cctv.cn\"><display-name lang=\"zh\">CCTV-5 体育</display-name></channel>\n"
                          "<programme start=\"%1\" stop=\"%2\" channel=\"cctv5.cctv.cn\"><title lang=\"zh\">体育新闻</title></programme>\n"
                          "<programme start=\"%2\" stop=\"%3\" channel=\"cctv5.cctv.cn\"><title lang=\"zh\">足球之夜</title></programme>\n"
                          "</tv>\n")
        .arg(xmltvTime(next.addSecs(-3600)), xmltvTime(next), xmltvTime(next.addSecs(5400)))
        .toUtf8();
}

// The heading of the channel's page for the day of 足球之夜.
QString channelCaption()
{
    const QDate day = nextStart().date();
    return QStringLiteral("Browser - CCTV-5 体育 %1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

// A session bus of the test's own that starts no service by itself: only what the test runs
// is on it.
// (EXTERNAL alone: a client that tries the cookie mechanism first can wait on it for good.)
const QByteArray BusConfig = "<busconfig><type>session</type><keep_umask/><listen>unix:tmpdir=/tmp</listen>"
                             "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
// A page with one big 提醒我 link that its script clicks at once.
QByteArray pageClickingRemind(const char *title)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title
        + "</title></head><body style=\"margin:0\"><a id=\"r\" href=\"orvinta:remind?channel=c&amp;start=1&amp;title=t\" "
          "style=\"display:block;width:400px;height:200px;font-size:40px\">提醒我</a>"
          "<script>document.getElementById('r').click(); document.title = 'clicked';</script></body></html>";
}
} // namespace

class TestReminderEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xdesktop::available() || !xdesktop::windowManagerRuns())
            QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
        m_server.setResponse("/guide.xml", PageServer::ok("application/xml", guideFile()));
    }

    // Only the user's click on one of the program's own pages acts; a script's click does not,
    // on a web page or on an own page, and the view stays where it is.
    void onlyAUsersClickOnAnOwnPageActs()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("view"));
        window.resize(640, 480);
        WebView *web = webengine::create(&window);
        web->widget()->setGeometry(0, 0, 640, 480);
        web->setOwnActions(OwnAddress::actionPaths());
        QSignalSpy actions(web, &WebView::ownActionRequested);
        window.show();
        m_server.setPage("/remind.html", pageClickingRemind("web"));
        for (const QString &address : {m_server.url("/remind.html"), QStringLiteral("orvinta:test")}) {
            web->Navigate(address);
            QTRY_COMPARE_WITH_TIMEOUT(web->LocationName(), QStringLiteral("clicked"), 30000);
            QTest::qWait(1000);
            QCOMPARE(actions.size(), 0);
            QCOMPARE(web->LocationURL(), address);
        }
        // Typed into the address box, the address does nothing either.
        web->Navigate(QStringLiteral("orvinta:remind?channel=c&start=1&title=t"));
        QCOMPARE(web->LocationURL(), QStringLiteral("orvinta:test"));

        const auto view = xdesktop::find(xdesktop::visibleWindows(QCoreApplication::applicationPid()),
                                         [](const Window &w) { return w.name == u"view"; });
        QVERIFY(view);
        xdesktop::focus(*view);
        xdesktop::click(*view, QPoint(100, 60));
        QTRY_COMPARE_WITH_TIMEOUT(actions.size(), 1, 10000);
        QCOMPARE(actions[0][0].toUrl().path(), QStringLiteral("remind"));
        QTest::qWait(500);
        QCOMPARE(web->LocationURL(), QStringLiteral("orvinta:test"));
    }

    // A page that fails where the program has a page of its own (the guide's page of the
    // station) links to it, and the link works although the failed page was a web address.
    void failurePageOffersTheProgramsOwnPage()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString refused = QStringLiteral("http://127.0.0.1:%1/cctv5.html").arg(closed.serverPort());
        closed.close();
        QWidget window;
        window.setWindowTitle(QStringLiteral("failure"));
        window.resize(640, 480);
        WebView *web = webengine::create(&window);
        web->widget()->setGeometry(0, 0, 640, 480);
        web->setOwnPageFinder([&](const QString &address) -> std::optional<WebView::OwnPageOffer> {
            if (address != refused)
                return std::nullopt;
            return WebView::OwnPageOffer{QUrl(QStringLiteral("orvinta:channel?id=cctv5")), QStringLiteral("在本地节目单中查看")};
        });
        window.show();
        web->Navigate(refused);
        QTRY_COMPARE_WITH_TIMEOUT(web->LocationName(), QStringLiteral("无法打开网页"), 30000);
        QCOMPARE(web->LocationURL(), refused);

        const auto shown = xdesktop::find(xdesktop::visibleWindows(QCoreApplication::applicationPid()),
                                          [](const Window &w) { return w.name == u"failure"; });
        QVERIFY(shown);
        xdesktop::focus(*shown);
        // The link stands below the heading and the reason: the pointer goes down the page's left
        // side until a press takes it (a press on text does nothing).
        for (int y = 90; y <= 200 && web->LocationURL() == refused; y += 10) {
            xdesktop::click(*shown, QPoint(60, y));
            QTest::qWait(500);
        }
        QTRY_COMPARE_WITH_TIMEOUT(web->LocationURL(), QStringLiteral("orvinta:channel?id=cctv5"), 30000);
        QCOMPARE(web->LocationName(), QStringLiteral("own page"));
    }

    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
        writeSettings(QByteArray());
        m_dir->writeBytes(QStringLiteral("bus.conf"), BusConfig);
        m_env = QProcessEnvironment::systemEnvironment();
        m_bus.setProcessEnvironment(m_env);
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + m_dir->file(QStringLiteral("bus.conf")),
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(m_bus.waitForStarted(10000), "dbus-daemon did not start");
        QVERIFY(xdesktop::waitUntil([this] { return m_bus.canReadLine() || m_bus.waitForReadyRead(100); }, 10000));
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_bus.readLine()).trimmed());
        m_program.setProgramDir(m_dir->path());
        m_program.process().setProcessEnvironment(m_env);
    }

    void cleanup()
    {
        m_program.kill();
        for (QProcess *p : {&m_dunst, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
            }
        }
        m_dir.reset();
    }

    // Set, the program ends, started again with a lead time that has come: the desktop's
    // notification tells of it, and its action opens the channel's page.
    void notifiedByTheDesktopAfterARestart()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty())
            QSKIP("needs dunst (scripts/install-deps.sh installs it)");
        m_dunst.setProcessEnvironment(m_env);
        m_dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_dunst.start(QStringLiteral("dunst"), {});
        QVERIFY(m_dunst.waitForStarted(10000));
        QVERIFY(xdesktop::waitUntil([this] { return dunstctl({QStringLiteral("is-paused")}).startsWith(u"false"); }, 10000));

        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY(setReminderOnTheNowPage());
        m_program.kill();

        writeSettings("REMINDMINUTES=60\r\n");
        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY2(xdesktop::waitUntil([this] { return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}) == u"1"; }, 30000),
                 "no notification is shown");
        dunstctl({QStringLiteral("action"), QStringLiteral("0")});
        QVERIFY2(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(channelCaption()); }, 30000),
                 "打开节目单 did not open the channel's page");
        // Acted on, the notification goes to dunst's history.
        QString history;
        xdesktop::waitUntil([&] { return (history = dunstctl({QStringLiteral("history")})).contains(QStringLiteral("即将播出")); }, 10000);
        QVERIFY2(history.contains(QStringLiteral("即将播出")) && history.contains(QStringLiteral("足球之夜"))
                     && history.contains(QStringLiteral("CCTV-5 体育")),
                 qPrintable(history));
        // Told once: not again at the next start.
        m_program.kill();
        QVERIFY(m_program.startAndWaitUntilReady());
        QTest::qWait(5000);
        QCOMPARE(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}), QStringLiteral("0"));
        QCOMPARE(dunstctl({QStringLiteral("history")}).count(QStringLiteral("\"summary\"")), 1);
    }

    // No notification service on the bus: the program's own window, near the panel.
    void ownWindowWithoutANotificationService()
    {
        writeSettings("REMINDMINUTES=60\r\n");
        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY(setReminderOnTheNowPage());
        const auto alert = m_program.waitForWindow([](const Window &w) { return w.name == u"即将播出"; }, 30000);
        QVERIFY2(alert, "the program's own reminder window did not appear");
        const Window panel = *m_program.panel();
        QVERIFY2(alert->geometry.top() >= panel.geometry.bottom() && alert->geometry.right() > panel.geometry.left(),
                 "the reminder window is not below the panel");
        xdesktop::focus(*alert);
        xdesktop::keys({Return});
        QVERIFY2(m_program.waitForWindow([](const Window &w) { return w.name.startsWith(channelCaption()); }, 30000),
                 "打开节目单 did not open the channel's page");
    }

private:
    void writeSettings(const QByteArray &more)
    {
        m_dir->writeBytes(QStringLiteral("UserSettings.dat"), "[DISPALERT]\r\nALERT=0\r\n[XMLTV]\r\nSOURCE1="
                                                                  + m_server.url("/guide.xml").toLatin1() + "\r\n" + more);
    }

    QString dunstctl(const QStringList &arguments)
    {
        QProcess ctl;
        ctl.setProcessEnvironment(m_env);
        ctl.start(QStringLiteral("dunstctl"), arguments);
        ctl.waitForFinished(10000);
        return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
    }

    // The guide is imported at start; 现在播出 through 输入网址…; then into the page from the
    // address box with Tab, past the six links of the page's menu, the channel's name and its ☆,
    // and the titles of the programme on air and the next, to the 提醒我 of 足球之夜.
    bool setReminderOnTheNowPage()
    {
        ListingsStore store(m_dir->file(QStringLiteral("guide.sqlite")));
        if (!xdesktop::waitUntil([&] { return store.open() && store.programmeCount() == 2; }, 30000))
            return fail("the guide was not imported");
        if (!m_program.openAddress(QStringLiteral("orvinta:now")))
            return false;
        const auto browser = m_program.waitForWindow([](const Window &w) { return w.name == u"Browser - 现在播出"; }, 30000);
        if (!browser)
            return fail("现在播出 did not open");
        xdesktop::focus(*browser);
        xdesktop::keys({QStringLiteral("ctrl+l")});
        xdesktop::keys(repeat(QStringLiteral("Tab"), 13));
        xdesktop::keys({Return});
        if (!xdesktop::waitUntil([&] { return store.reminders() && store.reminders()->all().size() == 1; }, 20000))
            return fail("提醒我 set no reminder");
        return store.reminders()->all().first().title == u"足球之夜" ? true : fail("the reminder is for another programme");
    }

    static bool fail(const char *why)
    {
        qWarning("%s", why);
        return false;
    }

    PageServer m_server;
    std::unique_ptr<TempProgramDir> m_dir;
    QProcessEnvironment m_env;
    QProcess m_bus, m_dunst;
    ProgramSession m_program;
};

int main(int argc, char *argv[])
{
    return runEngineTest<TestReminderEndToEnd>(argc, argv, [](const QUrl &url) {
        return url.path() == u"test" ? pageClickingRemind("own")
                                     : QByteArray("<!DOCTYPE html><html><head><title>own page</title></head></html>");
    });
}

#include "tst_reminder_e2e.moc"
