/*
 * Checks the panel's drop-down menus against the flat MenuTree table and the GuideCatalogue, then
 * drives them through PanelFixture as a user would: presses, releases and double-clicks on the
 * panel's controls, and triggers of single actions. Each test builds its own fixture and calls
 * load() before it reaches panel->menus(). The fixture's fakes record every popup with its menu
 * and screen point, every navigation and every message box, and the tests compare those records.
 * The last test alone works on bare QMenu objects, to check how QtMenuPopper::keepCascadeDirection
 * steers a second-level submenu.
 */
#include "support/PanelFixture.h"

#include "guides/GuideCatalogue.h"
#include "panel/MenuTree.h"
#include "panel/PanelMenus.h"
#include "platform/QtMenuPopper.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
// The tree as the built menus show it, in the table's form.
void walk(QMenu *menu, int depth, QList<MenuItem> &out)
{
    // Turns the built menus back into MenuItem rows, depth first, so they can be compared with
    // MenuTree::items() row by row. A separator's caption becomes "-". The doubled ampersand that
    // keeps a literal '&' from acting as a mnemonic is undone, so "A&&B台" reads back as "A&B台".
    for (QAction *a : menu->actions()) {
        const QString caption = a->isSeparator() ? u"-"_s : QString(a->text()).replace(u"&&"_s, u"&"_s);
        // A submenu row takes its name from the submenu's objectName, not from its action. Its
        // children follow it at depth + 1 before the next sibling, which gives the table's
        // pre-order.
        if (QMenu *sub = a->menu()) {
            out.append({depth, sub->objectName(), caption, MenuItem::Submenu, MenuItem::None});
            walk(sub, depth + 1, out);
        } else {
            // The action column is always None here because the menus carry no action kind. Later
            // checks compare only name, depth, caption and kind.
            out.append({depth, a->objectName(), caption, a->isSeparator() ? MenuItem::Separator : MenuItem::Entry,
                        MenuItem::None});
        }
    }
}

QAction *findAction(PanelFixture &f, const QString &name)
{
    // Every row of the table, submenus included, must be reachable by name. qFatal stops the whole
    // run rather than letting a test go on with a null action.
    QAction *a = f.panel->menus().action(name);
    if (!a)
        qFatal("no action %s", qPrintable(name));
    return a;
}
} // namespace

class TestPanelMenus : public QObject
{
    Q_OBJECT
private slots:
    void cascadeKeepsItsDirection_data();
    void cascadeKeepsItsDirection();
    void builtMenusFollowTheTree();
    void submenuOrder_data();
    void submenuOrder();
    void itemKindsAndCatalogueAgree();
    void exactCaptions_data();
    void exactCaptions();
    void separatorsCannotBeChosen();
    void dropPoints_data();
    void dropPoints();
    void dropPointsFollowTheDraggedPanel();
    void buttonsOpenOnlyOnCompleteLeftClick();
    void realDoubleClickActsOnce();
    void pressArrivingAsDoubleClickOpensTheMenu_data();
    void pressArrivingAsDoubleClickOpensTheMenu();
    void siteAddresses_data();
    void siteAddresses();
    void guideEntriesDispatchByName_data();
    void guideEntriesDispatchByName();
    void guideFailureShowsErrorBox();
    void itemWithoutActionDoesNothing();
    void refusedSiteEscapesNothing();
    void customSlotsThroughTheMenu();
};

void TestPanelMenus::builtMenusFollowTheTree()
{
    PanelFixture f;
    f.load();
    QList<MenuItem> built;
    // The four top-level menus in the table's order. Each becomes a depth-0 row built from its
    // title, and none may be showing just after load.
    for (const QString &top : {u"kelvaro"_s, u"电视节目下载"_s, u"广播"_s, u"popMENU"_s}) {
        QMenu *menu = f.panel->menus().menu(top);
        QVERIFY(menu);
        QVERIFY(!menu->isVisible());
        built.append({0, menu->objectName(), menu->title(), MenuItem::Submenu, MenuItem::None});
        walk(menu, 1, built);
    }
    const QList<MenuItem> &table = MenuTree::items();
    // Sizes are compared first, so the indexed loop below cannot read past the built list when an
    // item is missing or extra.
    QCOMPARE(built.size(), table.size());
    for (qsizetype i = 0; i < table.size(); ++i) {
        QCOMPARE(built[i].name, table[i].name);
        QCOMPARE(built[i].depth, table[i].depth);
        QCOMPARE(built[i].caption, table[i].caption);
        QCOMPARE(built[i].kind, table[i].kind);
        QCOMPARE(findAction(f, table[i].name)->objectName(), table[i].name);
    }
}

void TestPanelMenus::submenuOrder_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("kelvaro") << u"kelvaro"_s
        << QStringList{u"CCTV"_s, u"SHOTV"_s, u"STV"_s, u"SHETV"_s, u"SBN"_s, u"BN"_s, u"Usercustom_Forecast"_s};
    QTest::newRow("CCTV") << u"CCTV"_s
        << QStringList{u"CCTV_MAIN"_s, u"CCTVINDEX"_s, u"一周电影电视"_s, u"一周体育赛事"_s, u"bar1"_s, u"CCTV1"_s,
                       u"CCTV2"_s, u"CCTV3"_s, u"CCTV4"_s, u"CCTV5"_s, u"CCTV6"_s, u"CCTV7"_s, u"CCTV8"_s,
                       u"CCTV9"_s, u"CCTV10"_s, u"CCTV11"_s, u"CCTV12"_s, u"CCTV13NEWS"_s};
    QTest::newRow("SHOTV") << u"SHOTV"_s << QStringList{u"OTV_MAIN"_s, u"OTV新闻娱乐"_s, u"otv戏剧"_s, u"OTV文艺"_s, u"OTV音乐"_s};
    QTest::newRow("STV") << u"STV"_s
        << QStringList{u"STV_MAIN"_s, u"电视节目变更STV"_s, u"BAR2"_s, u"新闻综合频道"_s, u"生活时尚频道"_s,
                       u"电视剧频道"_s, u"体育频道"_s, u"财经频道"_s, u"纪实频道"_s};
    QTest::newRow("BN") << u"BN"_s
        << QStringList{u"安徽卫视"_s, u"CQTV"_s, u"北京电视台"_s, u"湖南卫视"_s, u"江西卫视"_s, u"山东卫视"_s,
                       u"云南卫视"_s, u"内蒙古电视台"_s, u"山西电视台"_s, u"宁夏电视台"_s, u"广西电视台"_s};
    QTest::newRow("湖南卫视") << u"湖南卫视"_s << QStringList{u"HNTV_FORECAST"_s, u"HNTV_MAIN"_s};
    QTest::newRow("广西电视台") << u"广西电视台"_s << QStringList{u"电视指南GX"_s};
    QTest::newRow("Usercustom_Forecast") << u"Usercustom_Forecast"_s
        << QStringList{u"CUSTOM1"_s, u"CUSTOM2"_s, u"CUSTOM3"_s, u"CUSTOM4"_s, u"CUSTOM5"_s, u"CUSTOM6"_s,
                       u"CUSTOM7"_s, u"CUSTOM8"_s, u"CUSTOM9"_s, u"CUSTOM10"_s};
    QTest::newRow("电视节目下载") << u"电视节目下载"_s << QStringList{u"CCTV_DOWNLOAD"_s, u"STVSBN_DOWNLOAD"_s, u"SHOTV_DOWNLOAD"_s};
    QTest::newRow("广播") << u"广播"_s << QStringList{u"上海人民广播电台"_s, u"上海东方广播电台"_s, u"中央人民广播电台"_s};
    QTest::newRow("popMENU") << u"popMENU"_s
        << QStringList{u"搜索引擎"_s, u"电脑相关"_s, u"综合信息"_s, u"音乐下载"_s, u"在线点播"_s, u"交通"_s,
                       u"天气"_s, u"新闻"_s, u"购物"_s};
    QTest::newRow("搜索引擎") << u"搜索引擎"_s
        << QStringList{u"GOOGLE"_s, u"雅虎中国"_s, u"搜刮2"_s, u"搜狐"_s, u"北大天网中英文FTP搜索引擎"_s, u"北大天网中英文搜索引擎"_s};
    QTest::newRow("电脑相关") << u"电脑相关"_s << QStringList{u"软件下载"_s, u"硬件相关"_s, u"综合类"_s};
    QTest::newRow("软件下载") << u"软件下载"_s << QStringList{u"电脑之家"_s, u"ZDNET"_s, u"驱动之家"_s};
    QTest::newRow("音乐下载") << u"音乐下载"_s << QStringList{u"搜刮"_s, u"ChinaMP3"_s, u"九天音乐"_s, u"嘘嘘乐"_s};
    QTest::newRow("在线点播") << u"在线点播"_s << QStringList{u"上海热线2"_s, u"MTV一百"_s, u"扬州宽带MTV点播"_s};
    QTest::newRow("购物") << u"购物"_s << QStringList{u"易趣"_s, u"中国花城"_s, u"卓越"_s};
}

void TestPanelMenus::submenuOrder()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, children);
    PanelFixture f;
    f.load();
    // Children are listed by name in the order the menu holds them, separators included (bar1,
    // BAR2). A reordering or a lost separator fails here even when the tree test's counts still
    // agree.
    QMenu *m = f.panel->menus().menu(menu);
    QVERIFY(m);
    QStringList names;
    for (QAction *a : m->actions())
        names << (a->menu() ? a->menu()->objectName() : a->objectName());
    QCOMPARE(names, children);
}

void TestPanelMenus::itemKindsAndCatalogueAgree()
{
    // Counts entries per action kind. QHash::operator[] starts a missing kind at 0, so a kind with
    // no entries compares as 0 below.
    QHash<int, int> actions;
    int separators = 0;
    QSet<QString> names;
    for (const MenuItem &item : MenuTree::items()) {
        QVERIFY2(!names.contains(item.name), qPrintable(item.name)); // control names are unique
        names.insert(item.name);
        if (item.kind == MenuItem::Separator)
            ++separators;
        // Only Entry rows carry an action, so separators and submenus are skipped once the
        // separator count is taken.
        if (item.kind != MenuItem::Entry)
            continue;
        ++actions[item.action];
        // A Guide entry must have a catalogue entry of the same name, and a Site entry a non-empty
        // address. Every other entry must not share a name with a catalogue entry, so no name can
        // be dispatched two ways.
        if (item.action == MenuItem::Guide) {
            QVERIFY2(GuideCatalogue::find(item.name), qPrintable(item.name));
        } else if (item.action == MenuItem::Site) {
            QVERIFY2(!item.address.isEmpty(), qPrintable(item.name));
        } else {
            QVERIFY2(!GuideCatalogue::find(item.name), qPrintable(item.name));
        }
    }
    // The 54 Guide entries are exactly the catalogue's entries plus its home-page entries. With 10
    // custom slots, 28 sites (one per siteAddresses row) and one entry without an action, that
    // makes 93 entries, plus 2 separators.
    QCOMPARE(actions[MenuItem::Guide], int(GuideCatalogue::entries().size() + GuideCatalogue::homePageEntries().size()));
    QCOMPARE(actions[MenuItem::Guide], 54);
    QCOMPARE(actions[MenuItem::CustomSlot], 10);
    QCOMPARE(actions[MenuItem::Site], 28);
    QCOMPARE(actions[MenuItem::None], 1);
    QCOMPARE(separators, 2);
    // The reverse direction: every catalogue entry's controlName is a tree item, so no entry is
    // unreachable from the menus.
    for (const GuideEntry &e : GuideCatalogue::entries())
        QVERIFY2(names.contains(e.controlName), qPrintable(e.controlName));
}

void TestPanelMenus::exactCaptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Captions are compared to the last code unit. U+3000 is the ideographic space that pads the
    // CCTV captions into columns.
    QTest::newRow("CCTV1") << u"CCTV1"_s << u"中央电视台一套\u3000\u3000\u3000\u3000新闻综合"_s;
    QTest::newRow("CCTV3") << u"CCTV3"_s << u"中央电视台三套\u3000\u3000\u3000\u3000文\u3000\u3000艺"_s;
    QTest::newRow("CCTV11") << u"CCTV11"_s << u"中央电视台十一套\u3000\u3000\u3000戏\u3000\u3000剧"_s;
    QTest::newRow("CCTV13NEWS") << u"CCTV13NEWS"_s << u"中央电视台新闻频道\u3000\u3000新\u3000\u3000闻"_s;
    QTest::newRow("ideographic comma") << u"STVSBN_DOWNLOAD"_s << u"上海电视台\u3001上海卫视"_s;
    QTest::newRow("ASCII hyphen") << u"北京电视台"_s << u"北京电视台-1"_s;
    QTest::newRow("custom group") << u"Usercustom_Forecast"_s << u"用户自定义"_s;
    QTest::newRow("blank and comma") << u"北大天网中英文FTP搜索引擎"_s << u"北大天网 中英文FTP,WWW搜索引擎"_s;
    QTest::newRow("full-width brackets") << u"搜刮2"_s << u"搜刮\uFF08音乐搜索\uFF09"_s;
    QTest::newRow("apostrophe") << u"TomsHardwareGuide"_s << u"Tom's Hardware Guide"_s;
    QTest::newRow("MTV一百") << u"MTV一百"_s << u"100MTV"_s;
    QTest::newRow("no action item") << u"电视指南GX"_s << u"电视指南"_s;
}

void TestPanelMenus::exactCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    PanelFixture f;
    f.load();
    QCOMPARE(f.panel->menus().caption(name), caption);
    // Every CCTV row is padded to 15 characters, for example 中央电视台一套 (7) + four U+3000 (4) + 新闻综合
    // (4) = 15.
    if (name.startsWith(u"CCTV"))
        QCOMPARE(caption.size(), 15);
}

void TestPanelMenus::separatorsCannotBeChosen()
{
    PanelFixture f;
    f.load();
    for (const QString &name : {u"bar1"_s, u"BAR2"_s}) {
        QAction *a = findAction(f, name);
        QVERIFY(a->isSeparator());
        // Triggering a separator's action from code must still reach neither the web fake nor a
        // message box.
        a->trigger();
    }
    QVERIFY(f.web.navigations.isEmpty());
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
}

void TestPanelMenus::dropPoints_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("click");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QPoint>("twipsPoint");
    QTest::addColumn<QString>("buttonPicture");
    // A Command opens on a full left click, while a Label or PopInfo opens on the press alone,
    // with any button. twipsPoint is the drop point relative to the panel, in twips. buttonPicture
    // is what the button shows at the moment the menu pops up.
    QTest::newRow("Command1 click") << u"Command1"_s << true << int(Qt::LeftButton) << u"kelvaro"_s << QPoint(840, 855) << u"a"_s;
    QTest::newRow("Label1 press") << u"Label1"_s << false << int(Qt::LeftButton) << u"kelvaro"_s << QPoint(840, 855) << u"c"_s;
    QTest::newRow("Label1 right press") << u"Label1"_s << false << int(Qt::RightButton) << u"kelvaro"_s << QPoint(840, 855) << u"c"_s;
    QTest::newRow("Command2 click") << u"Command2"_s << true << int(Qt::LeftButton) << u"电视节目下载"_s << QPoint(840, 1455) << u"a"_s;
    QTest::newRow("Label2 press") << u"Label2"_s << false << int(Qt::MiddleButton) << u"电视节目下载"_s << QPoint(840, 1455) << u"c"_s;
    QTest::newRow("Command3 click") << u"Command3"_s << true << int(Qt::LeftButton) << u"广播"_s << QPoint(840, 2175) << u"a"_s;
    QTest::newRow("Label3 press") << u"Label3"_s << false << int(Qt::RightButton) << u"广播"_s << QPoint(840, 2175) << u"c"_s;
    QTest::newRow("PopInfo press") << u"PopInfo"_s << false << int(Qt::LeftButton) << u"popMENU"_s << QPoint(840, 3495) << u"c"_s;
    QTest::newRow("PopInfo right press") << u"PopInfo"_s << false << int(Qt::RightButton) << u"popMENU"_s << QPoint(840, 3495) << u"c"_s;
    QTest::newRow("Label6 press") << u"Label6"_s << false << int(Qt::LeftButton) << u"popMENU"_s << QPoint(840, 3495) << u"c"_s;
}

void TestPanelMenus::dropPoints()
{
    QFETCH(QString, control);
    QFETCH(bool, click);
    QFETCH(int, mouseButton);
    QFETCH(QString, menu);
    QFETCH(QPoint, twipsPoint);
    QFETCH(QString, buttonPicture);
    PanelFixture f;
    f.load();
    // A label's last digit picks the button whose picture is watched: Label1→Command1,
    // Label2→Command2, Label3→Command3, Label6→PopInfo. The empty slots 0, 4 and 5 belong to no
    // row here.
    const QString button = control.startsWith(u"Label")
        ? QStringList{u""_s, u"Command1"_s, u"Command2"_s, u"Command3"_s, u""_s, u""_s, u"PopInfo"_s}[control.back().digitValue()]
        : control;
    QString pictureAtPopup;
    // Runs while the fake popper shows the menu, so it records the picture at that moment rather
    // than after the release.
    f.fakes.menus.onPopup = [&](QMenu *) { pictureAtPopup = f.pictureOf(button); };

    f.press(control, {3, 3}, Qt::MouseButton(mouseButton));
    if (click) {
        QVERIFY(f.fakes.menus.shown.isEmpty()); // the press alone opens nothing
        f.release(control, {3, 3}, Qt::MouseButton(mouseButton));
    }

    QCOMPARE(f.fakes.menus.shown.size(), 1);
    QCOMPARE(f.fakes.menus.shown[0].first, f.panel->menus().menu(menu));
    // Twips become pixels at 15 per pixel, added to the panel's position. For example, (840, 855)
    // → (56, 57) and (840, 3495) → (56, 233).
    QCOMPARE(f.fakes.menus.shown[0].second, f.panel->pos() + QPoint(twipsPoint.x() / 15, twipsPoint.y() / 15));
    QCOMPARE(pictureAtPopup, buttonPicture); // a click leaves the pictures to the button's own events
}

void TestPanelMenus::dropPointsFollowTheDraggedPanel()
{
    PanelFixture f;
    f.load();
    f.panel->move(100, 100);
    f.press(u"Label1"_s);
    f.press(u"Form1"_s, {10, 100});
    f.move(u"Form1"_s, {57, 80});
    f.release(u"Form1"_s, {57, 80});
    // Dragging the panel by Form1 from (10, 100) to (57, 80) moves it by (+47, −20), from (100,
    // 100) to (147, 80). The press on Form1 opens no menu, hence three popups in all.
    QCOMPARE(f.panel->pos(), QPoint(147, 80));
    f.press(u"Label1"_s);
    f.press(u"Label6"_s);
    QCOMPARE(f.fakes.menus.shown.size(), 3);
    // The first drop used the position before the drag. The later two follow the new position with
    // the same offsets, (56, 57) and (56, 233), seen in dropPoints.
    QCOMPARE(f.fakes.menus.shown[0].second, QPoint(100 + 56, 100 + 57));
    QCOMPARE(f.fakes.menus.shown[1].second, QPoint(147 + 56, 80 + 57));
    QCOMPARE(f.fakes.menus.shown[2].second, QPoint(147 + 56, 80 + 233));
}

void TestPanelMenus::buttonsOpenOnlyOnCompleteLeftClick()
{
    PanelFixture f;
    f.load();
    // A press released outside, a right click and a middle click each leave a Command's menu
    // closed. Only the complete left click in dropPoints opens one.
    for (const QString &button : {u"Command1"_s, u"Command2"_s, u"Command3"_s}) {
        f.press(button);
        f.release(button, {-5, 60}); // released outside the button
        f.click(button, Qt::RightButton);
        f.click(button, Qt::MiddleButton);
    }
    QVERIFY(f.fakes.menus.shown.isEmpty());
}

// Both presses on the control and nothing in between: the second neither presses nor clicks.
// (A menu control's second press goes to the menu its first one opened.)
void TestPanelMenus::realDoubleClickActsOnce()
{
    PanelFixture f;
    f.load();
    // Command4 and Label4 navigate instead of dropping a menu. Press, release, double-click,
    // release must produce one navigation each, two in all.
    for (const QString &control : {u"Command4"_s, u"Label4"_s}) {
        f.press(control);
        f.release(control);
        f.send(control, QEvent::MouseButtonDblClick);
        f.release(control);
    }
    QCOMPARE(f.web.navigations.size(), 2);
}

// The platform makes a press a double-click by its time alone. When the menu that the first
// press opened has closed (a choice with the keyboard, Escape), or the first press went to a
// pop-up, the second press is a press of its own and opens the menu.
void TestPanelMenus::pressArrivingAsDoubleClickOpensTheMenu_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("firstPressHere");
    QTest::addColumn<int>("menus");
    QTest::newRow("Command1 after its menu") << u"Command1"_s << true << 2;
    QTest::newRow("Label1 after its menu") << u"Label1"_s << true << 2;
    QTest::newRow("Label3 after its menu") << u"Label3"_s << true << 2;
    QTest::newRow("PopInfo after its menu") << u"PopInfo"_s << true << 2;
    QTest::newRow("Label6 after its menu") << u"Label6"_s << true << 2;
    QTest::newRow("Command2, first press in a pop-up") << u"Command2"_s << false << 1;
    QTest::newRow("Label2, first press in a pop-up") << u"Label2"_s << false << 1;
}

void TestPanelMenus::pressArrivingAsDoubleClickOpensTheMenu()
{
    QFETCH(QString, control);
    QFETCH(bool, firstPressHere);
    QFETCH(int, menus);
    PanelFixture f;
    f.load();
    // With firstPressHere, the ordinary click opens the menu once, and the double-click event that
    // follows must open it again, for two popups. Without it, the double-click event is the first
    // press the control sees and opens the one menu.
    if (firstPressHere) {
        f.press(control);
        f.release(control);
        QCOMPARE(f.fakes.menus.shown.size(), 1);
    }
    f.send(control, QEvent::MouseButtonDblClick);
    f.release(control);
    QCOMPARE(f.fakes.menus.shown.size(), menus);
}

void TestPanelMenus::siteAddresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // Names and addresses are UTF-16 literals. Each row's tag is the name in UTF-8 so QTest can
    // print it.
    const std::pair<const char16_t *, const char16_t *> rows[] = {
        {u"GOOGLE", u"www.google.com"},
        {u"雅虎中国", u"cn.yahoo.com"},
        {u"搜刮2", u"www.sogua.com"},
        {u"搜狐", u"www.sohu.com"},
        {u"北大天网中英文FTP搜索引擎", u"http://bingle.pku.edu.cn/"},
        {u"北大天网中英文搜索引擎", u"http://e.pku.edu.cn/"},
        {u"电脑之家", u"download.pchome.net"},
        {u"ZDNET", u"http://download.zdnet.com.cn"},
        {u"驱动之家", u"www.mydrivers.com"},
        {u"TomsHardwareGuide", u"http://www.tomshardware.com.cn/"},
        {u"太平洋电脑网", u"www.pconline.com.cn"},
        {u"电脑之家2", u"www.pchome.net"},
        {u"上海热线", u"www.online.sh.cn"},
        {u"新浪", u"www.sina.com.cn"},
        {u"搜刮", u"www.sogua.com"},
        {u"ChinaMP3", u"www.chinamp3.com"},
        {u"九天音乐", u"www.9sky.com"},
        {u"嘘嘘乐", u"www.xuxule.com"},
        {u"上海热线2", u"vod.online.sh.cn"},
        {u"MTV一百", u"http://www.100mtv.com/"},
        {u"扬州宽带MTV点播", u"http://www.yzbn.net/mtv/SongListByCate.asp?cate_id=6"},
        {u"图行天下", u"www.go2map.com"},
        {u"天气预报", u"www.cma.gov.cn"},
        {u"网易新闻", u"news.163.com"},
        {u"东方网", u"www.eastday.com"},
        {u"易趣", u"www.eachnet.com"},
        {u"中国花城", u"http://bj.chinaflower.com/"},
        {u"卓越", u"www.joyo.com"},
    };
    for (auto [name, address] : rows)
        QTest::newRow(QString::fromUtf16(name).toUtf8()) << QString::fromUtf16(name) << QString::fromUtf16(address);
}

void TestPanelMenus::siteAddresses()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    PanelFixture f;
    f.load();
    findAction(f, name)->trigger();
    // The address is navigated exactly as listed, with or without a scheme, and only once. A site
    // entry shows no message.
    QCOMPARE(f.web.navigations, QStringList{address});
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
}

void TestPanelMenus::guideEntriesDispatchByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // Each address is built from a base written to tv.dat below. CCTV5 appends a dated path to
    // CCTV=, otv戏剧 adds a query to [STVOTV] URL=, and HNTV_FORECAST appends a page to HNTV=.
    // CQTVURL uses CQTVMAIN=, and CCTV_DOWNLOAD uses CCTVDOWNLOAD= as it stands.
    QTest::newRow("dated path") << u"CCTV5"_s << u"http://tv.example/cctv/20040105/5.shtml"_s;
    QTest::newRow("channel query") << u"otv戏剧"_s << u"http://tv.example/smg?proyear=2004&promonth=1&proday=05&prochannel=ch9"_s;
    QTest::newRow("weekday page") << u"HNTV_FORECAST"_s << u"http://tv.example/hn/1.html"_s;
    QTest::newRow("home page entry") << u"CQTVURL"_s << u"http://tv.example/cq/"_s;
    QTest::newRow("download, upper-case file name") << u"CCTV_DOWNLOAD"_s << u"http://tv.example/cctv/dl"_s;
}

void TestPanelMenus::guideEntriesDispatchByName()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    PanelFixture f;
    // tv.dat is written before load so the guide entries read it. Its sections use CRLF line ends,
    // like the program's other .dat files.
    f.dir.writeText(u"tv.dat"_s, u"[CCTV]\r\nCCTV=http://tv.example/cctv/\r\nCCTVDOWNLOAD=http://tv.example/cctv/dl\r\n"
                                 u"[STVOTV]\r\nURL=http://tv.example/smg\r\n[HNTV]\r\nHNTV=http://tv.example/hn/\r\n"
                                 u"[CQTV]\r\nCQTVMAIN=http://tv.example/cq/\r\n"_s);
    f.load();
    // Chosen as a user would: from the menu the label drops.
    f.fakes.menus.onPopup = [&](QMenu *) { findAction(f, name)->trigger(); };
    // CCTV_DOWNLOAD lives in the 电视节目下载 menu that Label2 drops. The other names are reached from
    // the kelvaro menu that Label1 drops.
    f.press(name == u"CCTV_DOWNLOAD" ? u"Label2"_s : u"Label1"_s);
    QCOMPARE(f.web.navigations, QStringList{address});
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
    // Choosing a guide entry leaves the panel as it was rather than minimizing it.
    QVERIFY(!f.panel->isMinimized());
}

void TestPanelMenus::guideFailureShowsErrorBox()
{
    PanelFixture f;
    f.load();
    // Navigations now fail with this code and text. A guide entry then shows one critical box
    // whose title is the code in decimal.
    f.web.refuse = Failure{-2147467259, u"无法打开地址"_s};
    findAction(f, u"CCTV1"_s)->trigger();
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    QCOMPARE(f.fakes.dialogs.messages[0].icon, MessageIcon::Critical);
    QCOMPARE(f.fakes.dialogs.messages[0].title, std::optional<QString>(u"-2147467259"_s));
}

void TestPanelMenus::itemWithoutActionDoesNothing()
{
    PanelFixture f;
    f.load();
    QAction *a = findAction(f, u"电视指南GX"_s);
    // The item is visible and enabled, so a user can choose it, yet choosing it has no effect.
    QVERIFY(a->isVisible());
    QVERIFY(a->isEnabled());
    a->trigger();
    QVERIFY(f.web.navigations.isEmpty());
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
}

void TestPanelMenus::refusedSiteEscapesNothing()
{
    PanelFixture f;
    f.load();
    // Unlike a guide entry, a failing site entry shows no message box.
    f.web.refuse = Failure{1, u"no"_s};
    findAction(f, u"新浪"_s)->trigger(); // would terminate the test if anything escaped
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
}

void TestPanelMenus::customSlotsThroughTheMenu()
{
    PanelFixture f;
    // Only section [2] is set, so CUSTOM2 takes its title and URL while the other slots show their
    // number as caption.
    f.dir.writeText(u"CUSTOM.dat"_s, u"[2]\r\nTITLE=A&B台\r\nURL=www.ab.example\r\n"_s);
    f.load();
    PanelMenus &menus = f.panel->menus();
    QCOMPARE(menus.caption(u"CUSTOM1"_s), u"1"_s);
    QCOMPARE(menus.caption(u"CUSTOM2"_s), u"A&B台"_s);
    QCOMPARE(findAction(f, u"CUSTOM2"_s)->text(), u"A&&B台"_s); // shown with its ampersand
    QCOMPARE(menus.caption(u"CUSTOM10"_s), u"10"_s);

    findAction(f, u"CUSTOM2"_s)->trigger();
    QCOMPARE(f.web.navigations, QStringList{u"www.ab.example"_s});

    f.fakes.dialogs.answers = {std::nullopt, std::nullopt};
    findAction(f, u"CUSTOM10"_s)->trigger();
    QCOMPARE(menus.caption(u"CUSTOM10"_s), u"WWW.***.COM"_s);
    QCOMPARE(f.fakes.dialogs.inputs.size(), 2);
    findAction(f, u"CUSTOM10"_s)->trigger();
    QCOMPARE(f.web.navigations.last(), u"WWW.***.COM"_s);
    QCOMPARE(f.fakes.dialogs.inputs.size(), 2);
}

void TestPanelMenus::cascadeKeepsItsDirection_data()
{
    QTest::addColumn<QString>("firstLevel"); // where the first submenu went from the top menu
    QTest::addColumn<int>("topLeft");        // the top menu's left edge
    QTest::addColumn<QString>("expected");   // where the second submenu goes from the first

    // At x = 600, a left turn means the right edge forced it, so the second level must keep
    // turning left. At x = 130 there is no room left of the first submenu, so the second goes
    // right even though the first went left.
    QTest::newRow("turned left at the right edge") << u"left"_s << 600 << u"left"_s;
    QTest::newRow("went right") << u"right"_s << 100 << u"right"_s;
    QTest::newRow("turned left, no room further left") << u"left"_s << 130 << u"right"_s;
}

void TestPanelMenus::cascadeKeepsItsDirection()
{
    QFETCH(QString, firstLevel);
    QFETCH(int, topLeft);
    QFETCH(QString, expected);
    QMenu top;
    QMenu *first = top.addMenu(u"其他地方台"_s);
    QMenu *second = first->addMenu(u"安徽卫视"_s);
    second->addAction(u"电视指南"_s);
    first->addAction(u"重庆电视台"_s);
    top.addAction(u"用户自定义"_s);
    // Installed before any popup so it can correct the second-level placement made by hand below.
    QtMenuPopper::keepCascadeDirection(&top);
    const QRect screen = top.screen()->availableGeometry();

    // Qt's own placement is given by hand here: the first level as the case says, the second
    // always to the right, which is Qt's choice wherever there is room.
    top.popup(screen.topLeft() + QPoint(topLeft, 100));
    const QRect t = top.geometry();
    first->popup(firstLevel == u"left" ? QPoint(t.left() - first->sizeHint().width(), t.top())
                                      : QPoint(t.right() + 1, t.top()));
    const QRect f = first->geometry();
    second->popup(QPoint(f.right() + 1, f.top()));
    const QRect s = second->geometry();

    // The second menu counts as left or right only when it lies wholly beyond the first's edge.
    // Any overlap reads as over.
    QCOMPARE(s.right() < f.left() ? u"left"_s : s.left() > f.right() ? u"right"_s : u"over"_s, expected);
    if (expected == firstLevel)
        QVERIFY(!s.intersects(t)); // not over the top menu, unless the edge forced the turn
    QVERIFY(screen.contains(s));
    // Hidden innermost first, before the local menus are destroyed.
    second->hide();
    first->hide();
    top.hide();
}

QTEST_MAIN(TestPanelMenus)
#include "tst_panel_menus.moc"
