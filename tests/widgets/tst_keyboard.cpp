// Every window without a mouse: the keys of the panel, the browser window, the reminder and the
// date entry window, and what a screen reader is told about the panel's buttons.
#include "browser/BrowserWindow.h"
#include "browser/GoButton.h"
#include "panel/PanelMenus.h"
#include "startup/DateEntryWindow.h"
#include "startup/ReminderWindow.h"
#include "support/BrowserFixture.h"
#include "support/PanelFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A key as the tables write it: "Return", "Shift+F10", "Alt+Left".
QKeyCombination keyOf(const QString &text)
{
    // QKeySequence parses the portable text form, and only its first combination is used. An empty
    // or unparsable text gives an empty combination.
    const QKeySequence sequence(text);
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

void press(QWidget *widget, const QString &key)
{
    const QKeyCombination k = keyOf(key);
    // Sends one press and release of that key, with its modifiers, to the widget.
    QTest::keyClick(widget, k.key(), k.keyboardModifiers());
}

bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    // Waits until the window system reports the window active, because key events need it; returns
    // false on timeout.
    return QTest::qWaitForWindowActive(window);
}
} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }

    void panelKeys_data();
    void panelKeys();
    void panelTabOrderAndFocusFrame();
    void browserKeys_data();
    void browserKeys();
    void browserTabOrderKeepsTheAddress();
    void zoomByKeysAndWheelKeptForEachSite();
    void f6BetweenBrowserAndPanel();
    void reminderKeys_data();
    void reminderKeys();
    void dateEntryKeys_data();
    void dateEntryKeys();
    void panelButtonsForScreenReaders();
};

void TestKeyboard::panelKeys_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "menu NAME", "about", "minimised" or "nothing"

    // Return, Space and Down open the button's menu; Up, Ctrl+Return and a letter do nothing.
    QTest::newRow("guide Return") << u"Command1"_s << u"Return"_s << u"menu kelvaro"_s;
    QTest::newRow("guide Space") << u"Command1"_s << u"Space"_s << u"menu kelvaro"_s;
    QTest::newRow("guide Down") << u"Command1"_s << u"Down"_s << u"menu kelvaro"_s;
    // Num+Enter is the keypad's Enter: the Enter key with the keypad modifier.
    QTest::newRow("download keypad Enter") << u"Command2"_s << u"Num+Enter"_s << u"menu 电视节目下载"_s;
    QTest::newRow("radio Space") << u"Command3"_s << u"Space"_s << u"menu 广播"_s;
    QTest::newRow("sites Return") << u"PopInfo"_s << u"Return"_s << u"menu popMENU"_s;
    QTest::newRow("about Return") << u"Command4"_s << u"Return"_s << u"about"_s;
    QTest::newRow("minimise Space") << u"Command5"_s << u"Space"_s << u"minimised"_s;
    // The Menu key and Shift+F10 also open the focused button's own menu.
    QTest::newRow("download menu key") << u"Command2"_s << u"Menu"_s << u"menu 电视节目下载"_s;
    QTest::newRow("radio Shift+F10") << u"Command3"_s << u"Shift+F10"_s << u"menu 广播"_s;
    // F10 opens Command1's menu even while PopInfo has the focus, so the checks below use Command1
    // as from.
    QTest::newRow("F10 from any button") << u"PopInfo"_s << u"F10"_s << u"menu kelvaro"_s;
    QTest::newRow("guide Up") << u"Command1"_s << u"Up"_s << u"nothing"_s;
    QTest::newRow("guide Ctrl+Return") << u"Command1"_s << u"Ctrl+Return"_s << u"nothing"_s;
    QTest::newRow("guide letter") << u"Command1"_s << u"A"_s << u"nothing"_s;
}

void TestKeyboard::panelKeys()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    PanelFixture f;
    f.load();
    QVERIFY(activate(f.panel.get()));
    QWidget *target = f.control(button);
    // The Tab reason gives the focus as a keyboard user would arrive at the button.
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    // F10 opens the first menu whichever button has the focus.
    QWidget *from = key == u"F10" ? f.control(u"Command1"_s) : target;
    QString pictureWhileOpen;
    // Records which picture the button shows while its menu is up.
    f.fakes.menus.onPopup = [&](QMenu *) { pictureWhileOpen = f.pictureOf(from->objectName()); };

    press(target, key);

    QString happened = u"nothing"_s;
    if (!f.fakes.menus.shown.isEmpty()) {
        // Each shown entry pairs the menu with its global position; the last entry is the one
        // checked.
        const auto [menu, at] = f.fakes.menus.shown.constLast();
        happened = u"menu "_s + menu->objectName();
        // Dropped from the button's bottom-left corner, as a click drops it.
        QCOMPARE(at, f.panel->mapToGlobal(QPoint(from->x(), from->y() + from->height())));
        // The button is drawn with picture c while its menu is open and is back to a afterwards.
        QCOMPARE(pictureWhileOpen, u"c"_s);
        QCOMPARE(f.pictureOf(from->objectName()), u"a"_s); // no pointer comes by to reset it
    } else if (!f.web.navigations.isEmpty()) {
        // The about button navigates the panel's web view to a page whose address ends in
        // aboutme.htm.
        QVERIFY(f.web.navigations.constLast().endsWith(u"aboutme.htm"_s));
        happened = u"about"_s;
    } else if (f.panel->isMinimized()) {
        happened = u"minimised"_s;
    }
    // The branches are tried in order, and the first that applies names the outcome.
    QCOMPARE(happened, expected);
}

void TestKeyboard::panelTabOrderAndFocusFrame()
{
    PanelFixture f;
    f.load();
    QVERIFY(activate(f.panel.get()));
    // takeKeyboard puts the focus on the first button.
    f.panel->takeKeyboard();
    QWidget *first = f.control(u"Command1"_s);
    QCOMPARE(QApplication::focusWidget(), first);

    // Tab visits the other five buttons, PopInfo before Command5, and then wraps to Command1.
    const QStringList order = {u"Command2"_s, u"Command3"_s, u"Command4"_s, u"PopInfo"_s, u"Command5"_s, u"Command1"_s};
    for (const QString &next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // Nothing else on the panel takes the focus, nor does a mouse press give it.
    for (QWidget *w : f.panel->findChildren<QWidget *>()) {
        // Only the Command buttons and PopInfo take the focus, and only by Tab; every other child
        // takes none.
        const bool button = w->objectName().startsWith(u"Command") || w->objectName() == u"PopInfo";
        QCOMPARE(w->focusPolicy(), button ? Qt::TabFocus : Qt::NoFocus);
    }

    // The focus frame is drawn on the focused button and nowhere else.
    auto *button = static_cast<PictureBox *>(first);
    first->setFocus(Qt::TabFocusReason);
    // The same button is grabbed focused and then unfocused; the two images must differ.
    const QImage focused = button->grab().toImage();
    f.control(u"Command2"_s)->setFocus(Qt::TabFocusReason);
    const QImage unfocused = button->grab().toImage();
    QVERIFY(focused != unfocused);
    // What differs is a frame round the picture, inside it, and nothing in the middle.
    const QRect inner = first->rect().adjusted(6, 5, -7, -6);
    // Every changed pixel must lie inside the rect inset by 2, 1, 2 and 2 pixels and outside
    // inner, which is inset by 6, 5, 7 and 6 pixels.
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                QVERIFY(first->rect().adjusted(2, 1, -2, -2).contains(x, y));
                QVERIFY(!inner.contains(x, y));
            }
}

void TestKeyboard::browserKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // a web view call, "menu NAME", or "address selected"

    QTest::newRow("Alt+Left") << u"Alt+Left"_s << u"GoBack"_s;
    QTest::newRow("Alt+Right") << u"Alt+Right"_s << u"GoForward"_s;
    QTest::newRow("F5") << u"F5"_s << u"Refresh"_s;
    QTest::newRow("Escape") << u"Esc"_s << u"Stop"_s;
    // Ctrl+F and Ctrl+P expect ExecWB calls with the arguments the fake view records.
    QTest::newRow("Ctrl+F") << u"Ctrl+F"_s << u"ExecWB 32 0"_s;
    QTest::newRow("Ctrl+P") << u"Ctrl+P"_s << u"ExecWB 6 1"_s;
    // F10 activates the menu bar; Shift+F10 and the Menu key pop up the status bar menu.
    QTest::newRow("F10") << u"F10"_s << u"menu 网页"_s;
    QTest::newRow("Shift+F10") << u"Shift+F10"_s << u"menu StatusBarMenu"_s;
    QTest::newRow("menu key") << u"Menu"_s << u"menu StatusBarMenu"_s;
    QTest::newRow("Ctrl+L") << u"Ctrl+L"_s << u"address selected"_s;
}

void TestKeyboard::browserKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    BrowserFixture f;
    f.load();
    QVERIFY(activate(f.browser.get()));
    // From the go label: a control that has no use for the key itself.
    QWidget *go = f.browser->findChild<GoButton *>();
    // The go label handles none of these keys itself, so each key must reach the window's own
    // handling.
    go->setFocus(Qt::TabFocusReason);
    // Clears the calls made while loading.
    f.view->calls.clear();

    press(go, key);

    QString happened;
    auto *address = f.browser->findChild<QLineEdit *>(u"Text2"_s);
    // Outcomes are checked in order: view calls, a popped-up menu, an active menu bar action, then
    // the address focused with all its text selected.
    if (!f.view->calls.isEmpty())
        happened = f.view->calls.join(u", "_s);
    else if (!f.fakes.menus.shown.isEmpty())
        happened = u"menu "_s + f.fakes.menus.shown.constLast().first->objectName();
    else if (QAction *active = f.browser->menuBar()->activeAction())
        happened = u"menu "_s + active->objectName();
    else if (address->hasFocus() && address->selectedText() == address->text())
        happened = u"address selected"_s;
    // Besides the outcome, no menu bar action may carry a shortcut.
    QCOMPARE(happened, expected);
    // No menu entry shows a key: the menus stay as they were.
    for (QAction *action : f.browser->menuBar()->findChildren<QAction *>())
        QVERIFY(action->shortcut().isEmpty());
}

// Zoom steps as browsers take them, by keys and by Ctrl and the wheel over the page; the level
// shows in the status bar while it is not 100 %, and each site keeps its own across a restart.
void TestKeyboard::zoomByKeysAndWheelKeptForEachSite()
{
    BrowserFixture f;
    f.load();
    QVERIFY(activate(f.browser.get()));
    QWidget *go = f.browser->findChild<GoButton *>();
    go->setFocus(Qt::TabFocusReason);
    // complete() reports a finished load of that address, which sets the site whose zoom level
    // applies.
    f.view->complete(u"orvinta:grid"_s);
    auto *level = f.browser->findChild<QLabel *>(u"ZoomLevel"_s);
    QVERIFY(level && level->isHidden());

    struct Step { QString key; int wheel; double zoom; };
    // From 1.0, the keys step to 1.10 and 1.25, and wheel -1 goes back to 1.10. Wheel -2 passes
    // 1.0 down to 0.90, Ctrl+- reaches 0.80 and Ctrl+0 resets to 1.0. Wheel +3 then climbs 1.10,
    // 1.25 and 1.50.
    const Step steps[] = {{u"Ctrl+="_s, 0, 1.10}, {u"Ctrl++"_s, 0, 1.25}, {{}, -1, 1.10}, {{}, -2, 0.90},
                          {u"Ctrl+-"_s, 0, 0.80}, {u"Ctrl+0"_s, 0, 1.0},   {{}, 3, 1.50}};
    for (const Step &step : steps) {
        // An empty key marks a step taken by the wheel, whose signed count is emitted as the
        // view's zoomWheel signal.
        if (step.key.isEmpty())
            Q_EMIT f.view->zoomWheel(step.wheel);
        else
            press(go, step.key);
        QCOMPARE(f.view->zoom, step.zoom);
        // The label is hidden exactly at 1.0. Otherwise it shows the rounded percentage, e.g. 1.25
        // gives 125%.
        QCOMPARE(level->isHidden(), step.zoom == 1.0);
        if (step.zoom != 1.0)
            QCOMPARE(level->text(), u"缩放 %1%"_s.arg(qRound(step.zoom * 100)));
    }

    // Another site has its own level; the first keeps its own.
    f.view->complete(u"https://tv.example.com/guide.html"_s);
    // The new site starts at 1.0 with the label hidden.
    QCOMPARE(f.view->zoom, 1.0);
    QVERIFY(level->isHidden());
    // orvinta:now gets the 1.5 left on orvinta:grid.
    f.view->complete(u"orvinta:now"_s);
    QCOMPARE(f.view->zoom, 1.5);

    // And after a restart.
    f.browser.reset();
    // Destroys the window and its fake views, then loads again, so the levels are read back from
    // storage.
    f.fakes.webViews.clear();
    f.load();
    f.view->complete(u"orvinta:channel?id=c1"_s);
    QCOMPARE(f.view->zoom, 1.5);
    // The restored level shows in the label at once.
    QCOMPARE(f.browser->findChild<QLabel *>(u"ZoomLevel"_s)->text(), u"缩放 150%"_s);
}

void TestKeyboard::browserTabOrderKeepsTheAddress()
{
    BrowserFixture f;
    f.load();
    QVERIFY(activate(f.browser.get()));
    auto *address = f.browser->findChild<QLineEdit *>(u"Text2"_s);
    // A long address, so the cursor check shows it is scrolled back to its start.
    f.view->complete(u"http://127.0.0.1:8765/a-rather-long-address/of/a/guide/page/for/today.html"_s);
    QCOMPARE(address->cursorPosition(), 0); // the address shows from its start
    // The mouse reason keeps QLineEdit from selecting all its text, which it does on Tab focus.
    address->setFocus(Qt::MouseFocusReason);

    // Tab from the address goes through the go label, the page and Panel1, then back to the
    // address.
    const QStringList order = {u"Label1"_s, u"WebBrowser1"_s, u"Panel1"_s, u"Text2"_s};
    for (const QString &next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    QVERIFY(!address->hasSelectedText()); // typing now adds, it does not replace

    // Enter on the go label opens the address; on the status bar it asks for one.
    f.browser->findChild<GoButton *>()->setFocus(Qt::TabFocusReason);
    // Return on the go label navigates to the address text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.view->navigations.constLast(), address->text());
    f.browser->findChild<QWidget *>(u"Panel1"_s)->setFocus(Qt::TabFocusReason);
    // Return on Panel1 opens the input box with the address prompt.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.fakes.dialogs.inputs.size(), 1);
    QCOMPARE(f.fakes.dialogs.inputs.constFirst().prompt, u"请输入想要浏览的URL（网址）"_s);
}

void TestKeyboard::f6BetweenBrowserAndPanel()
{
    BrowserFixture f;
    f.load();
    QVERIFY(activate(f.browser.get()));
    // The focus starts in the address box; F6 must bring it back there.
    f.browser->findChild<QWidget *>(u"Text2"_s)->setFocus();
    LauncherPanel *panel = f.browser->panel();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    // QTRY because activation arrives from the window system some time after the key.
    QTRY_COMPARE(QApplication::activeWindow(), panel);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"Command1"_s);
    // Tab moves the panel's focus to Command2, which must still hold it when the panel is reached
    // again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), f.browser.get());
    // Back in the browser window, the focus returns to the address box.
    QCOMPARE(QApplication::focusWidget()->objectName(), u"Text2"_s); // where it was

    // Back again: the panel's focus is where it was left, also after it was minimised.
    panel->setWindowState(Qt::WindowMinimized);
    // The panel was minimised, so F6 must restore it as well as activate it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), panel);
    QVERIFY(!panel->isMinimized());
    QCOMPARE(QApplication::focusWidget()->objectName(), u"Command2"_s);
}

void TestKeyboard::reminderKeys_data()
{
    QTest::addColumn<QString>("focus"); // empty: where the window puts it
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "hand over", "date entry", "closed"

    // Return, keypad Enter and Space all hand over from the starting focus on Command1.
    QTest::newRow("Return at start") << QString() << u"Return"_s << u"hand over"_s;
    QTest::newRow("keypad Enter at start") << QString() << u"Num+Enter"_s << u"hand over"_s;
    QTest::newRow("Space at start") << QString() << u"Space"_s << u"hand over"_s;
    // Return on the check box also hands over.
    QTest::newRow("Return on the check box") << u"Check1"_s << u"Return"_s << u"hand over"_s;
    // Return on the other button asks for the date entry window.
    QTest::newRow("Return on 我要更改!") << u"Command2"_s << u"Return"_s << u"date entry"_s;
    // Escape closes without handing over, from any focus.
    QTest::newRow("Escape") << QString() << u"Esc"_s << u"closed"_s;
    QTest::newRow("Escape on the check box") << u"Check1"_s << u"Esc"_s << u"closed"_s;
}

void TestKeyboard::reminderKeys()
{
    QFETCH(QString, focus);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempProgramDir dir;
    FakeServiceSet fakes;
    AppServices services = fakes.services(dir.path());
    ReminderWindow reminder(services);
    // One spy per outcome; together they must record exactly one signal.
    QSignalSpy handOver(&reminder, &ReminderWindow::handOverRequested);
    QSignalSpy dateEntry(&reminder, &ReminderWindow::dateEntryRequested);
    QSignalSpy closed(&reminder, &ReminderWindow::closedWithoutHandOver);
    reminder.load();
    QVERIFY(activate(&reminder));
    // With no focus given, the window itself must have put the focus on Command1.
    if (focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), u"Command1"_s); // 知道了。
    else
        reminder.findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);

    press(QApplication::focusWidget(), key);

    // The outcomes are checked in the order hand over, date entry, closed.
    const QString happened = handOver.size() ? u"hand over"_s : dateEntry.size() ? u"date entry"_s
                           : closed.size() ? u"closed"_s : u"nothing"_s;
    QCOMPARE(happened, expected);
    QCOMPARE(handOver.size() + dateEntry.size() + closed.size(), 1);
    // No key in these rows may tick the check box.
    QVERIFY(!reminder.findChild<QCheckBox *>(u"Check1"_s)->isChecked());
}

void TestKeyboard::dateEntryKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus"); // empty: the text box, where the window puts it
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "set", "rejected" or "cancelled"

    // Return, keypad Enter and Space on the first button set the date; Escape and the second
    // button cancel.
    QTest::newRow("Return") << u"2003-05-01"_s << QString() << u"Return"_s << u"set"_s;
    QTest::newRow("keypad Enter") << u"2003-05-01"_s << QString() << u"Num+Enter"_s << u"set"_s;
    // A month and day without leading zeros are rejected with a message, and the window stays
    // open.
    QTest::newRow("Return, wrong text") << u"2003-5-1"_s << QString() << u"Return"_s << u"rejected"_s;
    QTest::newRow("Escape") << u"2003-05-01"_s << QString() << u"Esc"_s << u"cancelled"_s;
    QTest::newRow("Return on 取消") << u"2003-05-01"_s << u"Command2"_s << u"Return"_s << u"cancelled"_s;
    QTest::newRow("Space on 确定") << u"2003-05-01"_s << u"Command1"_s << u"Space"_s << u"set"_s;
}

void TestKeyboard::dateEntryKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempProgramDir dir;
    FakeServiceSet fakes;
    AppServices services = fakes.services(dir.path());
    auto *form3 = new DateEntryWindow(services, nullptr);
    // Watched through QPointer, so the checks and the final delete work whether or not the window
    // still exists. Deleting a null pointer does nothing.
    QPointer<DateEntryWindow> alive(form3);
    form3->open();
    QVERIFY(QTest::qWaitForWindowActive(form3));
    // The window opens with the focus in Text1.
    QCOMPARE(QApplication::focusWidget()->objectName(), u"Text1"_s);
    // The text is typed key by key into Text1.
    QTest::keyClicks(QApplication::focusWidget(), text);
    if (!focus.isEmpty())
        form3->findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);

    press(QApplication::focusWidget(), key);

    // open is false when the window is gone or hidden.
    const bool open = alive && alive->isVisible();
    // set means a process started and the window closed. rejected means exactly one message with
    // the window still open. cancelled means no process and the window closed.
    const QString happened = !fakes.processes.started.isEmpty() && !open ? u"set"_s
                           : fakes.dialogs.messages.size() == 1 && open ? u"rejected"_s
                           : fakes.processes.started.isEmpty() && !open ? u"cancelled"_s : u"other"_s;
    QCOMPARE(happened, expected);
    delete alive;
}

void TestKeyboard::panelButtonsForScreenReaders()
{
    PanelFixture f;
    f.load();
    // Each button's accessible name is its caption as shown, spaces and full-width characters
    // included.
    const std::pair<const char *, QString> buttons[] = {
        {"Command1", u"电视节目预告"_s}, {"Command2", u"节目预告下载"_s}, {"Command3", u"广播节目预告"_s},
        {"Command4", u"关于＆帮助"_s}, {"Command5", u"最小化"_s}, {"PopInfo", u"公 共 信 息"_s},
    };
    // Each button must be reported with the Button role and its caption, be focusable, and offer
    // press as its only action.
    for (const auto &[name, caption] : buttons) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(f.control(QString::fromLatin1(name)));
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), caption);
        QVERIFY(button->state().focusable);
        QVERIFY(button->actionInterface());
        QCOMPARE(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }
    // Decoration stays out of the way: no button among the pictures that take no focus.
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(f.control(u"Image5"_s));
    // Image5 is decoration that takes no focus, and it must not be reported as a button.
    QVERIFY(frame->role() != QAccessible::Button);

    // The press opens the menu once the reader's request has returned.
    QAccessibleInterface *guide = QAccessible::queryAccessibleInterface(f.control(u"Command1"_s));
    // doAction returns before the menu shows, because the menu pops up later from the event loop;
    // so at first there is none, then QTRY waits for one.
    guide->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(f.fakes.menus.shown.isEmpty());
    QTRY_COMPARE(f.fakes.menus.shown.size(), 1);
    // The press opens the same menu as Return on Command1.
    QCOMPARE(f.fakes.menus.shown.constFirst().first->objectName(), u"kelvaro"_s);

    // The browser window's go label is a button too.
    BrowserFixture b;
    b.load();
    QAccessibleInterface *go = QAccessible::queryAccessibleInterface(b.browser->findChild<GoButton *>());
    QCOMPARE(go->role(), QAccessible::Button);
    QCOMPARE(go->text(QAccessible::Name), u"转 到"_s);
    // Pressing the go label's accessible action navigates to the address box's text, as Return on
    // it does.
    go->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(b.view->navigations.size(), 2); // the welcome page, then the address box's text
    QCOMPARE(b.view->navigations.constLast(), u"URL HERE"_s);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
