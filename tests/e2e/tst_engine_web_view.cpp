#include "browser/EngineWebView.h"
#include "platform/Failure.h"
#include "support/PageServer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

class TestEngineWebView : public QObject
{
    Q_OBJECT
private slots:
    void loadsAPageFromALocalServer();
    void refusesAnAddressItCannotTake();
    void samePageNavigationsComplete();
};

void TestEngineWebView::loadsAPageFromALocalServer()
{
    PageServer server;
    QVERIFY(server.port() != 0);
    EngineWebView web;
    web.widget()->resize(640, 480);
    web.widget()->show();
    QSignalSpy busy(&web, &WebView::busyChanged);
    QSignalSpy completed(&web, &WebView::NavigateComplete2);

    // Without a scheme the address opens as http://.
    const QString address = QStringLiteral("127.0.0.1:%1/guide.html").arg(server.port());
    web.Navigate(address);
    QVERIFY(web.Busy()); // from the call on, not only once the engine has started
    QTRY_VERIFY_WITH_TIMEOUT(completed.size() >= 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(web.LocationName(), QStringLiteral("今日节目 Guide"), 10000);
    QCOMPARE(web.LocationURL(), QStringLiteral("http://") + address);
    QVERIFY(!web.Busy());
    QVERIFY(busy.size() >= 2);
    QCOMPARE(busy.first().first().toBool(), true);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(server.requests.contains(QStringLiteral("GET /guide.html HTTP/1.1")));
}

void TestEngineWebView::refusesAnAddressItCannotTake()
{
    EngineWebView web;
    QVERIFY_THROWS_EXCEPTION(Failure, web.Navigate(QStringLiteral("http://")));
    // Operations with nothing to act on do nothing.
    web.GoBack();
    web.Stop();
    QVERIFY(!web.Busy());
}

void TestEngineWebView::samePageNavigationsComplete()
{
    PageServer server;
    EngineWebView web;
    web.widget()->resize(640, 480);
    web.widget()->show();
    QSignalSpy completed(&web, &WebView::NavigateComplete2);
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    web.Navigate(origin + QStringLiteral("/guide.html"));
    QTRY_VERIFY_WITH_TIMEOUT(completed.size() >= 1 && !web.Busy(), 60000);

    // A fragment of the page shown: no load, but the address changes and the navigation completes.
    completed.clear();
    web.Navigate(origin + QStringLiteral("/guide.html#later"));
    QTRY_VERIFY_WITH_TIMEOUT(completed.size() >= 1, 10000);
    QCOMPARE(web.LocationURL(), origin + QStringLiteral("/guide.html#later"));
    QTRY_VERIFY_WITH_TIMEOUT(!web.Busy(), 10000);

    // The page's own script moves to another address.
    completed.clear();
    web.view()->page()->runJavaScript(QStringLiteral("history.pushState({}, '', '/pushed.html')"));
    QTRY_VERIFY_WITH_TIMEOUT(completed.size() >= 1, 10000);
    QCOMPARE(web.LocationURL(), origin + QStringLiteral("/pushed.html"));
    QVERIFY(!web.Busy());
    // Nothing was loaded again (the engine may ask for a favicon on its own).
    QCOMPARE(server.paths().filter(QStringLiteral(".html")), QStringList{QStringLiteral("/guide.html")});

    // The address shown, once more: the engine loads it again, and the view does not stay busy.
    completed.clear();
    web.Navigate(web.LocationURL());
    QVERIFY(web.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(completed.size() >= 1 && !web.Busy(), 10000);
}

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEngineWebView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_web_view.moc"
