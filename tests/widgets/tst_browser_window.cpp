/*
 * Exercises the browser main window against fake services. Each test builds a Fixture, which loads
 * a BrowserWindow over a fake web view, clock, dialogs and process starter in a temporary program
 * directory. The test then drives the window through its public calls, through child widgets found
 * by object name, or through simulated mouse and keys, and checks what the fakes recorded. Layout
 * checks convert design lengths in twips with twips::toPx and back with twips::fromPx, so expected
 * geometries are computed from the client size the test set. Each _data function feeds QTest rows
 * to the test of the same name.
 */
#include "browser/BrowserStatusBar.h"
#include "browser/BrowserWindow.h"
#include "web/NavigationAddress.h"
#include "panel/LauncherPanel.h"
#include "platform/CursorBlinkTimeout.h"
#include "platform/Twips.h"
#include "support/BrowserFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleHints>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// One loaded browser window over fakes, in a program directory of its own.
struct Fixture : BrowserFixture
{
    // Loading in the constructor means every test starts from a window that has already made its
    // opening navigation and created its named children.
    Fixture() { load(); }
    // Returns null when no child of type T carries the name, so callers that dereference the
    // result rely on the window creating that name.
    template<typename T>
    T *child(const char *name) const
    {
        return browser->findChild<T *>(QString::fromUtf8(name));
    }
    // The central widget is the client area that the layout formulas below are computed from.
    QWidget *client() const { return browser->centralWidget(); }
    // The window opens maximised (see openingSteps), so it is shown and returned to the normal
    // state before resizeClient asks for an exact client size.
    void showNormalAt(int clientWidthTw, int clientHeightTw)
    {
        browser->show();
        browser->setWindowState(Qt::WindowNoState);
        resizeClient(clientWidthTw, clientHeightTw);
    }
    // Grows or shrinks the frame by the difference between the wanted and the current client size,
    // so menus and borders keep their size. For example, a 700x400 px client in an 800x480 window
    // with 900x500 wanted gives 800x480 - 700x400 + 900x500 = 1000x580. QTRY_COMPARE waits because
    // the new size may reach the widgets only after events are processed.
    void resizeClient(int clientWidthTw, int clientHeightTw)
    {
        const QSize wanted = twips::size(clientWidthTw, clientHeightTw);
        browser->resize(browser->size() - client()->size() + wanted);
        QTRY_COMPARE(client()->size(), wanted);
    }
};
} // namespace

// QtTest runs each private slot as a test in declaration order, with initTestCase first.
class TestBrowserWindow : public QObject
{
    Q_OBJECT
private slots:
    // Several tests close the browser for good, so the application must not quit when its last
    // window closes while tests remain.
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void openingSteps();
    void welcomePageOfAnyProgramDirectory_data();
    void welcomePageOfAnyProgramDirectory();
    void layoutFormulas_data();
    void layoutFormulas();
    void statusDateTime_data();
    void statusDateTime();
    void timerTextsAndBusyMark();
    void dateAndTimeFitTheirPanel();
    void fastTimerRunsOnlyWhileBusy();
    void statusTickRepaintsOnlyTheClock();
    void addressCursorRestsAfterQuietAndBlinksOnAKey();
    void closeBoxOnlyMinimisesWithoutTheExactMark_data();
    void closeBoxOnlyMinimisesWithoutTheExactMark();
    void panelGoesAndComesBackWithTheBrowser();
    void closingThePanelClosesTheBrowser();
    void menuCommands_data();
    void menuCommands();
    void failingCommandsAreSilentButPrintPreviewReports();
    void exitWritesTheMarkAndAsksForTheEnd();
    void demoProgram_data();
    void demoProgram();
    void panelToggle_data();
    void panelToggle();
    void statusBarDoubleClickNavigatesTheAnswer_data();
    void statusBarDoubleClickNavigatesTheAnswer();
    void addressBoxAndGoLabel();
    void webViewLinesShowInTheStatusBar();
};

void TestBrowserWindow::openingSteps()
{
    Fixture f;
    QCOMPARE(f.browser->objectName(), QStringLiteral("Browser"));
    QCOMPARE(f.view->navigations, QStringList{QStringLiteral("file://") + f.dir.path() + QStringLiteral("/welcome.htm")});
    QVERIFY(f.browser->windowState() & Qt::WindowMaximized);
    // The title is "Browser - " followed by the page name, which is empty until a page reports one
    // (see timerTextsAndBusyMark).
    QCOMPARE(f.browser->windowTitle(), QStringLiteral("Browser - "));

    LauncherPanel *panel = f.browser->panel();
    QVERIFY(panel);
    // Parented to the browser, so Qt deletes the panel with the window.
    QCOMPARE(panel->parentWidget(), f.browser.get());
    QVERIFY(panel->isVisible());

    // Opening formula: outer width; outer height - 540 - status bar - 315 - 400.
    const QRect outer = f.browser->frameGeometry();
    QWidget *web = f.view->widget();
    QCOMPARE(web->objectName(), QStringLiteral("WebBrowser1"));
    // Worked example: for an outer height of 6000 twips the view starts 360 twips down and is 6000
    // - 540 - 255 - 315 - 400 = 4490 twips tall. 255 is the status bar's design height, the same
    // minimum layoutFormulas checks.
    QCOMPARE(web->geometry(), QRect(0, twips::toPx(360), outer.width(),
                                    twips::toPx(twips::fromPx(outer.height()) - 540 - 255 - 315 - 400)));

    // Design texts as placed on the form; the address box keeps its placeholder until the first
    // navigation completes.
    auto *address = f.child<QLineEdit>("Text2");
    QCOMPARE(address->text(), QStringLiteral("URL HERE"));
    QCOMPARE(f.child<QLabel>("Label1")->text(), QStringLiteral("转 到"));
    QCOMPARE(f.child<QStatusBar>("StatusBar1")->toolTip(), QStringLiteral("双击可以输入URL（网址），右击开启菜单。"));
    // A hidden field whose text decides whether closing really closes (see
    // closeBoxOnlyMinimisesWithoutTheExactMark); its design text is not the mark.
    auto *quitMark = f.child<QLineEdit>("Text1");
    QCOMPARE(quitMark->text(), QStringLiteral("Text1"));
    f.browser->show();
    // Checked only after show(): isVisible is false for every child of a hidden window, so only
    // now does it prove the field itself is hidden.
    QVERIFY(!quitMark->isVisible());

    // This 500 ms timer must already be running once the window is loaded, before it is shown.
    auto *timer1 = f.child<QTimer>("Timer1");
    QVERIFY(timer1->isActive());
    QCOMPARE(timer1->interval(), 500);

    // The first completed navigation replaces "URL HERE".
    f.view->complete(QStringLiteral("file:///somewhere/welcome.htm"));
    QCOMPARE(address->text(), QStringLiteral("file:///somewhere/welcome.htm"));
}

// Names holding characters that mean something in a URL (a hash starts a fragment, a question mark
// a query, a percent sign an escape) or that are not ASCII.
void TestBrowserWindow::welcomePageOfAnyProgramDirectory_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("plain") << QStringLiteral("Orvinta");
    QTest::newRow("hash") << QStringLiteral("C# tools");
    QTest::newRow("question mark") << QStringLiteral("why?");
    // If "%20" were read as an escape, this path would turn into "100 off", and the toLocalFile
    // comparison below would fail.
    QTest::newRow("percent") << QStringLiteral("100%20off");
    QTest::newRow("Chinese") << QStringLiteral("电视 节目");
}

// The address opens the welcome page of that very directory, whatever its name holds.
void TestBrowserWindow::welcomePageOfAnyProgramDirectory()
{
    QFETCH(QString, directory);
    // Built by hand instead of with Fixture, so the program directory is the subdirectory with the
    // awkward name.
    TempProgramDir dir;
    QVERIFY(QDir(dir.path()).mkdir(directory));
    const QString programDir = dir.file(directory);
    FakeServiceSet fakes;
    const AppServices services = fakes.services(programDir);
    BrowserWindow browser(services);
    browser.load();
    // The window's first fake web view; navigations records each address text handed to it.
    const QStringList navigations = fakes.webViews.first()->navigations;
    QCOMPARE(navigations.size(), 1);
    // Comparing the parsed local file with the raw path proves that escaping round-trips. For
    // example, "why?" must not be cut at the question mark.
    const QUrl url = navigationUrl(navigations.first());
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QCOMPARE(url.toLocalFile(), programDir + QStringLiteral("/welcome.htm"));
}

// Each row says which resize steps apply at that client size: the address row; the view's position
// and width; and the view's height together with the first status cell's width. The rows show that
// the steps are guarded separately: a minimised window lays out only the address row, a client
// narrower than the go picture lays out nothing, and one too short for the view still gets the
// view's width.
void TestBrowserWindow::layoutFormulas_data()
{
    QTest::addColumn<int>("widthTw");
    QTest::addColumn<int>("heightTw");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("addressRowLaidOut");
    QTest::addColumn<bool>("viewLaidOut");
    QTest::addColumn<bool>("viewHeightSet");
    QTest::newRow("design size") << 11745 << 5745 << false << true << true << true;
    QTest::newRow("wide") << 15000 << 9000 << false << true << true << true;
    QTest::newRow("minimised: address row only") << 9000 << 4500 << true << true << false << false;
    QTest::newRow("narrower than the go picture: nothing") << 900 << 4500 << false << false << false << false;
    QTest::newRow("too short: view width, no height") << 9000 << 450 << false << true << true << false;
}

void TestBrowserWindow::layoutFormulas()
{
    QFETCH(int, widthTw);
    QFETCH(int, heightTw);
    QFETCH(bool, minimised);
    QFETCH(bool, addressRowLaidOut);
    QFETCH(bool, viewLaidOut);
    QFETCH(bool, viewHeightSet);

    Fixture f;
    // Starts from a known normal client of 10500x6000 twips, so the geometries captured next are
    // the values that rows skipping a step must leave untouched.
    f.showNormalAt(10500, 6000);
    auto *address = f.child<QLineEdit>("Text2");
    auto *goPicture = f.child<QLabel>("Image1");
    auto *goLabel = f.child<QLabel>("Label1");
    QWidget *web = f.view->widget();
    QLabel *panel1 = f.child<QLabel>("Panel1");
    const QRect addressBefore = address->geometry();
    const QRect webBefore = web->geometry();
    const int panel1Before = panel1->width();

    // Minimised first, so the resize below arrives while the window is minimised.
    if (minimised)
        f.browser->setWindowState(f.browser->windowState() | Qt::WindowMinimized);
    f.resizeClient(widthTw, heightTw);

    const int clientW = twips::fromPx(f.client()->width());
    const int clientH = twips::fromPx(f.client()->height());
    if (addressRowLaidOut) {
        // Worked example at the design width 11745: the address box is 11745 - 1215 = 10530 twips
        // wide. The go picture starts at that x and ends on the client's right edge, and the go
        // label starts there 60 twips lower.
        const int addressW = clientW - 1215;
        QCOMPARE(address->geometry(), QRect(0, addressBefore.y(), twips::toPx(addressW), addressBefore.height()));
        QCOMPARE(goPicture->pos(), QPoint(twips::toPx(addressW), 0));
        QCOMPARE(goLabel->pos(), QPoint(twips::toPx(addressW), twips::toPx(60)));
        // QRect::right() is left + width - 1, hence the + 1 to reach the edge.
        QCOMPARE(goPicture->geometry().right() + 1, f.client()->width());
    } else {
        QCOMPARE(address->geometry(), addressBefore);
    }
    if (viewLaidOut) {
        QCOMPARE(web->x(), 0);
        QCOMPARE(web->y(), twips::toPx(360));
        QCOMPARE(web->width(), twips::toPx(clientW));
    } else {
        QCOMPARE(web->geometry(), webBefore);
    }
    auto *status = f.child<QStatusBar>("StatusBar1");
    if (viewHeightSet) {
        // The design height clientH - 225 - 400, but never past the top of the status bar. For
        // example, a 5745-twip client gives 5120 twips unless the status bar starts higher.
        QCOMPARE(web->height(), std::min(twips::toPx(clientH - 225 - 400), status->y() - web->y()));
        // The first status cell takes two fifths of the outer width in twips, divided in floating
        // point. For example, a 12000-twip frame gives 4800 twips.
        QCOMPARE(panel1->width(), twips::toPx(twips::fromPx(f.browser->frameGeometry().width()) / 5.0 * 2));
    } else {
        QCOMPARE(web->height(), webBefore.height());
        QCOMPARE(panel1->width(), panel1Before);
    }
    // The status bar sits on the bottom edge whatever happened to the rest, as tall as the
    // design or its text needs.
    QCOMPARE(status->geometry().bottom() + 1, f.client()->height());
    // The window creates StatusBar1 as a BrowserStatusBar, hence the cast. It is 255 twips tall
    // unless neededHeight asks for more.
    QCOMPARE(status->height(), std::max(twips::toPx(255), static_cast<BrowserStatusBar *>(status)->neededHeight()));
    // No cell reaches past the bar's bottom, so no text is cut off there.
    for (QLabel *cell : static_cast<BrowserStatusBar *>(status)->cells())
        QVERIFY(cell->geometry().bottom() < status->height());
}

void TestBrowserWindow::statusDateTime_data()
{
    // Rows cover one-digit and two-digit months and days, and both ends of the 12-hour clock: 0:30
    // reads 上午 12:30:00 and 12:00 reads 下午 12:00:00. The hour is unpadded, while minutes and
    // seconds always have two digits.
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    QTest::newRow("afternoon") << QDateTime(QDate(2004, 5, 3), QTime(15, 4, 5)) << "2004 年 5月 3日  下午 3:04:05";
    QTest::newRow("morning, two-digit month and day")
        << QDateTime(QDate(2004, 10, 25), QTime(9, 5, 7)) << "2004 年 10月 25日  上午 9:05:07";
    QTest::newRow("half past midnight") << QDateTime(QDate(2004, 1, 5), QTime(0, 30, 0)) << "2004 年 1月 5日  上午 12:30:00";
    QTest::newRow("noon") << QDateTime(QDate(2004, 1, 5), QTime(12, 0, 0)) << "2004 年 1月 5日  下午 12:00:00";
    QTest::newRow("last second") << QDateTime(QDate(2004, 12, 31), QTime(23, 59, 59)) << "2004 年 12月 31日  下午 11:59:59";
}

void TestBrowserWindow::statusDateTime()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    // dateTimeText is static, so no window is needed.
    QCOMPARE(BrowserStatusBar::dateTimeText(when), expected);
}

void TestBrowserWindow::timerTextsAndBusyMark()
{
    Fixture f;
    // refreshStatus reads the time from the fake clock and the page name from the fake view.
    f.fakes.clock.time = QDateTime(QDate(2004, 5, 3), QTime(15, 4, 5));
    f.view->name = QStringLiteral("CCTV 节目表");
    f.browser->refreshStatus();
    QCOMPARE(f.child<QLabel>("Panel1")->text(), QStringLiteral("CCTV 节目表"));
    QCOMPARE(f.child<QLabel>("Panel2")->text(), QStringLiteral("2004 年 5月 3日  下午 3:04:05"));
    QCOMPARE(f.child<QLabel>("Panel3")->text(), QString());
    QCOMPARE(f.browser->windowTitle(), QStringLiteral("Browser - CCTV 节目表"));

    // While the view is busy, the first cell shows the busy text but the title keeps the page
    // name.
    f.view->setBusy(true);
    f.browser->refreshStatus();
    QCOMPARE(f.child<QLabel>("Panel1")->text(), QStringLiteral("忙..."));
    QCOMPARE(f.browser->windowTitle(), QStringLiteral("Browser - CCTV 节目表"));
}

// The date and time fit their panel with the CJK font that stands in for 宋体, seconds included.
void TestBrowserWindow::dateAndTimeFitTheirPanel()
{
    // The application font is swapped for this test only and restored after the inner block, so
    // the window is destroyed before later tests see the old font again.
    const QFont before = QApplication::font();
    QFont standIn(QStringLiteral("Noto Serif CJK SC"));
    standIn.setPointSize(9);
    QApplication::setFont(standIn);
    {
        Fixture f;
        f.fakes.clock.time = QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58));
        f.browser->refreshStatus();
        auto *panel2 = f.child<QLabel>("Panel2");
        QCOMPARE(panel2->text(), QStringLiteral("2026 年 12月 28日  下午 10:58:58"));
        // sizeHint is the width the label needs for its whole text; a narrower panel clips the
        // end, which is the seconds.
        QVERIFY2(panel2->width() >= panel2->sizeHint().width(), "the seconds are cut off");
        // Whatever the font needs, the panel is never narrower than 2850 twips.
        QVERIFY(panel2->width() >= twips::toPx(2850));
    }
    QApplication::setFont(before);
}

void TestBrowserWindow::fastTimerRunsOnlyWhileBusy()
{
    Fixture f;
    // The fast timer idles until the view reports busy.
    auto *timer2 = f.child<QTimer>("Timer2");
    QVERIFY(!timer2->isActive());
    f.view->setBusy(true);
    QVERIFY(timer2->isActive());
    f.view->setBusy(false);
    QVERIFY(!timer2->isActive());
    // A view that stops being busy without saying so (its engine gone) does not keep it running.
    f.view->setBusy(true);
    // Assigning the field changes what the view reports without the notification setBusy gives, so
    // the timer can stop only if the window checks the view itself; the test allows 5 seconds for
    // that.
    f.view->busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(!timer2->isActive(), 5000);
}

void TestBrowserWindow::webViewLinesShowInTheStatusBar()
{
    // A download's progress and place, told by the web view, stay beside the status cells.
    Fixture f;
    // The web view's own line is a separate label, apart from the Panel cells.
    auto *line = f.child<QLabel>("WebStatus");
    QVERIFY(line);
    Q_EMIT f.view->statusMessage(QStringLiteral("已下载到 /tmp/节目.zip"));
    QCOMPARE(line->text(), QStringLiteral("已下载到 /tmp/节目.zip"));
    // A status refresh must not overwrite what the view said.
    f.browser->refreshStatus();
    QCOMPARE(line->text(), QStringLiteral("已下载到 /tmp/节目.zip"));
}

// What the widgets it watches have repainted, by object name, in their own coordinates.
class PaintCounter : public QObject
{
public:
    // The union of all paint regions per object name; every unnamed object shares the empty key.
    QHash<QString, QRegion> painted;

protected:
    // Returns false so that each paint still takes place; the filter only records it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched->objectName()] += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// At rest the status tick costs nothing but the clock's cell once a second: unchanged texts
// repaint nothing, and the clock's change repaints neither the other cells nor the status bar.
void TestBrowserWindow::statusTickRepaintsOnlyTheClock()
{
    Fixture f;
    // Shown at the design size so the status widgets actually paint.
    f.showNormalAt(11745, 5745);
    f.view->name = QStringLiteral("CCTV 节目表");
    f.fakes.clock.time = QDateTime(QDate(2004, 5, 3), QTime(15, 4, 5));
    f.browser->refreshStatus();
    auto *panel2 = f.child<QLabel>("Panel2");
    QTRY_COMPARE(panel2->text(), QStringLiteral("2004 年 5月 3日  下午 3:04:05"));
    // Lets pending paints from showing and the first refresh finish before counting starts.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    PaintCounter counter;
    for (const char *name : {"StatusBar1", "Panel1", "Panel2", "Panel3"})
        f.child<QWidget>(name)->installEventFilter(&counter);
    // This refresh changes no text and must paint nothing. The next one, a second later, changes
    // only the clock.
    f.browser->refreshStatus();
    f.fakes.clock.time = f.fakes.clock.time.addSecs(1);
    f.browser->refreshStatus();
    // Waits for the clock's repaint, then drains more events so that any late repaint of the other
    // widgets would be counted too.
    QTRY_VERIFY(!counter.painted.value(QStringLiteral("Panel2")).isEmpty());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The status bar paints only the background beneath the clock's cell.
    const QRegion beneathClock = panel2->geometry();
    // Subtracting the cell's rectangle leaves what the status bar painted outside the clock; that
    // must be empty.
    QCOMPARE(counter.painted.value(QStringLiteral("StatusBar1")).subtracted(beneathClock), QRegion());
    QVERIFY(counter.painted.value(QStringLiteral("Panel1")).isEmpty());
    QVERIFY(counter.painted.value(QStringLiteral("Panel3")).isEmpty());
}

// A field left with the focus blinks its cursor only for a while after the last key or click,
// so that the program at rest does not repaint twice a second for it.
void TestBrowserWindow::addressCursorRestsAfterQuietAndBlinksOnAKey()
{
    Fixture f;
    f.showNormalAt(11745, 5745);
    // The window must be active for the focused field to show and blink a cursor.
    QApplication::setActiveWindow(f.browser.get());
    auto *address = f.child<QLineEdit>("Text2");
    address->setFocus();
    QTRY_VERIFY(address->hasFocus());
    // Kept so the test can check that blinking, and later the whole system value, are restored.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QVERIFY(flashTime > 0);
    PaintCounter counter;
    address->installEventFilter(&counter);
    {
        // With a quiet period of 1300, blinking stops by setting the application's cursor flash
        // time to 0; the last check shows the value comes back once this object is destroyed.
        CursorBlinkTimeout blink(nullptr, 1300);
        QTRY_VERIFY(!counter.painted.isEmpty()); // blinking while the quiet lasts
        QTRY_VERIFY(!blink.blinking());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        QCoreApplication::processEvents();
        counter.painted.clear();
        // Nothing may repaint the field during 1200 ms at rest.
        QTest::qWait(1200);
        QVERIFY2(counter.painted.isEmpty(), "the resting cursor still repaints");

        // A single key restarts blinking at once, with the saved flash time back in place.
        QTest::keyClick(address, Qt::Key_End);
        QVERIFY(blink.blinking());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);
        QTRY_VERIFY(!counter.painted.isEmpty());
    }
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);
}

// The close box really closes only when the mark equals "Quit" exactly, with case and blanks
// counting.
void TestBrowserWindow::closeBoxOnlyMinimisesWithoutTheExactMark_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("closes");
    QTest::newRow("design text") << "Text1" << false;
    QTest::newRow("lower case") << "quit" << false;
    QTest::newRow("capitals") << "QUIT" << false;
    QTest::newRow("trailing blank") << "Quit " << false;
    QTest::newRow("the mark") << "Quit" << true;
}

void TestBrowserWindow::closeBoxOnlyMinimisesWithoutTheExactMark()
{
    QFETCH(QString, mark);
    QFETCH(bool, closes);
    Fixture f;
    f.browser->show();
    // closingForGood is emitted only when the window really closes.
    QSignalSpy forGood(f.browser.get(), &BrowserWindow::closingForGood);
    f.browser->setQuitMark(mark);

    // close() returns false when the window refuses: it minimises instead and hides the panel with
    // it.
    QCOMPARE(f.browser->close(), closes);
    QCOMPARE(forGood.size(), closes ? 1 : 0);
    QCOMPARE(f.browser->isVisible(), !closes);
    if (!closes) {
        QVERIFY(f.browser->isMinimized());
        QVERIFY(!f.browser->panel()->isVisible());
        // Again: still only minimised.
        QVERIFY(!f.browser->close());
        QVERIFY(f.browser->isVisible());
    }
}

void TestBrowserWindow::panelGoesAndComesBackWithTheBrowser()
{
    Fixture f;
    f.browser->show();
    LauncherPanel *panel = f.browser->panel();
    // Without the mark, close only minimises, and the panel follows the browser out of sight and
    // back.
    f.browser->close();
    QVERIFY(!panel->isVisible());
    f.browser->setWindowState(Qt::WindowMaximized);
    QVERIFY(panel->isVisible());

    // A panel the user minimised keeps its own state.
    panel->setWindowState(Qt::WindowMinimized);
    f.browser->setWindowState(Qt::WindowMinimized);
    f.browser->setWindowState(Qt::WindowMaximized);
    QVERIFY(panel->windowState() & Qt::WindowMinimized);
}

void TestBrowserWindow::closingThePanelClosesTheBrowser()
{
    Fixture f;
    f.browser->show();
    QSignalSpy forGood(f.browser.get(), &BrowserWindow::closingForGood);
    // Closing the panel writes the mark itself, so the browser then closes for good.
    f.browser->panel()->close();
    QCOMPARE(f.browser->quitMark(), QStringLiteral("Quit"));
    QCOMPARE(forGood.size(), 1);
    QVERIFY(!f.browser->isVisible());
}

// Columns: the action's object name, its caption, whether it is visible, the object name of its
// menu (empty means the menu bar itself), and the exact calls the fake view must record. Commands
// acting elsewhere, such as the demo, the panel toggle and adjtime, expect no view call.
void TestBrowserWindow::menuCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("parentMenu");
    QTest::addColumn<QStringList>("calls");
    // The row tag doubles as the action's object name.
    auto row = [](const char *name, const char *caption, bool visible, const char *menu, QStringList calls) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption) << visible
                            << QString::fromUtf8(menu) << calls;
    };
    row("打印", "打印", true, "网页", {"ExecWB 6 1"});
    row("打印预览", "打印预览", true, "网页", {"ExecWB 7 1"});
    row("页面设置", "页面设置", true, "网页", {"ExecWB 8 1"});
    row("保存网页", "保存网页", true, "网页", {"ExecWB 4 1"});
    row("后退", "后退", true, "", {"GoBack"});
    row("前进", "前进", true, "", {"GoForward"});
    row("停止", "停止", true, "", {"Stop"});
    row("刷新", "刷新", true, "", {"Refresh"});
    row("剪切", "剪切", true, "编辑", {"ExecWB 11 1"});
    row("复制", "复制", true, "编辑", {"ExecWB 12 1"});
    row("粘贴", "粘贴", true, "编辑", {"ExecWB 13 1"});
    // The two hidden rows are reached only through runCommand below.
    row("查找", "查找", false, "", {"ExecWB 32 0"});
    row("缩放", "缩放", false, "", {});
    row("播放Orvinta演示动画", "演示动画", true, "", {});
    row("显示隐藏工具窗口", "显示/隐藏工具窗口", true, "", {});
    row("adjtime", "调整日期", true, "", {});
}

void TestBrowserWindow::menuCommands()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    QFETCH(QString, parentMenu);
    QFETCH(QStringList, calls);
    Fixture f;
    auto *action = f.browser->findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->isVisible(), visible);
    // No action has a shortcut.
    QVERIFY(action->shortcut().isEmpty());
    if (parentMenu.isEmpty())
        QVERIFY(f.browser->menuBar()->actions().contains(action));
    else
        QVERIFY(f.browser->findChild<QMenu *>(parentMenu)->actions().contains(action));
    if (visible) {
        QVERIFY(action->isEnabled());
        action->trigger();
    } else {
        f.browser->runCommand(name); // hidden: no user reaches it, the command still stands
    }
    // Compared as a whole list, so a command must make exactly these calls and nothing else.
    QCOMPARE(f.view->calls, calls);
}

void TestBrowserWindow::failingCommandsAreSilentButPrintPreviewReports()
{
    Fixture f;
    // Every view command now fails with this code and text.
    f.view->refuseCommands = Failure{-2147221248, QStringLiteral("不支持此命令。")};
    for (const char *name : {"打印", "页面设置", "保存网页", "剪切", "复制", "粘贴", "查找"})
        f.browser->runCommand(QString::fromUtf8(name));
    // The failures of all these commands are swallowed without a dialog.
    QVERIFY(f.fakes.dialogs.messages.isEmpty());

    f.browser->runCommand(QStringLiteral("打印预览"));
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    const FakeDialogs::Message m = f.fakes.dialogs.messages.first();
    // The message joins a fixed text, "\r" and the failure's text; the title is "Error: " followed
    // by the code in decimal.
    QCOMPARE(m.text, QStringLiteral("打印预览发生错误，建议安装较高版本的IE浏览器。\r错误内容：不支持此命令。"));
    QCOMPARE(m.title, std::optional<QString>(QStringLiteral("Error: -2147221248")));
    QCOMPARE(m.icon, MessageIcon::Exclamation);
}

void TestBrowserWindow::exitWritesTheMarkAndAsksForTheEnd()
{
    Fixture f;
    f.browser->show();
    // Exit writes the mark and emits exitRequested, but the window itself neither closes for good
    // nor minimises.
    QSignalSpy exit(f.browser.get(), &BrowserWindow::exitRequested);
    QSignalSpy forGood(f.browser.get(), &BrowserWindow::closingForGood);
    f.browser->findChild<QAction *>(QStringLiteral("退出"))->trigger();
    QCOMPARE(f.browser->quitMark(), QStringLiteral("Quit"));
    QCOMPARE(exit.size(), 1);
    QCOMPARE(forGood.size(), 0);
    QVERIFY(!f.browser->isMinimized());
}

void TestBrowserWindow::demoProgram_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("message");
    QTest::newRow("missing") << false << true << true;
    QTest::newRow("present and started") << true << true << false;
    QTest::newRow("present but refused") << true << false << true;
}

void TestBrowserWindow::demoProgram()
{
    QFETCH(bool, present);
    QFETCH(bool, starts);
    QFETCH(bool, message);
    Fixture f;
    // The demo is a file named welcome in the program directory; succeed decides whether the fake
    // process starter reports success.
    if (present)
        f.dir.writeBytes(QStringLiteral("welcome"), "#!/bin/sh\n");
    f.fakes.processes.succeed = starts;
    f.browser->runCommand(QStringLiteral("播放Orvinta演示动画"));

    // A missing file never reaches the process starter. started records the program path and its
    // arguments, which are empty here.
    if (present) {
        QCOMPARE(f.fakes.processes.started.size(), 1);
        QCOMPARE(f.fakes.processes.started.first().first, f.dir.file(QStringLiteral("welcome")));
        QVERIFY(f.fakes.processes.started.first().second.isEmpty());
    } else {
        QVERIFY(f.fakes.processes.started.isEmpty());
    }
    // The message appears when the file is missing or starting it failed. Its title is an empty
    // string, not an absent one, which the optional comparison tells apart.
    QCOMPARE(f.fakes.dialogs.messages.size(), message ? 1 : 0);
    if (message) {
        const FakeDialogs::Message m = f.fakes.dialogs.messages.first();
        QCOMPARE(m.text, QStringLiteral("演示动画文件未找到！请确认程序未遭到破坏！\r建议重新安装一次Orvinta。"));
        QCOMPARE(m.title, std::optional<QString>(QString()));
        QCOMPARE(m.icon, MessageIcon::Exclamation);
    }
}

// The toggle minimises only a panel in the normal state; a minimised or maximised panel goes back
// to normal.
void TestBrowserWindow::panelToggle_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("normal to minimised") << int(Qt::WindowNoState) << int(Qt::WindowMinimized);
    QTest::newRow("minimised to normal") << int(Qt::WindowMinimized) << int(Qt::WindowNoState);
    QTest::newRow("maximised to normal") << int(Qt::WindowMaximized) << int(Qt::WindowNoState);
}

void TestBrowserWindow::panelToggle()
{
    QFETCH(int, before);
    QFETCH(int, after);
    Fixture f;
    f.browser->show();
    LauncherPanel *panel = f.browser->panel();
    panel->setWindowState(Qt::WindowStates(before));
    f.browser->runCommand(QStringLiteral("显示隐藏工具窗口"));
    // Only the minimised and maximised bits are compared, so other state flags don't matter.
    QCOMPARE(int(panel->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)), after);
}

// answer is the fake dialog's reply: typed text, no value (the default text stands), or an empty
// string. The last row expects one navigation with empty text.
void TestBrowserWindow::statusBarDoubleClickNavigatesTheAnswer_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("navigated");
    QTest::newRow("typed address") << "Panel1" << std::optional<QString>(QStringLiteral("www.example.com"))
                                   << "www.example.com";
    // With no answer the default text stands, and that default is the view's current address.
    QTest::newRow("default kept") << "Panel2" << std::optional<QString>() << "http://current.example/";
    QTest::newRow("cancelled: empty text") << "Panel3" << std::optional<QString>(QString()) << "";
}

void TestBrowserWindow::statusBarDoubleClickNavigatesTheAnswer()
{
    QFETCH(QString, panel);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, navigated);
    Fixture f;
    f.browser->show();
    // Clearing the opening navigation leaves only the one caused by the double-click.
    f.view->url = QStringLiteral("http://current.example/");
    f.view->navigations.clear();
    // The fake dialog hands back queued answers, one per question.
    f.fakes.dialogs.answers = {answer};
    QTest::mouseDClick(f.browser->findChild<QLabel *>(panel), Qt::LeftButton);

    // One question with an empty title, offering the current address as the default.
    QCOMPARE(f.fakes.dialogs.inputs.size(), 1);
    QCOMPARE(f.fakes.dialogs.inputs.first().prompt, QStringLiteral("请输入想要浏览的URL（网址）"));
    QCOMPARE(f.fakes.dialogs.inputs.first().title, QString());
    QCOMPARE(f.fakes.dialogs.inputs.first().defaultText, QStringLiteral("http://current.example/"));
    QCOMPARE(f.view->navigations, QStringList{navigated});

    // Two quick right-clicks (the menu, then the menu again) are no double-click: nothing is asked.
    f.fakes.dialogs.inputs.clear();
    // Only a left double-click asks for an address.
    QTest::mouseDClick(f.browser->findChild<QLabel *>(panel), Qt::RightButton);
    QTest::mouseDClick(f.browser->findChild<QLabel *>(panel), Qt::MiddleButton);
    QVERIFY(f.fakes.dialogs.inputs.isEmpty());
}

void TestBrowserWindow::addressBoxAndGoLabel()
{
    Fixture f;
    f.browser->show();
    f.view->navigations.clear();
    auto *address = f.child<QLineEdit>("Text2");
    auto *goLabel = f.child<QLabel>("Label1");
    auto *goPicture = f.child<QLabel>("Image1");
    const SkinPalette &skin = f.browser->panel()->skin();
    // QPixmap has no equality operator, so the pictures are compared as images, pixel by pixel.
    auto showing = [goPicture](const QPixmap &picture) {
        return goPicture->pixmap().toImage() == picture.toImage();
    };

    address->setFocus();
    address->selectAll();
    // Typing alone navigates nothing; Return sends the text as typed, with no scheme added.
    QTest::keyClicks(address, QStringLiteral("tv.example.com"));
    QVERIFY(f.view->navigations.isEmpty());
    QTest::keyClick(address, Qt::Key_Return);
    QCOMPARE(f.view->navigations, QStringList{QStringLiteral("tv.example.com")});

    // A refused address is ignored.
    f.view->refuse = Failure{-2147467259, QStringLiteral("无法打开")};
    QTest::keyClick(address, Qt::Key_Return);
    f.view->refuse.reset();

    // Any button, the right one included, presses the go label: pressed, then hover while inside,
    // then normal on release, which navigates the box's text.
    QTest::mousePress(goLabel, Qt::RightButton);
    QVERIFY(showing(skin.pressed()));
    QTest::mouseMove(goLabel, QPoint(5, 5));
    QVERIFY(showing(skin.hover()));
    QTest::mouseRelease(goLabel, Qt::RightButton);
    QVERIFY(showing(skin.normal()));
    // Two navigations: the first Return and the label's release; the refused Return left none.
    QCOMPARE(f.view->navigations.size(), 2);
    QCOMPARE(f.view->navigations.last(), QStringLiteral("tv.example.com"));
}

// QTEST_MAIN builds a full QApplication, since these tests need widgets and fonts.
QTEST_MAIN(TestBrowserWindow)
#include "tst_browser_window.moc"
