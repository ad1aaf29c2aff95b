// The page shown in place of one that failed to load.
#include "web/FailurePage.h"

#include <QtTest>

// Every check here works on the HTML string that failurePageHtml returns.
class TestFailurePage : public QObject
{
    Q_OBJECT
private slots:
    void everyCauseHasItsOwnChineseReason();
    void escapesWhatItShows_data();
    void escapesWhatItShows();
    void linksToTheProgramsOwnPage();
    void forbidsScriptsLoadsAndForms();
};

// Offered first and escaped; only an address of the program's own scheme.
void TestFailurePage::linksToTheProgramsOwnPage()
{
    // The arguments are the cause, the failed address, the engine's text, an optional link of the
    // program's own scheme, and that link's label.
    const QString html = failurePageHtml(LoadFailure::Refused, QStringLiteral("http://a.cn/"), {},
                                         QUrl(QStringLiteral("orvinta:channel?id=a&day=2026-12-13")),
                                         QStringLiteral("在本地节目单中查看“<b>”"));
    // Both the href and the label are HTML-escaped: & becomes &amp;, and the <b> in the label
    // becomes text.
    QVERIFY(html.contains(QStringLiteral("<a href=\"orvinta:channel?id=a&amp;day=2026-12-13\">在本地节目单中查看“&lt;b&gt;”</a>")));
    // The own-scheme link comes before the reload link in the page.
    QVERIFY(html.indexOf(u"orvinta:channel") < html.indexOf(u"重新载入"));
    // A link of another scheme, here file:, is never written as an href.
    QVERIFY(!failurePageHtml(LoadFailure::Refused, QStringLiteral("http://a.cn/"), {}, QUrl(QStringLiteral("file:///etc/")),
                             QStringLiteral("x"))
                 .contains(u"file:///etc/\""));
}

// The page shares the guide pages' frame, not their policy: it has no form to send anywhere.
void TestFailurePage::forbidsScriptsLoadsAndForms()
{
    // The policy allows no scripts, loads or form targets, and only inline style.
    const QString html = failurePageHtml(LoadFailure::Refused, QStringLiteral("http://a.cn/"), QStringLiteral("x"));
    QVERIFY2(html.contains(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" "
                                          "content=\"default-src 'none'; style-src 'unsafe-inline'\">")),
             qPrintable(html));
    // Exactly one policy is present, so no second meta element can loosen it.
    QCOMPARE(html.count(u"Content-Security-Policy"), 1);
}

void TestFailurePage::everyCauseHasItsOwnChineseReason()
{
    QSet<QString> reasons;
    // All seven causes are listed. Each reason must contain a character in the CJK block
    // U+4E00–U+9FFF.
    for (LoadFailure failure : {LoadFailure::Other, LoadFailure::NoSuchHost, LoadFailure::Refused, LoadFailure::TimedOut,
                                LoadFailure::Tls, LoadFailure::BlockedPort, LoadFailure::Crashed}) {
        const QString reason = loadFailureReason(failure);
        QVERIFY(reason.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
        reasons.insert(reason);
    }
    // Seven distinct entries in the set prove that no two causes share a reason.
    QCOMPARE(reasons.size(), 7);
    QVERIFY(failurePageHtml(LoadFailure::Crashed, QStringLiteral("http://a.cn/"), {}).contains(u"网页意外关闭…"));
}

void TestFailurePage::escapesWhatItShows_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<bool>("reloadLink");
    // The address carries a script tag and both quote kinds.
    QTest::newRow("markup in the address") << "http://a.cn/<script>alert(1)</script>\"'" << "" << true;
    QTest::newRow("markup in the engine's text") << "http://a.cn/" << "<img src=x onerror=alert(1)>" << true;
    // A javascript: address is shown as text but gets no reload link at all.
    QTest::newRow("a script address") << "javascript:alert(1)" << "" << false;
    // An escaped quote cannot close the href and add an event attribute.
    QTest::newRow("a quote ends no attribute") << "http://a.cn/\" onmouseover=\"alert(1)" << "" << true;
}

void TestFailurePage::escapesWhatItShows()
{
    QFETCH(QString, address);
    QFETCH(QString, engineText);
    QFETCH(bool, reloadLink);
    const QString html = failurePageHtml(LoadFailure::Refused, address, engineText);
    QVERIFY(!html.contains(u"<script"));
    QVERIFY(!html.contains(u"<img"));
    QVERIFY(!html.contains(u"\" onmouseover"));
    // The address still appears, escaped, so the user sees what failed.
    QVERIFY(html.contains(address.toHtmlEscaped()));
    QCOMPARE(html.contains(u"<a href="), reloadLink);
    QVERIFY(!html.contains(u"href=\"javascript"));
    if (!engineText.isEmpty())
        QVERIFY(html.contains(engineText.toHtmlEscaped()));
}

// Only strings are built here, so no application object is created.
QTEST_APPLESS_MAIN(TestFailurePage)
#include "tst_failure_page.moc"
