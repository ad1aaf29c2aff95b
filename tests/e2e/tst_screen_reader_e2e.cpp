// What a screen reader gets of the pages over AT-SPI: a web page from the test's server and one of
// the program's own pages, read (headings, text, links, fields) and a link followed by its action.
#include "support/AccessibilityBus.h"
#include "support/PageServer.h"
#include "support/ProgramSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace windows;

namespace {
// Served at /news.html for the "web page" row, which expects this heading, this paragraph, both
// link texts and an input field; its first link points at /tomorrow.html, so following it must
// reach the server.
const QByteArray NewsPage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>今晚节目</title></head><body>"
    "<h1>今晚的节目</h1><p>19:00 新闻联播，19:30 焦点访谈。</p>"
    "<p><a href=\"/tomorrow.html\">明天的节目</a> <a href=\"/sports.html\">体育频道</a></p>"
    "<form><input name=\"q\" aria-label=\"查找节目\"></form></body></html>").toUtf8();
// Target of NewsPage's first link; its title is what the browser caption should show after the
// jump, "Browser - 明天节目" in the data row.
const QByteArray TomorrowPage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>明天节目</title></head><body>"
    "<h1>明天</h1></body></html>").toUtf8();

// Turns a JSON array of strings into a list; a value that is not an array gives an empty list, and
// a non-string item gives an empty string.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}
} // namespace

class TestScreenReaderEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    // Skips every row when the X display, window manager or AT-SPI tools are missing; otherwise it
    // registers both pages once for all rows.
    void initTestCase();
    void init();
    void cleanup();
    void readsThePageAndFollowsALink_data();
    void readsThePageAndFollowsALink();

private:
    // Outlives the rows, so the pages set in initTestCase serve each row.
    PageServer m_server;
    // A fresh program directory per row, dropped in cleanup only after the program is killed.
    std::unique_ptr<QTemporaryDir> m_dir;
    AccessibilityBus m_bus;
    ProgramSession m_program;
};

void TestScreenReaderEndToEnd::initTestCase()
{
    if (!xdesktop::available() || !xdesktop::windowManagerRuns())
        QSKIP("needs an X display with a window manager and xdotool (scripts/run-tests.sh provides them)");
    if (const QString missing = AccessibilityBus::missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_server.setPage("/news.html", NewsPage);
    m_server.setPage("/tomorrow.html", TomorrowPage);
}

void TestScreenReaderEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each row starts from an untouched copy of the built program.
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
    QFile settings(m_dir->filePath(QStringLiteral("UserSettings.dat")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // With ALERT=0 the reminder stays away and the browser comes up directly, as the startup test
    // checks.
    settings.write("[DISPALERT]\r\nALERT=0\r\n");
    settings.close();
    // The bus must run before the program starts, so that the environment given to the process
    // points at it.
    QVERIFY(m_bus.start());
    m_program.setProgramDir(m_dir->path());
    m_program.process().setProcessEnvironment(m_bus.programEnvironment());
    QVERIFY(m_program.startAndWaitUntilReady());
}

void TestScreenReaderEndToEnd::cleanup()
{
    // The program is killed before the bus it talks to stops and before its directory is removed.
    m_program.kill();
    m_bus.stop();
    m_dir.reset();
}

void TestScreenReaderEndToEnd::readsThePageAndFollowsALink_data()
{
    QTest::addColumn<QString>("address");      // a path of the server, or the program's own address
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("paragraph");    // the start of one
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("field");        // the role of a form field the page holds
    QTest::addColumn<QString>("nextCaption");  // the browser's caption after the first link
    QTest::addColumn<QString>("nextRequest");  // what the server is asked for then, if anything

    QTest::newRow("web page") << "/news.html" << "今晚节目" << "今晚的节目" << "19:00 新闻联播，19:30 焦点访谈。"
                              << QStringList{"明天的节目", "体育频道"} << "entry" << "Browser - 明天节目"
                              << "/tomorrow.html";
    QTest::newRow("program page") << "orvinta:channels" << "全部频道" << "全部频道" << "还没有节目单。"
                                  << QStringList{"搜索节目", "节目表", "现在播出", "我的频道", "全部频道", "我的提醒"} << "entry"
                                  << "Browser - 搜索节目" << QString();
}

void TestScreenReaderEndToEnd::readsThePageAndFollowsALink()
{
    QFETCH(QString, address);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, paragraph);
    QFETCH(QStringList, links);
    QFETCH(QString, field);
    QFETCH(QString, nextCaption);
    QFETCH(QString, nextRequest);

    // An address starting with '/' is a server path and becomes a full server URL; any other, such
    // as orvinta:channels, is opened as it stands.
    QVERIFY(m_program.openAddress(address.startsWith(u'/') ? m_server.url(address.toLatin1().constData()) : address));
    QVERIFY2(m_program.waitForWindow([&](const Window &w) { return w.name == BrowserPrefix + title; }, 30000),
             qPrintable(title));

    // The reader finds the page, reads it and follows its first link.
    const AccessibilityBus::Reading reading = m_bus.read(QStringLiteral("atspi_page.py"), {heading, links.first()});
    // On failure, the script's output lines are the message.
    QVERIFY2(reading.exitCode == 0, reading.lines.join('\n').constData());
    // The script must print at least two lines; only the first, a JSON object describing the page,
    // is parsed here.
    QVERIFY(reading.lines.size() >= 2);
    const QJsonObject page = QJsonDocument::fromJson(reading.lines.at(0)).object();

    // A window of the program's application holds the page, where the reader finds it again.
    const QStringList path = strings(page.value(u"path"));
    // The page's accessible path must start at the application, pass through a frame or window,
    // and go at least one level deeper.
    QVERIFY2(path.size() >= 3 && path.first() == u"application" && (path.at(1) == u"frame" || path.at(1) == u"window"),
             qPrintable(path.join(u'/')));
    // Exactly one window must hold the page, and its index must equal the index the reader reached
    // the page through.
    QCOMPARE(page.value(u"windowAt").toArray().size(), 1);
    QCOMPARE(page.value(u"windowIndex").toInt(), page.value(u"windowAt").toArray().at(0).toInt());
    QCOMPARE(page.value(u"window").toString(), title);
    QCOMPARE(page.value(u"document").toString(), title);

    QVERIFY(strings(page.value(u"headings")).contains(heading));
    const QStringList paragraphs = strings(page.value(u"paragraphs"));
    // Matched by prefix, so a paragraph that goes on past the expected start still counts.
    QVERIFY2(std::any_of(paragraphs.begin(), paragraphs.end(), [&](const QString &p) { return p.startsWith(paragraph); }),
             qPrintable(paragraphs.join(u'|')));
    const QJsonObject pageLinks = page.value(u"links").toObject();
    for (const QString &link : links) {
        const QStringList actions = strings(pageLinks.value(link));
        // A link absent from the reading yields an empty action list and fails here.
        QVERIFY2(actions.contains(u"jump") || actions.contains(u"click"), qPrintable(link));
    }
    bool hasField = false;
    // Each field is an array whose first element is its role, for example "entry" for the search
    // input.
    for (const QJsonValue &f : page.value(u"fields").toArray())
        hasField = hasField || f.toArray().at(0).toString() == field;
    QVERIFY2(hasField, QJsonDocument(page.value(u"fields").toArray()).toJson().constData());

    // The link's action took the browser there.
    QVERIFY2(m_program.waitForWindow([&](const Window &w) { return w.name == nextCaption; }, 30000), qPrintable(nextCaption));
    // The program page's links never reach the server, so its row leaves nextRequest empty and
    // only the caption is checked.
    if (!nextRequest.isEmpty())
        QVERIFY(m_server.paths().contains(nextRequest));
}

QTEST_MAIN(TestScreenReaderEndToEnd)
#include "tst_screen_reader_e2e.moc"
