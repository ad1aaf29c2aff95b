/*
 * Tests the launcher panel through PanelFixture: each slot builds a fresh fixture, loads the
 * panel, drives named controls with synthetic mouse events and reads back geometry, button
 * pictures, drag state, window state, fake web navigations, fake dialog messages and the closed
 * signal. Geometry is checked in twips, either as pixels times 15 or through twips::rect.
 * Data-driven slots feed their rows through QFETCH, so each row runs against a new panel. No state
 * is shared between slots except the constant Buttons list.
 */
#include "support/PanelFixture.h"

#include "panel/PanelLabel.h"
#include "platform/Twips.h"
#include "profile/ProfileFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// The six buttons whose pictures buttonPictures resets and then checks; a button outside this list
// is never checked for picture changes.
const QStringList Buttons = {u"Command1"_s, u"Command2"_s, u"Command3"_s, u"Command4"_s, u"Command5"_s, u"PopInfo"_s};
}

class TestLauncherPanel : public QObject
{
    Q_OBJECT
private slots:
    void placedNearTopRightAtLoad();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void captionLabels_data();
    void captionLabels();
    void buttonPictures_data();
    void buttonPictures();
    void dragByBackgroundAndTitle();
    void onlyLeftButtonStartsDrag_data();
    void onlyLeftButtonStartsDrag();
    void iconsStepAndEndDrag();
    void minimise_data();
    void minimise();
    void aboutPage_data();
    void aboutPage();
    void versionBoxOnBackgroundDoubleClick();
    void closingIsReported();
};

void TestLauncherPanel::placedNearTopRightAtLoad()
{
    PanelFixture f;
    f.load();
    // Available width converted at 15 twips per pixel, so the left-edge check follows the test
    // screen; e.g. 1920 px gives 28800 twips and an expected x of (28800 - 3990) / 15 = 1654 px.
    const int screenTwips = QGuiApplication::primaryScreen()->availableGeometry().width() * 15;
    QCOMPARE(f.panel->objectName(), u"Form1"_s);
    QVERIFY(f.panel->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(f.panel->windowTitle().isEmpty());
    QVERIFY(f.panel->isVisible());
    QCOMPARE(f.panel->x() * 15, screenTwips - 3990);
    QCOMPARE(f.panel->y() * 15, 450);
    QCOMPARE(f.panel->width() * 15, 3240);
    QCOMPARE(f.panel->height() * 15, 4005);
}

void TestLauncherPanel::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsRect");
    QTest::addColumn<bool>("visible");
    // Expected rectangles in twips; only the controls a, b and c are expected hidden after load.
    const struct { const char *name; int x, y, w, h; bool visible; } rows[] = {
        {"Command1", 840, 360, 2055, 495, true}, {"Command2", 840, 960, 2055, 495, true},
        {"Command3", 840, 1680, 2055, 495, true}, {"Command4", 840, 2400, 2055, 495, true},
        {"Command5", 2040, -60, 855, 375, true}, {"PopInfo", 840, 3000, 2055, 495, true},
        {"Label1", 1080, 480, 1575, 255, true}, {"Label2", 1080, 1080, 1575, 255, true},
        {"Label3", 1080, 1800, 1575, 255, true}, {"Label4", 1080, 2520, 1575, 255, true},
        {"Label5", 2085, 0, 735, 255, true}, {"Label6", 1080, 3120, 1575, 255, true},
        {"Label7", 480, 30, 1260, 180, true},
        {"Image1", 300, 360, 480, 480, true}, {"Image2", 200, 840, 705, 555, true},
        {"Image3", 300, 1560, 600, 600, true}, {"Image4", 300, 2400, 495, 495, true},
        {"Image6", 300, 3000, 495, 495, true}, {"Image5", 2970, 0, 285, 3975, true},
        {"Image7", 0, 120, 285, 3855, true}, {"Image8", 0, 0, 2055, 285, true},
        {"Image9", 2880, 0, 2055, 285, true}, {"Image10", 0, 3720, 3255, 285, true},
        {"Image11", 0, 0, 270, 255, true}, {"Image12", 2970, 0, 270, 270, true},
        {"Image13", 2970, 3720, 270, 270, true}, {"Image14", 0, 3720, 270, 270, true},
        {"a", 360, 3480, 375, 255, false}, {"b", 600, 3480, 375, 255, false}, {"c", 840, 3480, 375, 255, false},
    };
    // Each row is named after its control, so a failure names the control.
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QRect(r.x, r.y, r.w, r.h) << r.visible;
}

void TestLauncherPanel::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsRect);
    QFETCH(bool, visible);
    PanelFixture f;
    f.load();
    QWidget *w = f.control(name);
    // The twips rectangle goes through twips::rect so both sides of the comparison are in the
    // widget's pixel geometry.
    QCOMPARE(w->geometry(), twips::rect(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
    QCOMPARE(w->isVisible(), visible);
    // Only PictureBox controls get the artwork check; labels skip it.
    if (auto *box = qobject_cast<PictureBox *>(w))
        QVERIFY2(!box->picture().isNull(), "every picture has its artwork");
}

void TestLauncherPanel::captionLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    // Label5 is the only caption at 10.5 points; the others are 12.
    QTest::newRow("Label1") << u"Label1"_s << u"电视节目预告"_s << 12.0;
    QTest::newRow("Label2") << u"Label2"_s << u"节目预告下载"_s << 12.0;
    QTest::newRow("Label3") << u"Label3"_s << u"广播节目预告"_s << 12.0;
    QTest::newRow("Label4") << u"Label4"_s << u"关于＆帮助"_s << 12.0;
    QTest::newRow("Label5") << u"Label5"_s << u"最小化"_s << 10.5;
    QTest::newRow("Label6") << u"Label6"_s << u"公 共 信 息"_s << 12.0;
}

void TestLauncherPanel::captionLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(double, points);
    PanelFixture f;
    f.load();
    auto *label = static_cast<PanelLabel *>(f.control(name));
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().family(), u"宋体"_s);
    QCOMPARE(label->font().pointSizeF(), points);
    // Label7 has no row of its own and is checked in every row instead.
    QCOMPARE(static_cast<PanelLabel *>(f.control(u"Label7"_s))->text(), u"O r v i n t a"_s);
}

void TestLauncherPanel::buttonPictures_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QString>("expected"); // "Button=picture", or empty: no button changes

    // Event types are stored as int in the table and cast back to QEvent::Type in buttonPictures.
    const int press = QEvent::MouseButtonPress, move = QEvent::MouseMove, release = QEvent::MouseButtonRelease;
    // Each picture button and its caption label show pressed, hover and normal on it.
    const std::pair<const char *, const char *> driven[] = {
        {"Command1", "Command1"}, {"Label1", "Command1"}, {"Command2", "Command2"}, {"Label2", "Command2"},
        {"Command3", "Command3"}, {"Label3", "Command3"}, {"Label4", "Command4"}, {"Label5", "Command5"},
        {"PopInfo", "PopInfo"}, {"Label6", "PopInfo"},
    };
    // Four rows per pair: a left or right press expects picture c, a buttonless move b, and a left
    // release a, all on the mapped button rather than on the control that got the event.
    for (auto [control, button] : driven) {
        const QString b = QString::fromLatin1(button);
        QTest::addRow("%s press", control) << QString::fromLatin1(control) << press << int(Qt::LeftButton) << b + u"=c"_s;
        QTest::addRow("%s right press", control) << QString::fromLatin1(control) << press << int(Qt::RightButton) << b + u"=c"_s;
        QTest::addRow("%s move", control) << QString::fromLatin1(control) << move << int(Qt::NoButton) << b + u"=b"_s;
        QTest::addRow("%s release", control) << QString::fromLatin1(control) << release << int(Qt::LeftButton) << b + u"=a"_s;
    }
    // Command4 and Command5 change only through their labels; decoration changes nothing.
    for (const char *control : {"Command4", "Command5", "Image1", "Image5", "Image10", "Label7"}) {
        // An empty expectation means every button must keep the picture set before the event.
        QTest::addRow("%s press", control) << QString::fromLatin1(control) << press << int(Qt::LeftButton) << QString();
        QTest::addRow("%s move", control) << QString::fromLatin1(control) << move << int(Qt::NoButton) << QString();
        QTest::addRow("%s release", control) << QString::fromLatin1(control) << release << int(Qt::LeftButton) << QString();
    }
    // The target * matches all six buttons in buttonPictures.
    QTest::newRow("background move resets all six") << u"Form1"_s << move << int(Qt::NoButton) << u"*=a"_s;
    QTest::newRow("background press") << u"Form1"_s << press << int(Qt::LeftButton) << QString();
}

void TestLauncherPanel::buttonPictures()
{
    QFETCH(QString, control);
    QFETCH(int, event);
    QFETCH(int, mouseButton);
    QFETCH(QString, expected);
    PanelFixture f;
    f.load();
    for (const QString &b : Buttons) // a picture no event sets, so "unchanged" shows
        static_cast<PictureBox *>(f.control(b))->setPicture(QPixmap(2, 2));

    // The event lands at (3, 3) in the receiving control's own coordinates.
    f.send(control, QEvent::Type(event), {3, 3}, Qt::MouseButton(mouseButton));

    // For "Command1=c" this gives ["Command1", "c"]; an empty string gives one empty part, and
    // parts[1] is then never read because target is false.
    const QStringList parts = expected.split(u'=');
    for (const QString &b : Buttons) {
        const bool target = !expected.isEmpty() && (parts[0] == u"*" || parts[0] == b);
        // Appending the button name to both sides makes a failing comparison show which button
        // differed; an untouched button must report "-".
        QCOMPARE(f.pictureOf(b) + u" on "_s + b, (target ? parts[1] : u"-"_s) + u" on "_s + b);
    }
}

void TestLauncherPanel::dragByBackgroundAndTitle()
{
    PanelFixture f;
    f.load();
    // A known start position makes the later positions exact.
    f.panel->move(300, 200);

    // Background: the grabbed point stays under the pointer.
    f.press(u"Form1"_s, {10, 100});
    QCOMPARE(f.panel->drag().dragging, true);
    // The grab point is kept in twips: the press at (10, 100) px becomes 150 and 1500.
    QCOMPARE(f.panel->drag().grabX, 150.f);
    QCOMPARE(f.panel->drag().grabY, 1500.f);
    f.move(u"Form1"_s, {30, 110}); // no button held: still moves while dragging
    // The pointer moved (20, 10) from the grab point, so the panel goes from (300, 200) to (320,
    // 210).
    QCOMPARE(f.panel->pos(), QPoint(320, 210));
    // The new position is also kept in twips: 320 * 15 and 210 * 15.
    QCOMPARE(f.panel->drag().newLeft, 320.f * 15);
    QCOMPARE(f.panel->drag().newTop, 210.f * 15);
    f.release(u"Form1"_s, {10, 100});
    QCOMPARE(f.panel->drag().dragging, false);
    f.move(u"Form1"_s, {50, 150});
    // After the release a move no longer shifts the panel.
    QCOMPARE(f.panel->pos(), QPoint(320, 210));

    // Title: grabbed in the label's own coordinates; released with another button, it ends too.
    f.press(u"Label7"_s, {5, 5});
    // 5 px in the label's coordinates times 15 gives 75, not a panel-relative value.
    QCOMPARE(f.panel->drag().grabX, 75.f);
    f.move(u"Label7"_s, {15, 8});
    // The pointer moved (10, 3) from the grab point, so (320, 210) becomes (330, 213).
    QCOMPARE(f.panel->pos(), QPoint(330, 213));
    f.release(u"Label7"_s, {15, 8}, Qt::RightButton);
    QCOMPARE(f.panel->drag().dragging, false);
    f.move(u"Label7"_s, {30, 9});
    QCOMPARE(f.panel->pos(), QPoint(330, 213));

    // Where the user left it, the next start opens it; a place on no screen now is not taken.
    f.panel.reset();
    f.load();
    // The reloaded panel opens at the position from before the reset, read from the fixture's
    // directory.
    QCOMPARE(f.panel->pos(), QPoint(330, 213));
    // Writes a left edge of 150000 twips, 10000 px, into the settings file the panel reads at
    // load.
    QVERIFY(ProfileFile(f.dir.path(), u"\\UserSettings.dat"_s).WriteValue(u"PANEL"_s, u"LEFT"_s, u"150000"_s));
    f.panel.reset();
    f.load();
    // Only the top is checked here; it is the 450 twips of a first start.
    QCOMPARE(f.panel->y() * 15, 450);
}

void TestLauncherPanel::onlyLeftButtonStartsDrag_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("mouseButton");
    // Only a left press on the background or the title starts a drag; a left press on a frame
    // piece or an icon does not.
    QTest::newRow("right on background") << u"Form1"_s << int(Qt::RightButton);
    QTest::newRow("middle on background") << u"Form1"_s << int(Qt::MiddleButton);
    QTest::newRow("right on title") << u"Label7"_s << int(Qt::RightButton);
    QTest::newRow("left on a frame piece") << u"Image8"_s << int(Qt::LeftButton);
    QTest::newRow("left on an icon") << u"Image3"_s << int(Qt::LeftButton);
}

void TestLauncherPanel::onlyLeftButtonStartsDrag()
{
    QFETCH(QString, control);
    QFETCH(int, mouseButton);
    PanelFixture f;
    f.load();
    f.panel->move(300, 200);
    f.press(control, {10, 10}, Qt::MouseButton(mouseButton));
    QCOMPARE(f.panel->drag().dragging, false);
    f.move(control, {40, 40});
    // Moving over both the pressed control and the background shows that neither path moves the
    // panel.
    f.move(u"Form1"_s, {40, 40});
    QCOMPARE(f.panel->pos(), QPoint(300, 200));
}

void TestLauncherPanel::iconsStepAndEndDrag()
{
    PanelFixture f;
    f.load();
    f.panel->move(300, 200);
    f.press(u"Image1"_s, {4, 4}); // no drag: nothing
    QCOMPARE(f.panel->pos(), QPoint(300, 200));

    f.press(u"Form1"_s, {10, 10});
    // While dragging, any button pressed on an icon moves the panel once: the grab was (10, 10) on
    // the background and the press is (4, 4) on the icon, so 300 + 4 - 10 = 294 and 200 + 4 - 10 =
    // 194.
    f.press(u"Image1"_s, {4, 4}, Qt::RightButton); // one step in the icon's coordinates
    QCOMPARE(f.panel->pos(), QPoint(294, 194));
    QCOMPARE(f.panel->drag().dragging, true);
    // A release with another button on a different icon still ends the drag.
    f.release(u"Image6"_s, {4, 4}, Qt::MiddleButton);
    QCOMPARE(f.panel->drag().dragging, false);
}

void TestLauncherPanel::minimise_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("clickOnly");
    QTest::addColumn<QString>("command5Picture");
    // A left click on Command5 minimises on release and leaves picture a; a right press on Label5
    // minimises at once and leaves picture c.
    QTest::newRow("Command5 click") << u"Command5"_s << true << u"a"_s;
    QTest::newRow("Label5 right press") << u"Label5"_s << false << u"c"_s;
}

void TestLauncherPanel::minimise()
{
    QFETCH(QString, control);
    QFETCH(bool, clickOnly);
    QFETCH(QString, command5Picture);
    PanelFixture f;
    f.load();
    if (clickOnly) {
        f.press(control);
        QVERIFY(!f.panel->isMinimized()); // the press alone does nothing
        f.release(control);
    } else {
        f.press(control, {3, 3}, Qt::RightButton);
    }
    QVERIFY(f.panel->isMinimized());
    QCOMPARE(f.pictureOf(u"Command5"_s), command5Picture);
}

void TestLauncherPanel::aboutPage_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("mouseButton");
    QTest::newRow("Command4 click") << u"Command4"_s << int(Qt::LeftButton);
    QTest::newRow("Label4 right press") << u"Label4"_s << int(Qt::RightButton);
}

void TestLauncherPanel::aboutPage()
{
    QFETCH(QString, control);
    QFETCH(int, mouseButton);
    PanelFixture f;
    f.load();
    f.click(control, Qt::MouseButton(mouseButton));
    // The about page is looked up in the program directory as aboutme.htm.
    QCOMPARE(f.web.navigations, QStringList{f.dir.path() + u"/aboutme.htm"_s});

    // A refused page is not the panel's to report, and nothing escapes the handler.
    f.web.refuse = Failure{1, u"no"_s};
    f.click(control, Qt::MouseButton(mouseButton));
    QCOMPARE(f.web.navigations.size(), 1);
    // No message box is shown for the refusal.
    QVERIFY(f.fakes.dialogs.messages.isEmpty());
}

void TestLauncherPanel::versionBoxOnBackgroundDoubleClick()
{
    PanelFixture f;
    f.load();
    // A double click, sent straight as one event, at the same background point used by the drag
    // test.
    f.send(u"Form1"_s, QEvent::MouseButtonDblClick, {10, 100});
    QCOMPARE(f.fakes.dialogs.messages.size(), 1);
    // The expected text uses \r between its two lines, and no title is passed.
    QCOMPARE(f.fakes.dialogs.messages[0].text, u"感谢您选用 Orvinta\r当前版本: 2.2"_s);
    QCOMPARE(f.fakes.dialogs.messages[0].icon, MessageIcon::Information);
    QVERIFY(!f.fakes.dialogs.messages[0].title.has_value());
}

void TestLauncherPanel::closingIsReported()
{
    PanelFixture f;
    f.load();
    // The spy is attached before close so the single emission is counted.
    QSignalSpy spy(f.panel.get(), &LauncherPanel::closed);
    f.panel->close();
    QCOMPARE(spy.size(), 1);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot.
QTEST_MAIN(TestLauncherPanel)
#include "tst_launcher_panel.moc"
