// Zoom in the real program, measured on the page as a screen reader finds it: Ctrl++ and Ctrl+=
// pressed with the pointer over the page, Ctrl and the wheel, the level kept across a restart,
// and Ctrl+0 back to 100 %.
#include "support/AccessibilityBus.h"
#include "support/ProgramSession.h"
#include "support/TempProgramDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace windows;

class TestZoomEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xdesktop::available() || !xdesktop::windowManagerRuns())
            QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
        if (const QString missing = AccessibilityBus::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir.path()));
        m_dir.writeBytes(QStringLiteral("UserSettings.dat"), "[DISPALERT]\r\nALERT=0\r\n");
        QVERIFY(m_bus.start());
        m_program.setProgramDir(m_dir.path());
        m_program.process().setProcessEnvironment(m_bus.programEnvironment());
    }

    void cleanupTestCase()
    {
        m_program.kill();
        m_bus.stop();
    }

    void keysAndWheelZoomThePageAndTheLevelStays()
    {
        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY(openNowPage());
        const int plain = menuLinkWidth();
        QVERIFY(plain > 0);

        // Over the page, as a person reads it: the keys go to the window, not to the page.
        const auto browser = xdesktop::find(m_program.shown(), isBrowser);
        QVERIFY(browser);
        xdesktop::click(*browser, QPoint(browser->geometry.width() / 3, browser->geometry.height() / 2));
        xdesktop::keys({QStringLiteral("ctrl+plus")});
        xdesktop::keys({QStringLiteral("ctrl+equal")});
        QVERIFY(widthBecomes(plain, 1.25));

        xdesktop::run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                                                 QStringLiteral("5"), QStringLiteral("keyup"), QStringLiteral("ctrl")});
        QVERIFY(widthBecomes(plain, 1.10));

        QVERIFY(m_program.exitThroughMenu());
        QVERIFY(m_program.startAndWaitUntilReady());
        QVERIFY(openNowPage());
        QVERIFY(widthBecomes(plain, 1.10));

        xdesktop::keys({QStringLiteral("ctrl+0")});
        QVERIFY(widthBecomes(plain, 1.0));
    }

private:
    bool openNowPage()
    {
        return m_program.openAddress(QStringLiteral("orvinta:now"))
            && m_program.waitForWindow([](const Window &w) { return w.name == BrowserPrefix + QStringLiteral("现在播出"); }, 30000);
    }

    // The width of the pages' first menu link, 节目表, on the screen.
    int menuLinkWidth() const
    {
        const AccessibilityBus::Reading reading = m_bus.read(QStringLiteral("atspi_grid.py"), {QStringLiteral("page"), QStringLiteral("现在播出")});
        const QJsonArray links = QJsonDocument::fromJson(reading.lines.value(0)).object().value(u"links").toArray();
        for (const QJsonValue &link : links)
            if (link.toArray().at(0).toString() == u"节目表")
                return link.toArray().at(3).toInt();
        return 0;
    }

    bool widthBecomes(int plain, double factor) const
    {
        int width = 0;
        const bool reached = xdesktop::waitUntil([&] {
            width = menuLinkWidth();
            return std::abs(width - plain * factor) <= plain * 0.05 + 1;
        }, 20000);
        if (!reached)
            qWarning("节目表 is %d px wide, %d at 100 %%, not %.2f times that", width, plain, factor);
        return reached;
    }

    TempProgramDir m_dir;
    AccessibilityBus m_bus;
    ProgramSession m_program;
};

QTEST_MAIN(TestZoomEndToEnd)
#include "tst_zoom_e2e.moc"
