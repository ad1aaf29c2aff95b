// The XMLTV guide in the real program and the real web engine: a source on a local server is
// imported at start, its pages open in the browser window and print to a PDF file, and web
// content cannot reach them.
#include "listings/store/ListingsStore.h"
#include "web/WebEngine.h"
#include "web/WebView.h"
#include "support/EngineTestMain.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"
#include "support/TempProgramDir.h"

#include <QApplication>
#include <QStringEncoder>
#include <QtTest>

#include <atomic>

using namespace windows;
using namespace keys;

namespace {
// The status bar menu: 今天的节目, 明天的节目, 后天的节目, 其他日期…, separator, 输入网址….
const QStringList Tomorrow = {Down, Down, Return};
// The guide menu drops from "电视节目预告" (Label1); this walks it to CCTV5.
const QStringList ToCctv5 = QStringList{Down, Right} + repeat(Down, 8) + QStringList{Return};

QString dayHeading(const QDate &day)
{
    return QStringLiteral("Browser - CCTV-5 体育 %1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QString xmltvTime(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

// Today's and tomorrow's programmes of one channel, at local noon, gzip-compressed.
QByteArray guideFile()
{
    const QDate today = QDate::currentDate();
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                                 "<channel id=\"cctv5.cctv.cn\"><display-name lang=\"zh\">CCTV-5 体育</display-name></channel>\n");
    const char16_t *titles[] = {u"今日足球", u"明日足球"};
    for (int d = 0; d < 2; ++d) {
        const QDateTime noon(today.addDays(d), QTime(12, 0));
        xml += QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"cctv5.cctv.cn\"><title lang=\"zh\">%3</title></programme>\n")
                   .arg(xmltvTime(noon), xmltvTime(noon.addSecs(3600)), QString::fromUtf16(titles[d]));
    }
    xml += QStringLiteral("</tv>\n");
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    gzip.write(xml.toUtf8());
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    return gzip.readAllStandardOutput();
}

// A web page that tries every way to reach the program's own pages.
const QByteArray Attack = "<!DOCTYPE html><html><head><title>attack</title></head><body>"
                          "<a id=\"l\" href=\"orvinta:channels\">link</a>"
                          "<iframe src=\"orvinta:channels\"></iframe><img src=\"orvinta:search?q=x\">"
                          "<script>"
                          "fetch('orvinta:channels').then(() => document.title = 'fetched',"
                          " () => document.title = 'refused');"
                          "document.getElementById('l').click();"
                          "</script></body></html>";

std::atomic<int> ownPagesServed{0};
} // namespace

class TestGuideEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!xdesktop::available())
            QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
        m_server.setPage("/attack.html", Attack);
        m_server.setResponse("/guide.xml.gz", PageServer::ok("application/gzip", guideFile(), "ETag: \"1\"\r\n"));
    }

    void webContentCannotReachTheGuidePages()
    {
        QWidget window;
        window.resize(800, 600);
        WebView *web = webengine::create(&window);
        web->widget()->setGeometry(0, 0, 800, 600);
        window.show();
        web->Navigate(m_server.url("/attack.html"));
        QTRY_VERIFY_WITH_TIMEOUT(web->LocationName() == u"refused" || web->LocationName() == u"fetched", 30000);
        QCOMPARE(web->LocationName(), QStringLiteral("refused"));
        // The link's click had its chance too: the page stays, the scheme was never asked.
        QTest::qWait(1000);
        QVERIFY(web->LocationURL().startsWith(QStringLiteral("http://127.0.0.1")));
        QCOMPARE(ownPagesServed.load(), 0);

        // The program itself opens them.
        web->Navigate(QStringLiteral("orvinta:channels"));
        QTRY_COMPARE_WITH_TIMEOUT(web->LocationName(), QStringLiteral("全部频道"), 30000);
        QCOMPARE(ownPagesServed.load(), 1);
    }

    void sourceImportedAtStartAndShownForTomorrow()
    {
        TempProgramDir dir;
        QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), dir.path()));
        dir.writeBytes(QStringLiteral("UserSettings.dat"),
                       "[DISPALERT]\r\nALERT=0\r\n[XMLTV]\r\nSOURCE1=" + m_server.url("/guide.xml.gz").toLatin1() + "\r\n");
        ProgramSession program;
        program.setProgramDir(dir.path());
        QVERIFY(program.startAndWaitUntilReady());

        // The source was never checked: it is fetched and imported at start, in the background.
        QVERIFY(xdesktop::waitUntil([&] { return m_server.paths().contains(QStringLiteral("/guide.xml.gz")); }, 30000));
        ListingsStore store(dir.file(QStringLiteral("guide.sqlite")));
        QVERIFY(xdesktop::waitUntil([&] { return store.open() && store.programmeCount() == 2; }, 30000));

        // The panel's CCTV5 opens the guide's channel for today (channels.dat names it).
        QVERIFY(program.choose(Label1, ToCctv5));
        const QString today = dayHeading(QDate::currentDate());
        QVERIFY2(program.waitForWindow([&](const Window &w) { return w.name.startsWith(today); }, 30000), qPrintable(today));

        // Tomorrow, from the status bar; then the channel's page follows that day.
        QVERIFY(program.chooseFromStatusBar(Tomorrow));
        QVERIFY(program.openAddress(QStringLiteral("orvinta:channel?id=cctv5.cctv.cn")));
        const QString heading = dayHeading(QDate::currentDate().addDays(1));
        QVERIFY2(program.waitForWindow([&](const Window &w) { return w.name.startsWith(heading); }, 30000),
                 qPrintable(heading));

        // A two-character search (typed percent-encoded: the keyboard of the test types no Chinese).
        QVERIFY(program.openAddress(QStringLiteral("orvinta:search?q=%E8%B6%B3%E7%90%83")));
        QVERIFY(program.waitForWindow([](const Window &w) { return w.name == u"Browser - 搜索节目：足球"; }, 30000));
        QVERIFY(store.search(QStringLiteral("足球"), 0, 10).size() == 2);

        // Printed to a PDF file as any page: Ctrl+P, Qt's dialog, its file printer (the last).
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("guide.pdf"));
        const auto browser = xdesktop::find(program.shown(), isBrowser);
        QVERIFY(browser);
        xdesktop::focus(*browser);
        xdesktop::keys({QStringLiteral("ctrl+p")});
        const auto dialog = program.waitForWindow([](const Window &w) { return w.name == u"打印"; }, 30000);
        QVERIFY(dialog);
        xdesktop::focus(*dialog);
        xdesktop::keys({QStringLiteral("End"), QStringLiteral("alt+f"), QStringLiteral("ctrl+a")});
        xdesktop::type(pdf);
        xdesktop::keys({Return});
        QVERIFY(program.waitUntilGone(*dialog));
        QByteArray printed;
        QVERIFY(xdesktop::waitUntil([&] {
            QFile file(pdf);
            printed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return printed.contains("%%EOF");
        }, 60000));
        // The document is the search page: its title, in UTF-16 as PDF keeps it.
        const QByteArray title = QStringEncoder(QStringEncoder::Utf16BE)(QStringLiteral("搜索节目：足球"));
        QVERIFY2(printed.contains("FEFF" + title.toHex().toUpper()), printed.left(300).constData());
        program.kill();
    }

private:
    PageServer m_server;
};

int main(int argc, char *argv[])
{
    return runEngineTest<TestGuideEndToEnd>(argc, argv, [](const QUrl &url) {
        ++ownPagesServed;
        return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>全部频道</title></head>"
                              "<body>%1</body></html>")
            .arg(url.toString().toHtmlEscaped()).toUtf8();
    });
}

#include "tst_guide_e2e.moc"
