/*
 * Drives the status bar context menu that chooses which day the guide entries open: today,
 * tomorrow, the day after, a calendar date, or the address box. A Fixture loads a browser window
 * over fakes with a fixed clock and its own tv.dat, sends a context menu event to a named status
 * bar part, and lets the fake menu service trigger the chosen action. Tests then read panel 3's
 * text and width and the address a panel entry navigates to. The clock is moved across midnights
 * to show that the chosen day is kept as a date.
 */
#include "browser/BrowserStatusBar.h"
#include "browser/BrowserWindow.h"
#include "panel/LauncherPanel.h"
#include "platform/Twips.h"
#include "support/BrowserFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Saturday 12 December 2026 in the afternoon. Every expected date and weekday below counts from
// it.
const QDateTime Saturday12December(QDate(2026, 12, 12), QTime(15, 4, 5));

// A loaded browser window over fakes; the panel's guide entries read a tv.dat of the test's own.
struct Fixture : BrowserFixture
{
    Fixture()
    {
        fakes.clock.time = Saturday12December;
        // Two sections with base addresses: the dated CCTV pages and a fixed main page, and the
        // AHTV guide, whose page number depends on the weekday.
        dir.writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=http://c/\r\nCCTVMAIN=http://c/main.html\r\n"
                                   u"[AHTV]\r\nAH=http://ah/\r\n"_s);
        load();
        browser->show();
        // Clears the navigations made during loading, so later checks see only what a test causes.
        view->navigations.clear();
    }
    QLabel *panel3() const { return browser->findChild<QLabel *>(u"Panel3"_s); }

    // A right-click on a status bar part; the menu's item with this object name is chosen.
    void chooseFromStatusMenu(const QString &item, const QString &on = u"Panel3"_s)
    {
        // The fake menu service calls onPopup in place of a real popup. The hook triggers the
        // action with this object name and warns when none matches. It is cleared afterwards so
        // later menus are left untouched.
        fakes.menus.onPopup = [item](QMenu *menu) {
            if (QAction *action = menu->findChild<QAction *>(item))
                action->trigger();
            else
                qWarning("no item %s", qPrintable(item));
        };
        auto *target = browser->findChild<QWidget *>(on);
        const QPoint at(4, 4);
        // Both the local and the global position are given, as a real right-click delivers them.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        fakes.menus.onPopup = nullptr;
    }
    // What a panel entry opens now.
    QString open(const QString &entry)
    {
        view->navigations.clear();
        browser->panel()->findChild<QAction *>(entry)->trigger();
        // Returns the first navigation since the clear, or an empty string if the entry navigated
        // nowhere.
        return view->navigations.value(0);
    }
    void setClock(const QDateTime &t)
    {
        fakes.clock.time = t;
        // refreshStatus runs the status update a timer would, so panel 3 reflects the new clock at
        // once.
        browser->refreshStatus();
    }
};
} // namespace

class TestGuideDayMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void rightClickAnywhereOnTheStatusBar_data();
    void rightClickAnywhereOnTheStatusBar();
    void daysFromTheMenu_data();
    void daysFromTheMenu();
    void chosenDayIsADateNotAnOffset();
    void otherDateFromTheCalendar();
    void enterAddressIsTheDoubleClickBox();
    void guideDayText_data();
    void guideDayText();
};

void TestGuideDayMenu::rightClickAnywhereOnTheStatusBar_data()
{
    QTest::addColumn<QString>("on");
    // Each row right-clicks a different status bar part; all of them must give the same menu.
    for (const char *on : {"StatusBar1", "Panel1", "Panel2", "Panel3"})
        QTest::newRow(on) << QString::fromUtf8(on);
}

void TestGuideDayMenu::rightClickAnywhereOnTheStatusBar()
{
    QFETCH(QString, on);
    Fixture f;
    auto *target = f.browser->findChild<QWidget *>(on);
    QVERIFY(target);
    const QPoint at(5, 3);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);

    QCOMPARE(f.fakes.menus.shown.size(), 1);
    QMenu *menu = f.fakes.menus.shown.first().first;
    // The menu drops at the global position of the click.
    QCOMPARE(f.fakes.menus.shown.first().second, target->mapToGlobal(at));
    QStringList items;
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? u"-"_s : a->text() + u'|' + a->objectName());
    QCOMPARE(items, (QStringList{u"今天的节目|今天的节目"_s, u"明天的节目|明天的节目"_s, u"后天的节目|后天的节目"_s,
                                 u"其他日期…|其他日期"_s, u"-"_s, u"输入网址…|输入网址"_s}));
    for (QAction *a : menu->actions())
        QVERIFY(a->isEnabled() && a->isVisible());
    // Showing the menu changes nothing.
    QVERIFY(f.view->navigations.isEmpty());
    QCOMPARE(f.panel3()->text(), QString());
}

void TestGuideDayMenu::daysFromTheMenu_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("panel3");
    QTest::addColumn<QString>("cctv5");
    QTest::addColumn<QString>("anhui");
    // Dated CCTV pages put yyyyMMdd in the path. The AH page number follows the day of the week:
    // Saturday the 12th gives 6.html, Sunday the 13th gives 7 and Monday the 14th gives 1.
    QTest::newRow("today") << QStringList{u"今天的节目"_s} << QString() << u"http://c/20261212/5.shtml"_s
                           << u"http://ah/6.html"_s;
    // Panel 3 is empty while the guide day is today and otherwise names the day.
    QTest::newRow("tomorrow") << QStringList{u"明天的节目"_s} << u"节目日期：12月13日 星期日"_s
                              << u"http://c/20261213/5.shtml"_s << u"http://ah/7.html"_s;
    QTest::newRow("day after tomorrow") << QStringList{u"后天的节目"_s} << u"节目日期：12月14日 星期一"_s
                                        << u"http://c/20261214/5.shtml"_s << u"http://ah/1.html"_s;
    // Only the last choice counts: going back to today empties panel 3 and restores today's pages.
    QTest::newRow("tomorrow, then today again") << QStringList{u"明天的节目"_s, u"今天的节目"_s} << QString()
                                                << u"http://c/20261212/5.shtml"_s << u"http://ah/6.html"_s;
    QTest::newRow("day after tomorrow, then tomorrow") << QStringList{u"后天的节目"_s, u"明天的节目"_s}
                                                       << u"节目日期：12月13日 星期日"_s
                                                       << u"http://c/20261213/5.shtml"_s << u"http://ah/7.html"_s;
}

void TestGuideDayMenu::daysFromTheMenu()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, panel3);
    QFETCH(QString, cctv5);
    QFETCH(QString, anhui);
    Fixture f;
    for (const QString &choice : choices)
        f.chooseFromStatusMenu(choice);

    // The page open now stays; only the next dated entry asks for the day.
    QVERIFY(f.view->navigations.isEmpty());
    QCOMPARE(f.panel3()->text(), panel3);
    // The panel grows to show the day whole and is back at its design width when empty.
    const int textWidth = f.panel3()->fontMetrics().horizontalAdvance(panel3);
    // An empty panel 3 has its laid-out width of 1440 twips. A text widens it to at least the
    // text's advance in its own font.
    if (panel3.isEmpty())
        QCOMPARE(f.panel3()->width(), twips::toPx(1440));
    else
        QVERIFY2(f.panel3()->contentsRect().width() >= textWidth, qPrintable(QString::number(f.panel3()->width())));
    QCOMPARE(f.open(u"CCTV5"_s), cctv5);
    QCOMPARE(f.open(u"电视指南AH"_s), anhui);
    // Entries without a date are the same whatever the day.
    QCOMPARE(f.open(u"CCTV_MAIN"_s), u"http://c/main.html"_s);
    // The timer keeps what the menu showed.
    f.browser->refreshStatus();
    QCOMPARE(f.panel3()->text(), panel3);
}

void TestGuideDayMenu::chosenDayIsADateNotAnOffset()
{
    Fixture f;
    // One second before midnight, tomorrow means 13 December.
    f.setClock(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)));
    f.chooseFromStatusMenu(u"明天的节目"_s);
    QCOMPARE(f.panel3()->text(), u"节目日期：12月13日 星期日"_s);

    // Past midnight the chosen day is today: the same pages, and panel 3 has nothing to say.
    f.setClock(QDateTime(QDate(2026, 12, 13), QTime(0, 0, 1)));
    // The 13th is now the clock's day, so the chosen date is today and panel 3 clears, yet the
    // pages stay those of the 13th.
    QCOMPARE(f.panel3()->text(), QString());
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20261213/5.shtml"_s);

    // A day later it is yesterday, still the day chosen.
    f.setClock(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
    // On the 14th the guide stays on the 13th, and AH opens Sunday's page 7.
    QCOMPARE(f.panel3()->text(), u"节目日期：12月13日 星期日"_s);
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20261213/5.shtml"_s);
    QCOMPARE(f.open(u"电视指南AH"_s), u"http://ah/7.html"_s);

    // "今天的节目" follows the calendar again, also across the next midnight.
    f.chooseFromStatusMenu(u"今天的节目"_s, u"StatusBar1"_s);
    // The menu is the same from StatusBar1, and choosing today drops the fixed date.
    QCOMPARE(f.panel3()->text(), QString());
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20261214/5.shtml"_s);
    // Crossing midnight with no fixed date moves every dated page to the new day.
    f.setClock(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 1)));
    QCOMPARE(f.panel3()->text(), QString());
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20261215/5.shtml"_s);
}

void TestGuideDayMenu::otherDateFromTheCalendar()
{
    Fixture f;
    auto &dialogs = f.fakes.dialogs;

    // The calendar starts at the guide day; OK sets the date chosen.
    f.chooseFromStatusMenu(u"明天的节目"_s);
    // The fake calendar takes its answers from dateAnswers and records each start date in
    // calendarStarts.
    dialogs.dateAnswers = {QDate(2027, 1, 1)};
    f.chooseFromStatusMenu(u"其他日期"_s);
    // The calendar opens at the chosen day, the 13th, not the clock's 12th.
    QCOMPARE(dialogs.calendarStarts, QList<QDate>{QDate(2026, 12, 13)});
    QCOMPARE(f.panel3()->text(), u"节目日期：1月1日 星期五"_s);
    QVERIFY(f.view->navigations.isEmpty());
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20270101/5.shtml"_s);

    // Cancel changes nothing.
    dialogs.dateAnswers = {std::nullopt};
    // An empty answer is Cancel: the calendar still opens at the 1 January guide day, and nothing
    // changes.
    f.chooseFromStatusMenu(u"其他日期"_s);
    QCOMPARE(dialogs.calendarStarts.last(), QDate(2027, 1, 1));
    QCOMPARE(f.panel3()->text(), u"节目日期：1月1日 星期五"_s);
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20270101/5.shtml"_s);

    // Today chosen in the calendar is a date too: it stays the 12th after midnight.
    dialogs.dateAnswers = {QDate(2026, 12, 12)};
    // Picking the clock's own day empties panel 3 but still fixes the date, so once the clock
    // reaches the 13th, panel 3 names the 12th.
    f.chooseFromStatusMenu(u"其他日期"_s);
    QCOMPARE(f.panel3()->text(), QString());
    f.setClock(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
    QCOMPARE(f.panel3()->text(), u"节目日期：12月12日 星期六"_s);
    QCOMPARE(f.open(u"CCTV5"_s), u"http://c/20261212/5.shtml"_s);

    // Following the calendar, the calendar starts at today.
    f.chooseFromStatusMenu(u"今天的节目"_s);
    // With no fixed date left, the calendar opens at the clock's date, now 13 December.
    f.chooseFromStatusMenu(u"其他日期"_s);
    QCOMPARE(dialogs.calendarStarts.last(), QDate(2026, 12, 13));
}

void TestGuideDayMenu::enterAddressIsTheDoubleClickBox()
{
    Fixture f;
    f.view->url = u"http://current.example/"_s;
    // Two answers are queued, one for the menu item and one for the double-click. The second is an
    // empty string, and it is navigated to as given.
    f.fakes.dialogs.answers = {u"www.example.com"_s, std::optional<QString>(QString())};
    f.chooseFromStatusMenu(u"输入网址"_s, u"Panel1"_s);
    // Double-clicking panel 3 opens the same input box as the menu item.
    QTest::mouseDClick(f.panel3(), Qt::LeftButton);

    QCOMPARE(f.fakes.dialogs.inputs.size(), 2);
    for (const FakeDialogs::Input &input : f.fakes.dialogs.inputs) {
        QCOMPARE(input.prompt, u"请输入想要浏览的URL（网址）"_s);
        QCOMPARE(input.title, QString());
        // Both boxes start from the view's current address, with an empty title.
        QCOMPARE(input.defaultText, u"http://current.example/"_s);
    }
    QCOMPARE(f.view->navigations, (QStringList{u"www.example.com"_s, QString()}));
    QCOMPARE(f.panel3()->text(), QString());
}

void TestGuideDayMenu::guideDayText_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("text");
    // Month and day are written without leading zeros; one row is a leap day.
    QTest::newRow("Sunday 13 December 2026") << QDate(2026, 12, 13) << u"节目日期：12月13日 星期日"_s;
    QTest::newRow("Monday 5 January 2004") << QDate(2004, 1, 5) << u"节目日期：1月5日 星期一"_s;
    QTest::newRow("Tuesday 29 February 2028") << QDate(2028, 2, 29) << u"节目日期：2月29日 星期二"_s;
}

void TestGuideDayMenu::guideDayText()
{
    QFETCH(QDate, day);
    QFETCH(QString, text);
    // Chinese day names under any locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The default locale is English, so the Chinese weekday must come from the function itself.
    // The locale is set back to C afterwards.
    QCOMPARE(BrowserStatusBar::guideDayText(day), text);
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(TestGuideDayMenu)
#include "tst_guide_day_menu.moc"
