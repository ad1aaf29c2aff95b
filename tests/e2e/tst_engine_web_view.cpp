// The web view of the engine this build was made with, against a page server on 127.0.0.1.
#include "web/WebEngine.h"
#include "web/WebView.h"
#include "platform/Failure.h"
#include "support/FreshHome.h"
#include "support/PageServer.h"
#include "support/XDesktop.h"

#ifdef ORVINTA_WEB_ENGINE_webkitgtk
#include "web/webkitgtk/WebKitGtkWebView.h"
#include "web/webkitgtk/WebKitPrintPreview.h"
using EngineView = WebKitGtkWebView;
#else
#include "web/qtwebengine/EngineWebView.h"
#include <QWebEngineView>
using EngineView = EngineWebView;
#endif

#include <QApplication>
#include <optional>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {
// Title of the guide page the server sends; loadGuide counts a load as done only once the view's
// LocationName equals it.
const QString GuideTitle = QStringLiteral("今日节目 Guide");

// Acts on the next modal dialog of the given kind once it is up, as a person would.
// The watcher goes once it has acted; a test that expects no dialog deletes it.
template <typename Dialog>
QPointer<QTimer> whenDialogShows(const std::function<bool(Dialog *)> &act)
{
    // Parented to qApp, so a watcher that never acts lives until the application ends; one that
    // acts removes itself with deleteLater.
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    // act is captured by value, but its own captures are usually references to the caller's
    // locals, so the caller must still be running while the timer can fire. Here that holds
    // because the dialogs open inside ExecWB and are closed before it returns.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // The dialog runs its own event loop inside the call that opened it, so the test cannot
        // act on it in line; this timer fires from inside that loop every 50 ms.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // When act returns false, for example because a child widget is not built yet or the
        // preview has no pages, the timer keeps polling; only a true return ends it.
        if (dialog && dialog->isVisible() && act(dialog))
            poll->deleteLater();
    });
    poll->start();
    return poll;
}

// An address on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 takes a free port. The probe closes when it goes out of scope, so
    // connections to that port are then refused, which the failed-load rows rely on.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A server of plain HTTP alone: whatever comes, a TLS greeting too, it answers as web servers do,
// with 400 Bad Request, and hangs up.
class PlainHttpServer : public QTcpServer
{
public:
    PlainHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every queued connection, since one newConnection signal can stand for several.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The request is discarded unread; every request gets the same reply.
                    socket->readAll();
                    socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
                    // disconnectFromHost closes only after the written reply has gone out; the
                    // disconnected connection below then deletes the socket.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Listens at construction on any free local port, so serverPort() is already known when
        // the _data functions build their rows.
        listen(QHostAddress::LocalHost);
    }
};
} // namespace

// Runs against whichever engine the build chose, through the WebView interface. Tests that need
// engine-only calls cast to EngineView or WebKitGtkWebView, or are compiled in only for one
// engine.
class TestEngineWebView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadRaisesItsEventsInOrder();
    void failedLoadCompletesOnceAndEndsBusy();
    void samePageNavigationCompletesWithoutALoad();
    void refusesAnAddressItCannotTake();
    void saveWritesAnMhtmlFileHoldingThePage();
    void previewShowsThePrintedPages();
    void previewOfALongPageHoldsOnlyThePagesLookedAt();
    void printingToAPdfFileGivesPages();
    void findFindsTheText();
    void navigationCompletesOnce_data();
    void navigationCompletesOnce();
    void crashedPageIsAFailureNotAHang_data();
    void crashedPageIsAFailureNotAHang();
    void failurePageSaysWhyInChinese_data();
    void failurePageSaysWhyInChinese();
    void newWindowOpensOnlyWebAddresses_data();
    void newWindowOpensOnlyWebAddresses();
    void downloadsOnlyWhatTheUserAsksFor_data();
    void downloadsOnlyWhatTheUserAsksFor();
    void printsThroughQtsDialogWithoutASecondOne();

private:
    QString guideAddress() const { return QStringLiteral("127.0.0.1:%1/guide.html").arg(m_server.port()); }
    bool loadGuide();
    QString pageAddress(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(QLatin1String(path)); }
    // Waits for a request for the path after the ones made so far (counted when asked).
    void waitForRequest(const char *path)
    {
        // Passes once the server's log holds the path more times than countRequests recorded. For
        // example, if the path was logged twice before, the wait ends at the third request.
        // Without a prior countRequests the baseline is 0, and any earlier request would satisfy
        // the wait.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.paths().count(QLatin1String(path)) > m_requestsBefore.value(path), 30000);
    }
    // Adds one per logged request, so m_requestsBefore must be cleared first or the counts double.
    void countRequests() { for (const QString &p : m_server.paths()) m_requestsBefore[p.toLatin1()] += 1; }
    // Request counts per path as recorded by countRequests; a path absent here counts as 0.
    QHash<QByteArray, int> m_requestsBefore;

    PageServer m_server;
    // A member, so it is already listening when failurePageSaysWhyInChinese_data reads its port.
    PlainHttpServer m_plainServer;
    // Owns the view widget. Resetting it in cleanup destroys the view, which is why m_web is set
    // back to null there.
    std::unique_ptr<QWidget> m_window;
    WebView *m_web = nullptr;
    // The order in which the view reported busy, idle and complete, filled by the connections made
    // in init.
    QStringList m_events;
};

void TestEngineWebView::initTestCase()
{
    // main chooses the offscreen platform when there is no display; these tests need real windows,
    // so they skip.
    if (QGuiApplication::platformName() == u"offscreen")
        QSKIP("needs an X display (scripts/run-tests.sh provides one)");
    // Every test navigates to this server, so it must have a port before any of them run.
    QVERIFY(m_server.port() != 0);
}

void TestEngineWebView::init()
{
    // A new window and view for each test function, so history, events and signal connections do
    // not carry over between tests.
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    // webengine::create builds the view of the engine this build was made with, as a child of the
    // window.
    m_web = webengine::create(m_window.get());
    m_web->widget()->setGeometry(0, 0, 800, 600);
    m_window->show();
    m_events.clear();
    // The context object is this, and the view dies with the window, so these connections end with
    // each test function.
    connect(m_web, &WebView::busyChanged, this, [this](bool busy) { m_events << (busy ? "busy" : "idle"); });
    connect(m_web, &WebView::NavigateComplete2, this, [this] { m_events << QStringLiteral("complete"); });
}

void TestEngineWebView::cleanup()
{
    m_window.reset();
    m_web = nullptr;
}

// Returns false if either wait times out. The title is checked separately, with its own timeout,
// after the navigation has completed and the view is idle.
bool TestEngineWebView::loadGuide()
{
    m_web->Navigate(guideAddress());
    return QTest::qWaitFor([this] { return m_events.contains(u"complete") && !m_web->Busy(); }, 60000)
        && QTest::qWaitFor([this] { return m_web->LocationName() == GuideTitle; }, 10000);
}

void TestEngineWebView::loadRaisesItsEventsInOrder()
{
    // Without a scheme the address opens as http://; Busy holds from Navigate on.
    m_web->Navigate(guideAddress());
    // Checked at once after Navigate, before the event loop runs, so Busy must be set
    // synchronously by Navigate itself.
    QVERIFY(m_web->Busy());
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"complete"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(m_web->LocationName(), GuideTitle, 10000);
    // Exactly one of each event, in this order; a repeated complete or a late busy would fail
    // here.
    QCOMPARE(m_events, QStringList({"busy", "idle", "complete"}));
    QVERIFY(!m_web->Busy());
    QCOMPARE(m_web->LocationURL(), QStringLiteral("http://") + guideAddress());
    QVERIFY(m_server.paths().contains(QStringLiteral("/guide.html")));

    // Back and forward with history; with none they do nothing.
    m_web->Navigate(guideAddress() + QStringLiteral("?day=2"));
    QTRY_VERIFY_WITH_TIMEOUT(m_web->LocationURL().endsWith(u"?day=2") && !m_web->Busy(), 60000);
    m_web->GoBack();
    QTRY_VERIFY_WITH_TIMEOUT(m_web->LocationURL() == QStringLiteral("http://") + guideAddress() && !m_web->Busy(), 60000);
    m_web->GoForward();
    QTRY_VERIFY_WITH_TIMEOUT(m_web->LocationURL().endsWith(u"?day=2") && !m_web->Busy(), 60000);
    // No forward history is left, so this call must leave the address as it is; the 200 ms wait
    // gives a wrong navigation time to show.
    m_web->GoForward();
    QTest::qWait(200);
    QVERIFY(m_web->LocationURL().endsWith(u"?day=2"));
}

void TestEngineWebView::failedLoadCompletesOnceAndEndsBusy()
{
    // The port is closed, so the connection is refused and the load fails.
    const QString address = QStringLiteral("http://127.0.0.1:%1/nothing.html").arg(closedPort());
    m_web->Navigate(address);
    QVERIFY(m_web->Busy());
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"complete") && !m_web->Busy(), 60000);
    // Gives a late second complete or busy time to arrive before the exact comparison.
    QTest::qWait(500); // nothing more is to come
    QCOMPARE(m_events, QStringList({"busy", "idle", "complete"}));
    // The address box would show what failed, so that the user can correct it.
    QCOMPARE(m_web->LocationURL(), address);
}

void TestEngineWebView::samePageNavigationCompletesWithoutALoad()
{
    QVERIFY(loadGuide());
    // Pages asked for (the engine may ask for a favicon on its own).
    const auto pages = [this] { return m_server.paths().filter(QStringLiteral(".html")).size(); };
    const int requests = pages();

    // A fragment of the page shown: no load, but the address changes and the navigation completes.
    m_events.clear();
    // Only the fragment differs from the page shown.
    m_web->Navigate(guideAddress() + QStringLiteral("#later"));
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"complete"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_web->Busy(), 10000);
    QCOMPARE(m_events.count(u"complete"), 1);
    QCOMPARE(m_web->LocationURL(), QStringLiteral("http://") + guideAddress() + QStringLiteral("#later"));
    // The same number of .html requests as before proves the fragment was served from the page
    // already loaded.
    QCOMPARE(pages(), requests); // no second request

#ifdef ORVINTA_WEB_ENGINE_qtwebengine
    // The page's own script moves to another address.
    m_events.clear();
    // Only the QtWebEngine view exposes its page for running script, so this part is compiled for
    // that engine alone.
    qobject_cast<EngineWebView *>(m_web)->view()->page()->runJavaScript(
        QStringLiteral("history.pushState({}, '', '/pushed.html')"));
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"complete"), 10000);
    QCOMPARE(m_web->LocationURL(), QStringLiteral("http://127.0.0.1:%1/pushed.html").arg(m_server.port()));
    QVERIFY(!m_web->Busy());
    QCOMPARE(pages(), requests);
#endif

    // The address shown, once more: the engine loads it again, and the view does not stay busy.
    m_events.clear();
    // Navigating to the very address shown must still load it and still end busy.
    m_web->Navigate(m_web->LocationURL());
    QVERIFY(m_web->Busy());
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"complete") && !m_web->Busy(), 30000);
}

void TestEngineWebView::refusesAnAddressItCannotTake()
{
    // An address with a scheme and no host cannot be loaded, and Navigate throws Failure for it.
    QVERIFY_THROWS_EXCEPTION(Failure, m_web->Navigate(QStringLiteral("http://")));
    // Operations with nothing to act on do nothing.
    m_web->GoBack();
    m_web->GoForward();
    m_web->Stop();
    QVERIFY(!m_web->Busy());
    // With no page loaded, none of these calls emitted an event or set Busy.
    QVERIFY(m_events.isEmpty());
}

void TestEngineWebView::saveWritesAnMhtmlFileHoldingThePage()
{
    QVERIFY(loadGuide());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("节目.mhtml"));
    whenDialogShows<QFileDialog>([&](QFileDialog *dialog) {
        // fileNameEdit is the object name of the name field in Qt's own widget dialog; until it
        // exists the watcher returns false and polls again.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        dialog->setDirectory(dir.path());
        name->setText(QFileInfo(path).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    // SaveAs with PromptUser opens the file dialog; the watcher above answers it.
    m_web->ExecWB(WebView::SaveAs, WebView::PromptUser);
    QByteArray saved;
    // The file may still be being written, so it is read again until it holds text from the page
    // and ends with the closing MIME boundary.
    const bool whole = QTest::qWaitFor([&] {
        QFile file(path);
        saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return saved.contains("19:00") && saved.trimmed().endsWith("--"); // the closing boundary
    }, 30000);
    // On failure the message shows the first 2000 bytes of what was read.
    QVERIFY2(whole, saved.left(2000).constData());
    QVERIFY(saved.toLower().contains("multipart/related"));
    // The file must carry the page's address with the scheme added.
    QVERIFY(saved.contains(QStringLiteral("http://%1").arg(guideAddress()).toUtf8()));
}

void TestEngineWebView::previewShowsThePrintedPages()
{
    QVERIFY(loadGuide());
    // Starts at -1 so that a preview which never showed, or never acted, fails the check below.
    int pages = -1;
    QImage shown;
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    bool toolbarWhole = false;
    // With WebKitGTK the preview is the WebKitPrintPreview dialog, not Qt's; pages arrive after it
    // opens, so the watcher waits for at least one.
    whenDialogShows<WebKitPrintPreview>([&](WebKitPrintPreview *dialog) {
        if (dialog->pageCount() < 1)
            return false;
        pages = dialog->pageCount();
        // Every command of the toolbar shows at the dialog's own size, none behind an overflow arrow.
        auto *more = dialog->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        toolbarWhole = !more || !more->isVisible();
        QTest::qWait(300); // let the page be drawn on screen
        shown = dialog->grab().toImage();
        dialog->reject();
        return true;
    });
#else
    whenDialogShows<QPrintPreviewDialog>([&](QPrintPreviewDialog *dialog) {
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        if (!preview || preview->pageCount() < 1)
            return false;
        pages = preview->pageCount();
        QTest::qWait(300); // let the page be drawn on screen
        shown = preview->grab().toImage();
        dialog->reject();
        return true;
    });
#endif
    m_web->ExecWB(WebView::PrintPreview, WebView::PromptUser);
    QVERIFY(pages >= 1);
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    QVERIFY(toolbarWhole);
#endif
    // The page is not blank: its text left dark pixels in the preview.
    int dark = 0;
    // Samples every second pixel in both directions, a quarter of the image. A sample with grey
    // below 80 counts as dark, and more than 20 dark samples means text was drawn.
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2)
            dark += qGray(shown.pixel(x, y)) < 80;
    QVERIFY2(dark > 20, qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
}

void TestEngineWebView::previewOfALongPageHoldsOnlyThePagesLookedAt()
{
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    // 400 paragraphs make a page long enough for at least the 8 printed pages checked below.
    QByteArray html = "<title>long</title>";
    for (int i = 0; i < 400; ++i)
        html += QStringLiteral("<p>第%1行：今晚八点，新闻联播之后是电视剧。</p>").arg(i).toUtf8();
    m_server.setPage("/long.html", html);
    m_web->Navigate(pageAddress("/long.html"));
    QTRY_VERIFY_WITH_TIMEOUT(m_web->LocationName() == u"long" && !m_web->Busy(), 60000);
    int pages = 0, heldAtMost = 0;
    QSet<int> drawn;
    whenDialogShows<WebKitPrintPreview>([&](WebKitPrintPreview *dialog) {
        pages = dialog->pageCount();
        // Records each page index the dialog reports as drawn; a set, so repeats count once.
        connect(dialog, &WebKitPrintPreview::pageShown, dialog, [&drawn](int index) { drawn.insert(index); });
        auto *scroll = dialog->findChild<QScrollArea *>();
        // Through the whole column, as a reader scrolls.
        for (int y = 0; y <= scroll->verticalScrollBar()->maximum(); y += scroll->viewport()->height() / 2) {
            scroll->verticalScrollBar()->setValue(y);
            QTest::qWait(20);
            // Sampled after each step, so this is the most pictures held at any sampled moment.
            heldAtMost = std::max(heldAtMost, dialog->picturesHeld());
        }
        dialog->reject();
        return true;
    });
    m_web->ExecWB(WebView::PrintPreview, WebView::PromptUser);
    QVERIFY2(pages >= 8, qPrintable(QString::number(pages)));
    // Scrolling the whole column must have drawn every page once.
    QCOMPARE(drawn.size(), pages);
    // However far the reader scrolled, no more than PicturesKept page pictures were held at once.
    QVERIFY2(heldAtMost <= WebKitPrintPreview::PicturesKept, qPrintable(QString::number(heldAtMost)));
#else
    QSKIP("the engine's preview is Qt's own");
#endif
}

void TestEngineWebView::printingToAPdfFileGivesPages()
{
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    QVERIFY(loadGuide());
    auto *web = qobject_cast<WebKitGtkWebView *>(m_web);
    QVERIFY(web);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    // A4 portrait with 10 mm margins; printToPdf returns only after WebKit has written the file.
    QVERIFY(web->printToPdf(path, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                              QPageLayout::Millimeter)));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    QVERIFY(data.startsWith("%PDF"));
    // A page object in either PDF spelling, with or without a space.
    QVERIFY(data.contains("/Type /Page") || data.contains("/Type/Page"));
#else
    QSKIP("the engine prints through Qt's printer, which the preview test covers");
#endif
}

void TestEngineWebView::findFindsTheText()
{
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    QVERIFY(loadGuide());
    // Counts findFinished signals; its first argument is compared with 1 for text on the guide
    // page and 0 for text that is not there.
    QSignalSpy found(qobject_cast<WebKitGtkWebView *>(m_web), &WebKitGtkWebView::findFinished);
    for (const QString &text : {QStringLiteral("新闻"), QStringLiteral("体育")}) {
        // A new watcher each round, because the previous one deleted itself after acting.
        whenDialogShows<QInputDialog>([text](QInputDialog *dialog) {
            dialog->setTextValue(text);
            dialog->accept();
            return true;
        });
        m_web->ExecWB(WebView::Find, WebView::DoDefault);
        QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), 10000);
        // takeFirst empties the spy, so the next round waits for a new signal.
        QCOMPARE(found.takeFirst().first().toInt(), text == u"新闻" ? 1 : 0);
    }
#else
    QSKIP("the engine reports no find result");
#endif
}


void TestEngineWebView::navigationCompletesOnce_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("completions");
    QTest::addColumn<QString>("addressAfter"); // path of LocationURL after, empty: the guide's
    QTest::newRow("load") << "load" << 1 << "";
    QTest::newRow("failed load") << "failed" << 1 << "";
    QTest::newRow("stopped") << "stopped" << 0 << "";
    // Stop before any request reached the server.
    QTest::newRow("stopped at once") << "stopped at once" << 0 << "";
    QTest::newRow("superseded") << "superseded" << 1 << "/second.html";
    // The 204 answer leaves the guide shown, with no completion.
    QTest::newRow("ignored response (204)") << "ignored" << 0 << "";
    QTest::newRow("within the page") << "fragment" << 1 << "/guide.html#later";
}

void TestEngineWebView::navigationCompletesOnce()
{
    QFETCH(QString, scenario);
    QFETCH(int, completions);
    QFETCH(QString, addressAfter);
    // Requests for /slow.html never get an answer, so that load stays in flight until it is
    // stopped or superseded.
    m_server.hang("/slow.html");
    m_server.setResponse("/empty", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    m_server.setPage("/second.html", "<title>second</title><p>second</p>");
    // The other scenarios start from the guide, so the address afterwards can be compared with it.
    if (scenario != u"load" && scenario != u"failed")
        QVERIFY(loadGuide());
    m_events.clear();
    m_requestsBefore.clear();
    // Baseline for waitForRequest, taken after the guide load so that load does not count.
    countRequests();

    if (scenario == u"load") {
        m_web->Navigate(guideAddress());
    } else if (scenario == u"failed") {
        m_web->Navigate(QStringLiteral("http://127.0.0.1:%1/nothing.html").arg(closedPort()));
    } else if (scenario == u"stopped") {
        m_web->Navigate(pageAddress("/slow.html"));
        // Waits for the request to reach the server, so Stop ends a load in progress; the next
        // scenario stops before any request.
        waitForRequest("/slow.html");
        m_web->Stop();
    } else if (scenario == u"stopped at once") {
        m_web->Navigate(pageAddress("/slow.html"));
        m_web->Stop();
    } else if (scenario == u"superseded") {
        m_web->Navigate(pageAddress("/slow.html"));
        waitForRequest("/slow.html");
        m_web->Navigate(pageAddress("/second.html"));
    } else if (scenario == u"ignored") {
        m_web->Navigate(pageAddress("/empty"));
        waitForRequest("/empty");
    } else if (scenario == u"fragment") {
        m_web->Navigate(guideAddress() + QStringLiteral("#later"));
    }
    // Waits for at least the expected completions; the exact count is checked after a further
    // second, to catch an extra one.
    QTRY_VERIFY_WITH_TIMEOUT(m_events.count(u"complete") >= completions && !m_web->Busy(), 60000);
    QTest::qWait(1000); // nothing more is to come
    QCOMPARE(m_events.count(u"complete"), completions);
    QVERIFY(!m_web->Busy());
    // An empty expected address means the guide's, except for load, failed and stopped-at-once,
    // whose address is not checked here.
    if (!addressAfter.isEmpty())
        QCOMPARE(m_web->LocationURL(), pageAddress(qPrintable(addressAfter)));
    else if (scenario != u"load" && scenario != u"failed" && scenario != u"stopped at once")
        QCOMPARE(m_web->LocationURL(), QStringLiteral("http://") + guideAddress());
}

void TestEngineWebView::crashedPageIsAFailureNotAHang_data()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::newRow("while idle") << false;
    QTest::newRow("during a load") << true;
}

void TestEngineWebView::crashedPageIsAFailureNotAHang()
{
    QFETCH(bool, duringLoad);
    // EngineView gives the crash hook and pageText, which WebView does not have.
    auto *web = qobject_cast<EngineView *>(m_web);
    QVERIFY(loadGuide());
    m_server.hang("/slow.html");
    m_requestsBefore.clear();
    countRequests();
    if (duringLoad) {
        m_web->Navigate(pageAddress("/slow.html"));
        waitForRequest("/slow.html");
        // The slow page never answers, so the view is still busy when the page crashes.
        QVERIFY(m_web->Busy());
    }
    const QString address = m_web->LocationURL();
    m_events.clear();
    web->crashWebProcessForTest();
    // The crash must end Busy within 5 s, not leave the view waiting.
    QTRY_VERIFY_WITH_TIMEOUT(!m_web->Busy(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_web->LocationName(), QStringLiteral("网页意外关闭…"), 30000);
    QVERIFY(web->pageText().contains(address));
    QTest::qWait(500);
    QVERIFY(!m_web->Busy());
    // A crash shows the failure page but must raise no complete.
    QVERIFY(!m_events.contains(u"complete"));
    QCOMPARE(m_web->LocationURL(), address);

    // The page loads again from there.
    const QString path = duringLoad ? QStringLiteral("/slow.html") : QStringLiteral("/guide.html");
    const auto requests = m_server.paths().count(path);
    m_web->Refresh();
    if (!duringLoad)
        QTRY_COMPARE_WITH_TIMEOUT(m_web->LocationName(), GuideTitle, 30000);
    // The request count for that path rises by one; /slow.html never answers, so only the count
    // shows that the refresh happened.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.paths().count(path), requests + 1, 30000);
}

void TestEngineWebView::failurePageSaysWhyInChinese_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    // Each row pairs an address with text the failure page must contain.
    QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/x.html").arg(closedPort()) << "拒绝了连接";
    // Port 1 is refused by the engine itself, before any connection.
    QTest::newRow("blocked port") << "http://127.0.0.1:1/" << "不允许访问该端口";
    QTest::newRow("TLS") << QStringLiteral("https://127.0.0.1:%1/guide.html").arg(m_plainServer.serverPort()) << "安全连接";
}

void TestEngineWebView::failurePageSaysWhyInChinese()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    auto *web = qobject_cast<EngineView *>(m_web);
    m_web->Navigate(address);
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"complete") && !m_web->Busy(), 60000);
    // The title of the failure page, whatever the reason.
    QTRY_COMPARE_WITH_TIMEOUT(m_web->LocationName(), QStringLiteral("无法打开网页"), 10000);
    const QString text = web->pageText();
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.contains(address), qPrintable(text));
    QCOMPARE(m_web->LocationURL(), address);
    // The failure still completes exactly once.
    QCOMPARE(m_events.count(u"complete"), 1);
}

void TestEngineWebView::newWindowOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");
    // A target=_blank web address loads in this same view, as the LocationName check shows.
    QTest::newRow("web address") << QStringLiteral("/second.html") << true;
    QTest::newRow("local folder") << QStringLiteral("file:///") << false;
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
}

void TestEngineWebView::newWindowOpensOnlyWebAddresses()
{
    if (!xdesktop::available())
        QSKIP("needs xdotool on an X display");
    QFETCH(QString, target);
    QFETCH(bool, opens);
    m_server.setPage("/second.html", "<title>second</title><p>second</p>");
    // The link is a 500-pixel-high block, so a click at (200, 200) lands on it.
    m_server.setPage("/opener.html", QStringLiteral("<title>opener</title><body style=\"margin:0\">"
                                                    "<a href=\"%1\" target=\"_blank\" style=\"display:block;"
                                                    "width:100%;height:500px;background:#ccc\">open</a></body>")
                                         .arg(target).toUtf8());
    m_web->Navigate(pageAddress("/opener.html"));
    QTRY_VERIFY_WITH_TIMEOUT(m_web->LocationName() == u"opener" && !m_web->Busy(), 60000);
    // The window must be active for the xdotool click to reach it.
    m_window->activateWindow();
    m_events.clear();
    // Only the id is used for the click; name and geometry stay empty.
    xdesktop::Window window{QString::number(m_window->winId()), {}, {}};
    xdesktop::click(window, QPoint(200, 200));
    if (opens) {
        QTRY_COMPARE_WITH_TIMEOUT(m_web->LocationName(), QStringLiteral("second"), 30000);
    } else {
        // Two seconds for a refused file: address to show any effect; the opener must still be
        // shown.
        QTest::qWait(2000);
        QCOMPARE(m_web->LocationName(), QStringLiteral("opener"));
        QCOMPARE(m_web->LocationURL(), pageAddress("/opener.html"));
    }
}

void TestEngineWebView::downloadsOnlyWhatTheUserAsksFor_data()
{
    QTest::addColumn<QString>("start");      // the address Navigate opens
    QTest::addColumn<QString>("proposed");   // the name the save dialog proposes, empty: no dialog
    QTest::addColumn<bool>("save");          // the user saves (or cancels)
    QTest::addColumn<QString>("status");     // the status line at the end
    QTest::addColumn<QByteArray>("userDirs"); // a fresh home with this user-dirs.dirs; null: the test's home
    QTest::addColumn<QString>("folder");     // the folder the dialog must start in, within that home
    // The test's own download folder; rows with a fresh home name a folder relative to that home.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QTest::newRow("archive the view cannot show") << "/guide.zip" << "guide.zip" << true << "已下载到" << QByteArray()
                                                  << downloads;
    QTest::newRow("attachment, cancelled") << "/report.txt" << "week.txt" << false << "已取消下载" << QByteArray()
                                           << downloads;
    QTest::newRow("page downloads by itself") << "/auto.html" << "" << false << "已阻止" << QByteArray() << downloads;
    QTest::newRow("link the user clicks") << "/links.html" << "guide.zip" << true << "已下载到" << QByteArray()
                                          << downloads;
    // A new account has no download folder yet: it is made, never the root proposed.
    QTest::newRow("fresh home without a download folder") << "/guide.zip" << "guide.zip" << false << "已取消下载"
                                                          << QByteArray("") << "Downloads";
    QTest::newRow("fresh Chinese home, 下载 not yet made")
        << "/guide.zip" << "guide.zip" << false << "已取消下载" << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n")
        << "下载";
}

void TestEngineWebView::downloadsOnlyWhatTheUserAsksFor()
{
    QFETCH(QString, start);
    QFETCH(QString, proposed);
    QFETCH(bool, save);
    QFETCH(QString, status);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, folder);
    std::optional<FreshHome> freshHome;
    // A null QByteArray means the test's own home; QByteArray("") is empty but not null, so it
    // still makes a fresh home.
    if (!userDirs.isNull()) {
        freshHome.emplace(userDirs);
        QVERIFY(freshHome->isValid());
        // The folder in the row becomes a path inside the fresh home.
        folder = freshHome->filePath(folder);
    }
    // 4 bytes and 200000 filler bytes, 200004 in all; Content-Length is taken from that size.
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(200000, 'z');
    m_server.setResponse("/guide.zip", "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n"
                                       "Content-Length: " + QByteArray::number(zip.size()) + "\r\n\r\n" + zip);
    // The name offered carries a ../ part, and the dialog must propose only week.txt.
    m_server.setResponse("/report.txt", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                        "Content-Disposition: attachment; filename=\"../week.txt\"\r\n"
                                        "Content-Length: 5\r\n\r\nweek\n");
    m_server.setResponse("/evil.desktop", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                          "Content-Disposition: attachment; filename=\"evil.desktop\"\r\n"
                                          "Content-Length: 5\r\n\r\nevil\n");
    // The page's script goes to the attachment by itself; the status must say it was blocked, and
    // no dialog may open.
    m_server.setPage("/auto.html", "<title>auto</title><script>location.href = '/evil.desktop';</script>");
    m_server.setPage("/links.html", "<title>links</title><body style=\"margin:0\"><a href=\"/guide.zip\" "
                                    "style=\"display:block;width:100%;height:500px;background:#ccc\">zip</a></body>");
    // Only the links row needs a real click, so only it needs xdotool.
    const bool click = start == u"/links.html";
    if (click && !xdesktop::available())
        QSKIP("needs xdotool on an X display");
    QStringList lines;
    connect(m_web, &WebView::statusMessage, this, [&lines](const QString &line) { lines << line; });
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Files, hidden ones included, in a folder; compared before and after to prove nothing was
    // written unasked.
    const auto listing = [](const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); };
    const QStringList homeBefore = listing(QDir::homePath());
    const QStringList downloadsBefore = listing(downloads);

    QTemporaryDir dir;
    QString shownName, shownDir;
    bool asked = false;
    // Kept in a QPointer because in the blocked row no dialog comes and the watcher never acts;
    // the pointer is null if it already deleted itself, and deleting null does nothing.
    const QPointer<QTimer> watcher = whenDialogShows<QFileDialog>([&](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return false;
        asked = true;
        shownName = name->text();
        // The folder the dialog started in, before it is changed for the save.
        shownDir = dialog->directory().absolutePath();
        if (save) {
            dialog->setDirectory(dir.path());
            name->setText(QStringLiteral("节目.zip"));
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            QMetaObject::invokeMethod(dialog, "reject");
        }
        return true;
    });
    m_web->Navigate(pageAddress(qPrintable(start)));
    if (click) {
        QTRY_VERIFY_WITH_TIMEOUT(m_web->LocationName() == u"links" && !m_web->Busy(), 60000);
        m_window->activateWindow();
        xdesktop::click(xdesktop::Window{QString::number(m_window->winId()), {}, {}}, QPoint(200, 200));
    }
    // Waits until the latest status line starts with the expected one.
    QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty() && lines.last().startsWith(status), 60000);
    QCOMPARE(asked, !proposed.isEmpty());
    if (asked) {
        QCOMPARE(shownName, proposed);
        // Canonical paths so that symbolic links and spelling differences do not matter.
        QCOMPARE(QDir(shownDir).canonicalPath(), QDir(folder).canonicalPath());
        // canonicalPath is empty for a folder that does not exist, so this proves the download
        // folder was made.
        QVERIFY(!QDir(folder).canonicalPath().isEmpty());
    }
    if (save) {
        const QString path = dir.filePath(QStringLiteral("节目.zip"));
        // The status line names the file where the download was saved.
        QVERIFY2(lines.last().contains(path), qPrintable(lines.last()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), zip);
        QVERIFY(lines.filter(QStringLiteral("正在下载")).size() >= 1);
    }
    // Nothing written where the user did not choose; the page shown stays.
    QTest::qWait(500);
    // Neither home nor the download folder gained or lost files.
    QCOMPARE(listing(QDir::homePath()), homeBefore);
    QCOMPARE(listing(downloads), downloadsBefore);
    QVERIFY(!m_web->Busy());
    if (start == u"/auto.html")
        QCOMPARE(m_web->LocationName(), QStringLiteral("auto"));
    // Deletes a watcher that is still waiting.
    delete watcher.data();
}

void TestEngineWebView::printsThroughQtsDialogWithoutASecondOne()
{
#ifdef ORVINTA_WEB_ENGINE_webkitgtk
    QVERIFY(loadGuide());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("打印.pdf"));
    bool modal = false;
    int dialogs = 0;
    whenDialogShows<QPrintDialog>([&](QPrintDialog *dialog) {
        // printers and filename are object names inside Qt's own print dialog; the watcher waits
        // until both exist.
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!printers || !file)
            return false;
        // The dialog must be modal and belong to the test window.
        modal = dialog->isModal() && dialog->parentWidget() && dialog->parentWidget()->window() == m_window.get();
        // The print command again while the dialog is up opens nothing more.
        m_web->ExecWB(WebView::Print, WebView::PromptUser);
        const QWidgetList windows = QApplication::topLevelWidgets();
        dialogs = int(std::count_if(windows.begin(), windows.end(),
                                    [](QWidget *w) { return qobject_cast<QPrintDialog *>(w) && w->isVisible(); }));
        // The last entry of the printer list.
        printers->setCurrentIndex(printers->count() - 1); // 打印到文件 (PDF)
        file->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    m_web->ExecWB(WebView::Print, WebView::PromptUser);
    QVERIFY(modal);
    QCOMPARE(dialogs, 1);
    // WebKit prints the page into the file chosen, without a dialog of its own.
    QByteArray data;
    // Read again until the PDF is complete, which its final %%EOF marks.
    QTRY_VERIFY_WITH_TIMEOUT((data = [&] { QFile f(path); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }())
                                 .contains("%%EOF"), 60000);
    QVERIFY(data.startsWith("%PDF"));
    // Qt's PDF writer names itself in /Producer, so its absence means Qt's printer did not write
    // the file.
    QVERIFY2(!data.contains("/Producer (Qt"), "printed by WebKit, not by Qt");
    // No modal dialog remains once printing has finished.
    QVERIFY(!QApplication::activeModalWidget());
#else
    QSKIP("the engine prints through Qt's printer");
#endif
}

int main(int argc, char *argv[])
{
    // With no display the offscreen platform is used and initTestCase skips. Otherwise
    // webengine::prepare runs, before QApplication is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        webengine::prepare();
    QApplication app(argc, argv);
    TestEngineWebView test;
    // Lets QFINDTESTDATA look for files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_web_view.moc"
