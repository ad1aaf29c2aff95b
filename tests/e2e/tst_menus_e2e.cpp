/*
 * Drives the built program end to end from a fresh copy in a temporary folder. Before each test,
 * init writes two files there: a settings file, and a lower-case tv.dat whose addresses all point
 * at the page server the test owns. The program is started and its menus are walked with key
 * presses. Each outcome is judged by the paths the page server received and, for the custom slot,
 * by what landed in CUSTOM.dat. After each test, cleanup kills the program and drops the folder,
 * so no test sees another's process or files.
 */
#include "profile/ProfileFile.h"
#include "support/PageServer.h"
#include "support/TempProgramDir.h"
#include "support/ProgramSession.h"

#include <QDate>
#include <QProcess>
#include <QtTest>

using namespace windows;
using namespace keys;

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
    // Polls the server's paths for up to 20 seconds. On a timeout it logs every path received, so
    // a failing choice shows what was asked for instead.
    bool serverGot(const QString &path);

    PageServer m_server;
    std::unique_ptr<TempProgramDir> m_dir;
    ProgramSession m_program;
};

void TestMenusEndToEnd::initTestCase()
{
    if (!xdesktop::available())
        QSKIP("needs an X display and xdotool (scripts/run-tests.sh provides them)");
    // A port of zero means the server is not listening, and every address in tv.dat is built from
    // this port.
    QVERIFY(m_server.port() != 0);
}

void TestMenusEndToEnd::init()
{
    m_dir = std::make_unique<TempProgramDir>();
    QVERIFY(xdesktop::copyProgramDir(QStringLiteral(ORVINTA_PROGRAM_DIR), m_dir->path()));
    m_program.setProgramDir(m_dir->path());
    // ALERT=0 under DISPALERT is the value the reminder's check box writes, so the program should
    // start straight into the browser.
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
    // Entries are joined with CRLF, and the last line gets one too.
    m_dir->writeText(QStringLiteral("tv.dat"), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The server outlives each test, so emptying its requests keeps an earlier test's pages out of
    // this test's checks.
    m_server.requests.clear();
}

void TestMenusEndToEnd::cleanup()
{
    // The program is killed before its folder is removed, so nothing runs from a deleted
    // directory.
    m_program.kill();
    m_dir.reset();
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
    QVERIFY(m_program.startAndWaitUntilReady());

    const QDate today = QDate::currentDate();
    const QString yyyy = today.toString(QStringLiteral("yyyy"));
    // The two month forms differ: for 5 March, m is "3" (used by the OTV query) and mm is "03"
    // (used by the CCTV path and the SBN query).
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
    // All choices run in one program session, in order; a failure names the entry.
    for (const Choice &c : choices) {
        QVERIFY2(m_program.choose(c.label, c.keys), c.entry);
        QVERIFY2(serverGot(c.path), c.entry);
    }
    // The expected paths use the date read before the menus were walked. If midnight passed
    // meanwhile, a pass or fail means nothing.
    QVERIFY2(today == QDate::currentDate(), "the run crossed midnight; run it again");
}

void TestMenusEndToEnd::customSlotIsDefinedAndOpensAfterARestart()
{
    // The slot must start undefined, or choosing it would open an address instead of asking for
    // one.
    QVERIFY(!QFile::exists(m_dir->file(QStringLiteral("CUSTOM.dat"))));
    QVERIFY(m_program.startAndWaitUntilReady());

    // 用户自定义 > 1: undefined, so it asks for a title and then for an address.
    const QStringList toSlot1 = repeat(Down, 7) + QStringList{Right, Return};
    const QString title = QStringLiteral("LocalGuide");
    // The address is given without a scheme.
    const QString address = QStringLiteral("127.0.0.1:%1/custom").arg(m_server.port());
    QVERIFY(m_program.defineCustomSlot(toSlot1, title, address));

    const ProfileFile custom(m_dir->path(), QStringLiteral("\\CUSTOM.dat"));
    QCOMPARE(custom.ReadValue(QStringLiteral("1"), QStringLiteral("TITLE"), QString()), title);
    QCOMPARE(custom.ReadValue(QStringLiteral("1"), QStringLiteral("URL"), QString()), address);
    // Defining the slot must only store it: its address must not have been asked for yet.
    QVERIFY2(!m_server.paths().contains(QStringLiteral("/custom")), "defining the slot opened it");

    // Leaving through the menu gives an orderly exit before the second start, unlike cleanup's
    // kill.
    QVERIFY(m_program.exitThroughMenu());

    // Next start: the slot carries the stored title, so choosing it opens the stored address.
    QVERIFY(m_program.startAndWaitUntilReady());
    QVERIFY(m_program.choose(Label1, toSlot1));
    QVERIFY2(serverGot(QStringLiteral("/custom")), "the defined slot did not open its address");
    // A defined slot must open directly, with no input box left showing.
    QVERIFY2(!xdesktop::find(m_program.shown(), isInputBox), "the defined slot asked again");
}

QTEST_GUILESS_MAIN(TestMenusEndToEnd)
#include "tst_menus_e2e.moc"
