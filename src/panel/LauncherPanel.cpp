/*
 * Builds a frameless, skinned launcher window from picture boxes and captions laid out in twips on
 * a fixed design grid, then wires mouse, keyboard and screen-reader paths to the same actions.
 * Presses on the background, the title or an icon feed one drag state, and the panel's place is
 * saved when a drag moves it. The guide, download, radio and sites buttons drop PanelMenus' menus
 * from their bottom-left corner, and SkinPalette supplies the normal, hover and pressed pictures
 * every button swaps between. The constructor creates the controls before connecting them, and
 * load() places and shows the panel.
 */
#include "panel/LauncherPanel.h"

#include "web/WebView.h"
#include "panel/MenuTree.h"
#include "panel/PanelLabel.h"
#include "panel/PanelMenus.h"
#include "panel/PanelPlace.h"
#include "panel/PictureBox.h"
#include "platform/AccessibleButton.h"
#include "platform/AppServices.h"
#include "platform/Dialogs.h"
#include "platform/EmptyTitle.h"
#include "platform/Failure.h"
#include "platform/MenuPopper.h"
#include "platform/ProgramDirectory.h"
#include "platform/QtOwnedWindow.h"
#include "platform/Twips.h"
#include "skin/Skin.h"
#include "skin/Version.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {
// The panel's size on the design grid, in twips; every geometry below uses the same units.
constexpr int DesignWidth = 3240;
constexpr int DesignHeight = 3975;

// One picture box on the design grid: object name, rectangle in twips, resource path or null for
// none, and whether the picture stretches to the box.
struct Place
{
    const char *name;
    int left, top, width, height;
    const char *picture;
    bool stretch = true;
};

// Decoration, back to front. The frame pieces lie in front of everything but the title.
const Place Icons[] = {
    {"Image1", 300, 360, 480, 480, ":/panel/tv.png", false},
    {"Image2", 200, 840, 705, 555, ":/panel/download.png"},
    {"Image3", 300, 1560, 600, 600, ":/panel/radio.png"},
    {"Image4", 300, 2400, 495, 495, ":/panel/help.png"},
};
// Kept apart from Icons because it is created after the sites button, so it lies in front of that
// button, yet it still joins the icons that carry a drag.
const Place SitesIcon = {"Image6", 300, 3000, 495, 495, ":/panel/globe.png"};
const Place Frame[] = {
    {"Image5", 2970, 0, 285, 3975, ":/panel/frame-right.png"},
    {"Image7", 0, 120, 285, 3855, ":/panel/frame-left.png"},
    {"Image8", 0, 0, 2055, 285, ":/panel/frame-top.png"},
    {"Image9", 2880, 0, 2055, 285, ":/panel/frame-top.png"},
    {"Image10", 0, 3720, 3255, 285, ":/panel/frame-bottom.png"},
    {"Image11", 0, 0, 270, 255, ":/panel/corner-top-left.png"},
    {"Image12", 2970, 0, 270, 270, ":/panel/corner-top-right.png"},
    {"Image13", 2970, 3720, 270, 270, ":/panel/corner-bottom-right.png"},
    {"Image14", 0, 3720, 270, 270, ":/panel/corner-bottom-left.png"},
};

} // namespace

LauncherPanel::LauncherPanel(const AppServices &services, WebView &webView, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), m_services(services), m_webView(webView)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(QString());
    emptytitle::keep(this);
    setWindowIcon(QIcon(u":/orvinta.png"_s));
    skin::setBackground(this);
    setCursor(Qt::SizeAllCursor);
    // Needed so mouseMoveEvent arrives with no button held, which is how a button's hover picture
    // goes back to normal once the pointer leaves it for the background.
    setMouseTracking(true);
    // Children created afterwards inherit this 8-point font unless they set their own, as the
    // captions do.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    resize(twips::size(DesignWidth, DesignHeight));

    m_menus = new PanelMenus(services, webView, this);
    // Order matters: connectControls and connectKeyboard use the pointers that createControls
    // fills in.
    createControls();
    connectControls();
    connectKeyboard();
}

void LauncherPanel::createControls()
{
    auto picture = [this](const Place &p) {
        auto *box = new PictureBox(QString::fromLatin1(p.name), this, p.stretch);
        box->setGeometry(twips::rect(p.left, p.top, p.width, p.height));
        // A null path leaves the box empty for the caller to fill.
        if (p.picture)
            box->setPicture(QPixmap(QString::fromLatin1(p.picture)));
        return box;
    };
    auto button = [this](const char *name, int left, int top, int width, int height) {
        auto *box = new PictureBox(QString::fromLatin1(name), this);
        box->setGeometry(twips::rect(left, top, width, height));
        box->setPicture(m_skin.normal());
        return box;
    };
    auto label = [this](const char *name, const QString &text, int left, int top, int width, double points) {
        auto *l = new PanelLabel(QString::fromLatin1(name), text, this);
        // Every caption is 255 twips tall; only its place, width and font size vary.
        l->setGeometry(twips::rect(left, top, width, 255));
        l->setFont(skin::songti(points));
        return l;
    };

    // Created back to front: a later sibling lies in front of an earlier one.
    for (const Place &p : Icons)
        m_icons << picture(p);
    m_guideButton = button("Command1", 840, 360, 2055, 495);
    m_guideLabel = label("Label1", u"电视节目预告"_s, 1080, 480, 1575, 12);
    // Three hidden boxes named a, b and c, each holding one skin picture, placed 240 twips apart
    // on one row: lefts 360, 600 and 840 at top 3480. They are not added to m_icons, so they take
    // no part in dragging.
    const std::pair<const char *, const QPixmap *> palette[] = {{"a", &m_skin.normal()}, {"b", &m_skin.hover()}, {"c", &m_skin.pressed()}};
    int paletteLeft = 360;
    for (const auto &[name, pixmap] : palette) {
        PictureBox *box = picture({name, paletteLeft, 3480, 375, 255, nullptr});
        box->setPicture(*pixmap);
        box->hide();
        paletteLeft += 240;
    }
    m_downloadButton = button("Command2", 840, 960, 2055, 495);
    m_downloadLabel = label("Label2", u"节目预告下载"_s, 1080, 1080, 1575, 12);
    m_radioButton = button("Command3", 840, 1680, 2055, 495);
    m_radioLabel = label("Label3", u"广播节目预告"_s, 1080, 1800, 1575, 12);
    m_aboutButton = button("Command4", 840, 2400, 2055, 495);
    m_aboutLabel = label("Label4", u"关于＆帮助"_s, 1080, 2520, 1575, 12);
    // A top of -60 twips puts the minimise button partly above the panel's edge.
    m_minimiseButton = button("Command5", 2040, -60, 855, 375);
    m_minimiseLabel = label("Label5", u"最小化"_s, 2085, 0, 735, 10.5);
    m_sitesButton = button("PopInfo", 840, 3000, 2055, 495);
    m_sitesLabel = label("Label6", u"公 共 信 息"_s, 1080, 3120, 1575, 12);
    m_icons << picture(SitesIcon);
    for (const Place &p : Frame) {
        PictureBox *box = picture(p);
        // Found by object name; load() sizes the panel from this frame's height.
        if (box->objectName() == u"Image5")
            m_rightFrame = box;
    }

    // Created last, so it lies in front of the frame pieces.
    m_titleLabel = new PanelLabel(u"Label7"_s, u"O r v i n t a"_s, this);
    m_titleLabel->setGeometry(twips::rect(480, 30, 1260, 180));
    m_titleLabel->setCursor(Qt::SizeAllCursor);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    skin::setWhiteText(m_titleLabel);
}

void LauncherPanel::showHoverAndNormal(PanelControl *control, PictureBox *button)
{
    // The picture changes on the button even when the control is its label, so button and caption
    // hover as one.
    connect(control, &PanelControl::moved, this, [this, button] { button->setPicture(m_skin.hover()); });
    connect(control, &PanelControl::released, this, [this, button] { button->setPicture(m_skin.normal()); });
}

void LauncherPanel::connectControls()
{
    // The three menu buttons: pictures on their own events, the menu on a complete click.
    const std::tuple<PictureBox *, PanelLabel *, QString> menuButtons[] = {
        {m_guideButton, m_guideLabel, TopMenu::Guides},
        {m_downloadButton, m_downloadLabel, TopMenu::Downloads},
        {m_radioButton, m_radioLabel, TopMenu::Radio},
    };
    for (const auto &[button, label, menu] : menuButtons) {
        connect(button, &PictureBox::pressed, this, [this, button] { button->setPicture(m_skin.pressed()); });
        showHoverAndNormal(button, button);
        connect(button, &PictureBox::clicked, this, [this, button, menu] { popUp(button, menu); });
        // The caption label opens the menu on a press of any button.
        connect(label, &PanelLabel::pressed, this, [this, button, menu] {
            button->setPicture(m_skin.pressed());
            popUp(button, menu);
        });
        showHoverAndNormal(label, button);
    }

    // The site directory opens on a press, on the button as on its label.
    auto openSites = [this] {
        m_sitesButton->setPicture(m_skin.pressed());
        popUp(m_sitesButton, TopMenu::Sites);
    };
    connect(m_sitesButton, &PictureBox::pressed, this, openSites);
    showHoverAndNormal(m_sitesButton, m_sitesButton);
    connect(m_sitesLabel, &PanelLabel::pressed, this, openSites);
    showHoverAndNormal(m_sitesLabel, m_sitesButton);

    // About and minimise: the buttons act on a click and change pictures only through their labels.
    connect(m_aboutButton, &PictureBox::clicked, this, &LauncherPanel::openAboutPage);
    connect(m_aboutLabel, &PanelLabel::pressed, this, [this] {
        // The page opens before the picture turns pressed; minimise below follows the same order.
        openAboutPage();
        m_aboutButton->setPicture(m_skin.pressed());
    });
    showHoverAndNormal(m_aboutLabel, m_aboutButton);
    connect(m_minimiseButton, &PictureBox::clicked, this, &LauncherPanel::minimise);
    connect(m_minimiseLabel, &PanelLabel::pressed, this, [this] {
        minimise();
        m_minimiseButton->setPicture(m_skin.pressed());
    });
    showHoverAndNormal(m_minimiseLabel, m_minimiseButton);

    // The title drags the panel like its background does.
    connect(m_titleLabel, &PanelLabel::pressed, this, &LauncherPanel::startDrag);
    connect(m_titleLabel, &PanelLabel::moved, this, &LauncherPanel::moveStep);
    connect(m_titleLabel, &PanelLabel::released, this, &LauncherPanel::endDrag);

    // A press on an icon carries a drag under way one step further; a release ends it.
    for (PictureBox *icon : std::as_const(m_icons)) {
        // An icon press does not start a drag: moveStep does nothing unless a drag is already
        // under way, and then it places the panel using the press position in the icon's own
        // coordinates.
        connect(icon, &PictureBox::pressed, this, [this](Qt::MouseButton, QPointF pos) { moveStep(pos); });
        connect(icon, &PictureBox::released, this, &LauncherPanel::endDrag);
    }
}

void LauncherPanel::connectKeyboard()
{
    accessibility::registerButtonClass("PictureBox");
    // The six buttons in the order a user reads them, each named by the caption over it.
    const std::pair<PictureBox *, PanelLabel *> order[] = {
        {m_guideButton, m_guideLabel}, {m_downloadButton, m_downloadLabel}, {m_radioButton, m_radioLabel},
        {m_aboutButton, m_aboutLabel}, {m_sitesButton, m_sitesLabel}, {m_minimiseButton, m_minimiseLabel},
    };
    // Chains the tab order guide, download, radio, about, sites, minimise; the first button has no
    // predecessor to chain from.
    QWidget *previous = nullptr;
    for (const auto &[button, label] : order) {
        // Tab and the screen reader only: a mouse press keeps the pictures of the skin alone.
        button->setFocusPolicy(Qt::TabFocus);
        // The accessible name is the caption's text as it stands now; a later change of that text
        // does not follow.
        button->setAccessibleName(label->text());
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }

    // Keyboard activation of a menu button goes through popUpFromKeyboard, which shows the pressed
    // picture during popUp and restores the normal one afterwards.
    connect(m_guideButton, &PictureBox::activated, this, [this] { popUpFromKeyboard(m_guideButton, TopMenu::Guides); });
    connect(m_downloadButton, &PictureBox::activated, this,
            [this] { popUpFromKeyboard(m_downloadButton, TopMenu::Downloads); });
    connect(m_radioButton, &PictureBox::activated, this, [this] { popUpFromKeyboard(m_radioButton, TopMenu::Radio); });
    connect(m_sitesButton, &PictureBox::activated, this, [this] { popUpFromKeyboard(m_sitesButton, TopMenu::Sites); });
    // About and minimise act at once, with no picture change.
    connect(m_aboutButton, &PictureBox::activated, this, &LauncherPanel::openAboutPage);
    connect(m_minimiseButton, &PictureBox::activated, this, &LauncherPanel::minimise);

    // F10 opens the first menu, as it opens a menu bar's.
    auto *firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    firstMenu->setObjectName(u"F10"_s);
    connect(firstMenu, &QShortcut::activated, this, [this] {
        // Focus moves to the guide button first, so it holds the focus once the menu has been
        // shown.
        m_guideButton->setFocus(Qt::ShortcutFocusReason);
        popUpFromKeyboard(m_guideButton, TopMenu::Guides);
    });

    // F6 hands the keyboard back to the window that owns the panel.
    auto *toOwner = new QShortcut(QKeySequence(Qt::Key_F6), this);
    toOwner->setObjectName(u"F6"_s);
    connect(toOwner, &QShortcut::activated, this, [this] {
        // With no owner the shortcut does nothing; otherwise the owner's top-level window is
        // raised and activated.
        if (QWidget *owner = parentWidget()) {
            owner->window()->raise();
            owner->window()->activateWindow();
        }
    });
}

void LauncherPanel::takeKeyboard()
{
    // A minimised or hidden panel has its minimised and maximised states cleared first, so show()
    // brings it back at its normal size.
    if (isMinimized() || !isVisible())
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
    activateWindow();
    // If nothing is focused, or only the panel itself, the focus goes to the guide button;
    // otherwise the child that last had it takes it again with the same focus reason.
    if (!focusWidget() || focusWidget() == this)
        m_guideButton->setFocus(Qt::ActiveWindowFocusReason);
    else
        focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
}

void LauncherPanel::load()
{
    const int screenWidth = twips::fromPx(QGuiApplication::primaryScreen()->availableGeometry().width());
    const int panelWidth = twips::fromPx(width());
    // A stored place wins. Otherwise the panel sits 750 twips in from the right of the primary
    // screen's available width and 450 twips down: on a screen 19200 twips wide with a 3240-twip
    // panel, that is left 15210, top 450.
    move(panelplace::stored(m_services.programDir, width()).value_or(twips::point(screenWidth - panelWidth - 750, 450)));
    // The height follows the right frame piece plus 30 twips: its 3975-twip design height gives
    // 4005, subject to pixel rounding both ways.
    resize(width(), twips::toPx(twips::fromPx(m_rightFrame->height()) + 30));
    hide();
    m_menus->loadCustomCaptions();
    show();
}

void LauncherPanel::closeEvent(QCloseEvent *event)
{
    // The base handler runs first, then closed is emitted for every close event that reaches here.
    QWidget::closeEvent(event);
    emit closed();
}

void LauncherPanel::mousePressEvent(QMouseEvent *event)
{
    startDrag(event->button(), event->position());
}

void LauncherPanel::mouseMoveEvent(QMouseEvent *event)
{
    moveStep(event->position());
    // Each background move puts all six buttons back to the normal picture, ending any hover or
    // pressed look.
    for (PictureBox *button : {m_guideButton, m_downloadButton, m_radioButton, m_aboutButton, m_minimiseButton, m_sitesButton})
        button->setPicture(m_skin.normal());
}

void LauncherPanel::mouseReleaseEvent(QMouseEvent *)
{
    endDrag();
}

void LauncherPanel::mouseDoubleClickEvent(QMouseEvent *)
{
    // A double-click on the background shows the version box.
    showVersion();
}

void LauncherPanel::startDrag(Qt::MouseButton button, QPointF pos)
{
    // Other buttons leave any drag state as it was.
    if (button != Qt::LeftButton)
        return;
    m_drag.dragging = true;
    m_drag.from = this->pos();
    // The grab point is kept in twips, relative to the widget that was pressed.
    m_drag.grabX = float(pos.x() * twips::perPixel);
    m_drag.grabY = float(pos.y() * twips::perPixel);
}

void LauncherPanel::moveStep(QPointF pos)
{
    if (!m_drag.dragging)
        return;
    // The new left is the panel's left minus (grab minus pointer), all in twips. Grabbed at 300
    // and now at 330, the panel moves 30 twips right, so the grabbed point stays under the
    // pointer. The pointer position is relative to the pressed widget, which moves with the panel.
    m_drag.newLeft = float(twips::fromPx(x()) - (m_drag.grabX - pos.x() * twips::perPixel));
    m_drag.newTop = float(twips::fromPx(y()) - (m_drag.grabY - pos.y() * twips::perPixel));
    // Rounded back to pixels only here; the float fields keep the last step.
    move(twips::toPx(m_drag.newLeft), twips::toPx(m_drag.newTop));
}

void LauncherPanel::endDrag()
{
    // Where the user put it is where it opens next time.
    if (m_drag.dragging && pos() != m_drag.from)
        panelplace::store(m_services.programDir, pos());
    // Cleared on every release, even with no drag under way; a drag that ends where it began
    // stores nothing.
    m_drag.dragging = false;
}

void LauncherPanel::popUp(PictureBox *button, const QString &menuName)
{
    // Read afresh each time: the menu drops from the button's bottom-left corner wherever the panel is.
    const int left = twips::fromPx(button->x());
    const int top = twips::fromPx(button->y());
    const int height = twips::fromPx(button->height());
    PressTracker::popupOpening();
    // The menu's top-left is the button's bottom-left corner mapped to the screen. For example, a
    // button at top 360 and 495 tall drops its menu at panel y 855 twips.
    m_services.menus.popup(m_menus->menu(menuName), mapToGlobal(twips::point(left, top + height)));
}

void LauncherPanel::popUpFromKeyboard(PictureBox *button, const QString &menuName)
{
    // Pressed while the menu is down; no pointer comes by afterwards to put the normal picture back.
    button->setPicture(m_skin.pressed());
    popUp(button, menuName);
    button->setPicture(m_skin.normal());
}

void LauncherPanel::openAboutPage()
{
    // Ignored on purpose: the panel reports nothing of its own, and the page stays as it was.
    (void)failureOf([&] { m_webView.Navigate(programFile(m_services.programDir, u"\\aboutme.htm"_s)); });
}

void LauncherPanel::minimise()
{
    OwnedWindow::minimise(this);
}

void LauncherPanel::showVersion()
{
    // The message is a thanks line and the version from version::majorMinor, joined by a carriage
    // return.
    m_services.dialogs.messageBox(u"感谢您选用 Orvinta"_s + u'\r' + u"当前版本: "_s
                                      + version::majorMinor(version::majorNumber, version::minorNumber),
                                  MessageIcon::Information, std::nullopt);
}
