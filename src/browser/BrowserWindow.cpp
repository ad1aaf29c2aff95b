#include "browser/BrowserWindow.h"

#include "browser/GoButton.h"
#include "browser/ListingsSourcesDialog.h"
#include "browser/StatusCell.h"
#include "web/WebView.h"
#include "guides/GuideDay.h"
#include "listings/Listings.h"
#include "listings/pages/GridPage.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/OwnScheme.h"
#include "panel/LauncherPanel.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/MenuPopper.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramDirectory.h"
#include "platform/QtKeyGrab.h"
#include "platform/QtOwnedWindow.h"
#include "platform/Twips.h"
#include "skin/Skin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

namespace {
const QString QuitMark = QStringLiteral("Quit");

// Design places and sizes, twips.
constexpr int GoPictureWidth = 1215;
constexpr int WebViewTop = 360;
constexpr int StatusBarHeight = 255;

void placeTwips(QWidget *w, int x, int y, int width, int height)
{
    w->setGeometry(twips::rect(x, y, width, height));
}

// Ignored on purpose: the window's own commands report nothing when the web view refuses them,
// and the page stays as it was.
template <class Command>
void ignoringRefusal(Command command)
{
    (void)failureOf(command);
}

// The client area: it tells the window when its size changes.
class ClientArea : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (resized)
            resized();
    }
};

// Calls back on every mouse move over the widgets it watches; the moves go on to them.
class PointerMoves : public QObject
{
public:
    PointerMoves(QObject *parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}
    void watch(QWidget *widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            m_moved();
        return false;
    }

private:
    std::function<void()> m_moved;
};

// The address box: Tab brings the focus in without selecting the address, so that typing
// after a round of Tab adds to it; Ctrl+L selects it, as browsers do.
class AddressBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            deselect();
    }
};
} // namespace

BrowserWindow::BrowserWindow(const AppServices &services, QWidget *parent)
    : QMainWindow(parent), m_services(services)
{
    setObjectName(QStringLiteral("Browser"));
    setWindowTitle(QStringLiteral("Browser"));

    // The client area in the skin colour; menu bar and status bar keep the system's look.
    auto *client = new ClientArea(this);
    m_client = client;
    m_client->setObjectName(QStringLiteral("client"));
    skin::setBackground(m_client);
    setCentralWidget(m_client);

    m_address = new AddressBox(QStringLiteral("URL HERE"), m_client);
    m_address->setObjectName(QStringLiteral("Text2"));
    m_address->setFont(skin::songti(10.5));
    QPalette addressPal = m_address->palette();
    addressPal.setColor(QPalette::Base, skin::colour());
    addressPal.setColor(QPalette::Text, Qt::white);
    m_address->setPalette(addressPal);
    m_address->setMouseTracking(true);
    placeTwips(m_address, 0, 50, 7455, 315);

    m_goButton = new GoButton(QStringLiteral("转 到"), m_client);
    placeTwips(m_goButton->picture(), 7440, 0, GoPictureWidth, 345);
    placeTwips(m_goButton, 7440, 60, GoPictureWidth, 315);
    // The go label navigates to the address box's text on every release.
    connect(m_goButton, &GoButton::clicked, this, [this] { navigateTo(m_address->text()); });

    m_webView = m_services.createWebView(m_client);
    placeTwips(m_webView->widget(), 0, WebViewTop, 8055, 5055);

    m_statusBar = new QStatusBar(m_client);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setToolTip(QStringLiteral("双击可以输入URL（网址），右击开启菜单。"));
    m_statusBar->setMouseTracking(true);
    m_statusBar->setAutoFillBackground(true);
    QPalette statusPal = m_statusBar->palette();
    statusPal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    m_statusBar->setPalette(statusPal);
    // A right-click on the status bar or a cell opens its menu; a double-click on a cell asks for an address.
    m_statusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_statusBar, &QStatusBar::customContextMenuRequested, this,
            [this](const QPoint &pos) { popUpStatusMenu(m_statusBar->mapToGlobal(pos)); });
    // Pointer moves over the address box and the status bar give the go picture its normal look.
    auto *resetGoPicture = new PointerMoves(this, [this] { m_goButton->showNormalPicture(); });
    resetGoPicture->watch(m_address);
    resetGoPicture->watch(m_statusBar);
    const int cellWidths[3] = {2500, 2850, 1440};
    for (int i = 0; i < 3; ++i) {
        auto *cell = new StatusCell(QStringLiteral("Panel%1").arg(i + 1), m_statusBar);
        cell->setFixedWidth(twips::toPx(cellWidths[i]));
        if (i == 1) {
            // The design width fits 宋体; a stand-in font may need more for the widest date and time.
            cell->setText(statusDateTime(QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58))));
            cell->setFixedWidth(std::max(cell->width(), cell->sizeHint().width()));
            cell->clear();
        }
        connect(cell, &StatusCell::doubleClicked, this, &BrowserWindow::askForAddress);
        connect(cell, &StatusCell::menuRequested, this, &BrowserWindow::popUpStatusMenu);
        resetGoPicture->watch(cell);
        m_statusBar->addWidget(cell);
        m_statusCells[i] = cell;
    }
    m_statusBar->setGeometry(0, 0, twips::toPx(11745), twips::toPx(StatusBarHeight));
    // The web view's own lines (a download's progress and place, a refused download) at the right.
    auto *webStatus = new QLabel(m_statusBar);
    webStatus->setObjectName(QStringLiteral("WebStatus"));
    m_statusBar->addPermanentWidget(webStatus, 1);
    connect(m_webView, &WebView::statusMessage, webStatus, &QLabel::setText);

    m_quitMark = new QLineEdit(QStringLiteral("Text1"), m_client);
    m_quitMark->setObjectName(QStringLiteral("Text1"));
    placeTwips(m_quitMark, 7800, 5280, 735, 270);
    m_quitMark->setVisible(false);

    m_goButton->raise();

    m_statusTimer = new QTimer(this);
    m_statusTimer->setObjectName(QStringLiteral("Timer1"));
    m_statusTimer->setInterval(500);
    connect(m_statusTimer, &QTimer::timeout, this, &BrowserWindow::refreshStatus);

    // The old window repainted itself every millisecond all day long; only a loading page needs
    // it, so the fast timer runs while the view is busy and sleeps otherwise.
    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setObjectName(QStringLiteral("Timer2"));
    m_repaintTimer->setInterval(1);
    connect(m_repaintTimer, &QTimer::timeout, this, [this] {
        // A view that has stopped loading without a signal (its engine gone) stops the timer too.
        if (m_webView->Busy())
            update();
        else
            m_repaintTimer->stop();
    });
    connect(m_webView, &WebView::busyChanged, this, [this](bool busy) {
        if (busy)
            m_repaintTimer->start();
        else
            m_repaintTimer->stop();
    });

    connect(m_webView, &WebView::NavigateComplete2, this, [this] {
        m_address->setText(m_webView->LocationURL());
        m_address->setCursorPosition(0); // a long address shows from its start
    });
    connect(m_address, &QLineEdit::returnPressed, this, [this] { navigateTo(m_address->text()); });
    client->resized = [this] {
        m_statusBar->setGeometry(0, m_client->height() - twips::toPx(StatusBarHeight), m_client->width(),
                                 twips::toPx(StatusBarHeight));
        fixStatusCellHeights();
        layoutControls();
    };

    createMenus();
    createStatusMenu();
    createKeyboard();
    createGuideMenu();

    // Design client area 11745 x 5745 at 3135, 3600; the menu bar comes on top of it.
    resize(twips::toPx(11745), twips::toPx(5745) + menuBar()->sizeHint().height());
    move(twips::point(3135, 3600));
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    // Each command's control name, caption and operation in one place.
    auto add = [this](QWidget *where, const QString &name, const QString &caption, auto operation) {
        auto *action = new QAction(caption, where);
        action->setObjectName(name);
        where->addAction(action);
        connect(action, &QAction::triggered, this, operation);
        return action;
    };
    // Most commands show their control name as their caption.
    auto addNamed = [add](QWidget *where, const QString &name, auto operation) {
        return add(where, name, name, operation);
    };
    auto command = [this, addNamed](QWidget *where, const QString &name, auto operation) {
        return addNamed(where, name, [this, operation] { ignoringRefusal([this, operation] { operation(*m_webView); }); });
    };
    auto execCommand = [command](QWidget *where, const QString &name, int commandNumber, int option) {
        return command(where, name, [commandNumber, option](WebView &view) { view.ExecWB(commandNumber, option); });
    };
    auto addMenu = [bar](const QString &name) {
        QMenu *menu = bar->addMenu(name);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        return menu;
    };

    QMenu *page = addMenu(QStringLiteral("网页"));
    execCommand(page, QStringLiteral("打印"), WebView::Print, WebView::PromptUser);
    addNamed(page, QStringLiteral("打印预览"), [this] { printPreview(); });
    execCommand(page, QStringLiteral("页面设置"), WebView::PageSetup, WebView::PromptUser);
    execCommand(page, QStringLiteral("保存网页"), WebView::SaveAs, WebView::PromptUser);
    addNamed(page, QStringLiteral("退出"), [this] {
        setQuitMark(QuitMark);
        emit exitRequested();
    });
    command(bar, QStringLiteral("后退"), [](WebView &view) { view.GoBack(); });
    command(bar, QStringLiteral("前进"), [](WebView &view) { view.GoForward(); });
    command(bar, QStringLiteral("停止"), [](WebView &view) { view.Stop(); });
    command(bar, QStringLiteral("刷新"), [](WebView &view) { view.Refresh(); });
    QMenu *edit = addMenu(QStringLiteral("编辑"));
    execCommand(edit, QStringLiteral("剪切"), WebView::Cut, WebView::PromptUser);
    execCommand(edit, QStringLiteral("复制"), WebView::Copy, WebView::PromptUser);
    execCommand(edit, QStringLiteral("粘贴"), WebView::Paste, WebView::PromptUser);
    execCommand(bar, QStringLiteral("查找"), WebView::Find, WebView::DoDefault)->setVisible(false);
    addNamed(bar, QStringLiteral("缩放"), [] {})->setVisible(false); // a command of no operation
    add(bar, QStringLiteral("播放Orvinta演示动画"), QStringLiteral("演示动画"), [this] { startDemo(); });
    add(bar, QStringLiteral("显示隐藏工具窗口"), QStringLiteral("显示/隐藏工具窗口"), [this] { togglePanel(); });
    add(bar, QStringLiteral("adjtime"), QStringLiteral("调整日期"), [this] { emit dateEntryRequested(); });
}

void BrowserWindow::createKeyboard()
{
    // Keys of a browser for the window's commands. The menus show none: the menu bar is the
    // old one, whose entries have no shortcut key.
    auto key = [this](const QString &name, const QKeySequence &sequence, auto operation) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setObjectName(name);
        connect(shortcut, &QShortcut::activated, this, operation);
        return shortcut;
    };
    auto commandKey = [this, key](const QKeySequence &sequence, const QString &command) {
        key(sequence.toString(), sequence, [this, command] { runCommand(command); });
    };
    key(QStringLiteral("Ctrl+L"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] {
        m_address->setFocus(Qt::ShortcutFocusReason);
        m_address->selectAll();
    });
    commandKey(QKeySequence(Qt::ALT | Qt::Key_Left), QStringLiteral("后退"));
    commandKey(QKeySequence(Qt::ALT | Qt::Key_Right), QStringLiteral("前进"));
    commandKey(QKeySequence(Qt::Key_F5), QStringLiteral("刷新"));
    commandKey(QKeySequence(Qt::Key_Escape), QStringLiteral("停止"));
    commandKey(QKeySequence(Qt::CTRL | Qt::Key_F), QStringLiteral("查找"));
    commandKey(QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("打印"));
    // F10 opens the first menu of the bar; Alt alone is the style's own way in.
    key(QStringLiteral("F10"), QKeySequence(Qt::Key_F10), [this] {
        menuBar()->setFocus(Qt::ShortcutFocusReason);
        menuBar()->setActiveAction(menuBar()->actions().value(0));
    });
    auto statusMenu = [this] {
        popUpStatusMenu(m_statusBar->mapToGlobal(QPoint(m_statusCells[0]->x(), 0)));
    };
    key(QStringLiteral("Shift+F10"), QKeySequence(Qt::SHIFT | Qt::Key_F10), statusMenu);
    key(QStringLiteral("Menu"), QKeySequence(Qt::Key_Menu), statusMenu);
    // F6 goes to the panel, and from there back.
    key(QStringLiteral("F6"), QKeySequence(Qt::Key_F6), [this] {
        if (m_panel)
            m_panel->takeKeyboard();
    });

    // These keys come to the window from the page too; Escape stays the page's own.
    QList<QKeyCombination> fromPage;
    for (const QShortcut *shortcut : findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
        if (shortcut->key() != QKeySequence(Qt::Key_Escape))
            fromPage << shortcut->key()[0];
    keygrab::fromEmbeddedWindows(this, fromPage);

    // Tab goes address box, go label, page, status bar, and round again.
    m_statusCells[0]->setFocusPolicy(Qt::TabFocus);
    m_statusCells[0]->setAccessibleName(m_statusBar->toolTip());
    QWidget *view = m_webView->widget();
    if (view->focusPolicy() == Qt::NoFocus)
        view->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_address, m_goButton);
    setTabOrder(m_goButton, view);
    setTabOrder(view, m_statusCells[0]);
}

void BrowserWindow::createGuideMenu()
{
    Listings *guide = m_services.listings;
    if (!guide)
        return;
    QMenu *menu = menuBar()->addMenu(QStringLiteral("节目单"));
    menu->setObjectName(QStringLiteral("节目单"));
    auto add = [this, menu](const QString &caption, auto operation) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(caption);
        connect(action, &QAction::triggered, this, operation);
    };
    // The grid opens scrolled to the present moment, or to the evening of another day.
    add(QStringLiteral("节目表"), [this] {
        navigateTo(gridAddress(GridRequest{}, m_services.guideDay.date(), m_services.clock.now().toSecsSinceEpoch())
                       .toString(QUrl::FullyEncoded));
    });
    add(QStringLiteral("现在播出"), [this] { navigateTo(OwnAddress::of(NowRequest{}).toString(QUrl::FullyEncoded)); });
    add(QStringLiteral("我的频道"), [this] { navigateTo(OwnAddress::of(MyChannelsRequest{}).toString(QUrl::FullyEncoded)); });
    add(QStringLiteral("全部频道"), [this] { navigateTo(OwnAddress::of(AllChannelsRequest{}).toString(QUrl::FullyEncoded)); });
    add(QStringLiteral("我的提醒"), [this] { navigateTo(OwnAddress::of(RemindersRequest{}).toString(QUrl::FullyEncoded)); });
    add(QStringLiteral("搜索节目…"), [this] {
        const QString text = m_services.dialogs.inputBox(QStringLiteral("要找的节目名称（一个字也可以）："),
                                                         QStringLiteral("搜索节目"), QString());
        if (!text.trimmed().isEmpty())
            navigateTo(OwnAddress::of(SearchRequest{text.trimmed()}).toString(QUrl::FullyEncoded));
    });
    menu->addSeparator();
    add(QStringLiteral("节目单来源…"), [this, guide] {
        ListingsSourcesDialog dialog(guide->sources(), m_services.dialogs, this);
        dialog.exec();
    });
    add(QStringLiteral("立即更新"), [guide] { guide->updateNow(); });

    // 提醒我, 取消, ☆/★, 上移 and 下移 on the guide's pages are the program's to carry out, never a page's request.
    m_webView->setOwnActions(OwnAddress::actionPaths());
    connect(m_webView, &WebView::ownActionRequested, this, [this, guide](const QUrl &action) {
        showGuideStatus(guide->act(action));
        ignoringRefusal([this] { m_webView->Refresh(); });
    });

    // A station's page that fails offers the guide's page of the channel.
    m_webView->setOwnPageFinder([guide](const QString &address) -> std::optional<WebView::OwnPageOffer> {
        if (const auto page = guide->pageForStation(address))
            return WebView::OwnPageOffer{page->first, QStringLiteral("在本地节目单中查看“%1”").arg(page->second)};
        return std::nullopt;
    });

    // 现在播出 is reloaded when a programme on it ends; the page itself runs no script.
    auto *nowPageTimer = new QTimer(this);
    nowPageTimer->setSingleShot(true);
    auto onNowPage = [this] { return QUrl(m_webView->LocationURL()) == OwnAddress::of(NowRequest{}); };
    connect(nowPageTimer, &QTimer::timeout, this, [this, onNowPage] {
        if (onNowPage())
            ignoringRefusal([this] { m_webView->Refresh(); });
    });
    connect(m_webView, &WebView::NavigateComplete2, this, [this, guide, nowPageTimer, onNowPage] {
        nowPageTimer->stop();
        if (!onNowPage())
            return;
        if (const auto expiry = guide->nowPageExpiry()) {
            const qint64 wait = (*expiry - m_services.clock.now().toSecsSinceEpoch() + 1) * 1000;
            nowPageTimer->start(int(std::clamp<qint64>(wait, 1000, 6 * 3600 * 1000)));
        }
    });

    connect(&guide->updater(), &ListingsUpdater::progress, this, [this](const QString &text) { showGuideStatus(text); });
    connect(&guide->updater(), &ListingsUpdater::finished, this, [this](const QString &text, bool imported) {
        showGuideStatus(text);
        // A guide page on view shows the new guide.
        if (imported && QUrl(m_webView->LocationURL()).scheme() == OwnScheme)
            ignoringRefusal([this] { m_webView->Refresh(); });
    });
}

void BrowserWindow::showOwnPage(const QUrl &page)
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
    navigateTo(page.toString(QUrl::FullyEncoded));
}

void BrowserWindow::showGuideStatus(const QString &text)
{
    m_guideStatus = text;
    m_guideStatusUntil = m_services.clock.now().addSecs(15);
    refreshStatus();
}

void BrowserWindow::runCommand(const QString &name)
{
    if (auto *action = findChild<QAction *>(name))
        action->trigger();
}

void BrowserWindow::load()
{
    setWindowState(Qt::WindowMaximized);

    // The panel is owned by this window: in front of it, hidden and shown with it.
    m_panel = new LauncherPanel(m_services, *m_webView, this);
    connect(m_panel, &LauncherPanel::closed, this, &BrowserWindow::onPanelClosed);
    OwnedWindow::attach(m_panel, this);
    m_panel->load();
    m_panel->show();
    m_goButton->setPictures(m_panel->skin());

    // A file address of the program directory's welcome page, with '#', '?' and '%' of the
    // directory's name escaped; joined as text they would end the path or escape nothing.
    navigateTo(QUrl::fromLocalFile(m_services.programDir + QStringLiteral("/welcome.htm")).toString(QUrl::FullyEncoded));
    placeWebViewAtOpening();
    setWindowTitle(QStringLiteral("Browser - ") + m_webView->LocationName());
    m_statusTimer->start();
    // Sources not checked for half a day are brought up to date once the window is up.
    if (Listings *guide = m_services.listings)
        QTimer::singleShot(0, guide, &Listings::updateIfStale);
}

void BrowserWindow::placeWebViewAtOpening()
{
    const int outerWidth = twips::fromPx(frameGeometry().width());
    const int outerHeight = twips::fromPx(frameGeometry().height());
    const int height = outerHeight - 540 - twips::fromPx(m_statusBar->height()) - 315 - 400;
    QWidget *view = m_webView->widget();
    view->setGeometry(0, view->y(), twips::toPx(outerWidth), twips::toPx(std::max(height, 0)));
}

void BrowserWindow::layoutControls()
{
    const int clientWidth = twips::fromPx(m_client->width());
    const int clientHeight = twips::fromPx(m_client->height());

    const int addressWidth = clientWidth - twips::fromPx(m_goButton->picture()->width());
    if (addressWidth < 0)
        return; // narrower than the go picture: the rest stays where it was
    m_address->resize(twips::toPx(addressWidth), m_address->height());
    m_goButton->picture()->move(twips::toPx(addressWidth), m_goButton->picture()->y());
    m_goButton->move(twips::toPx(addressWidth), m_goButton->y());
    if (isMinimized())
        return;

    const int viewHeight = clientHeight - 225 - 400;
    QWidget *view = m_webView->widget();
    view->move(0, view->y());
    view->resize(twips::toPx(clientWidth), view->height());
    if (viewHeight < 0)
        return;
    view->resize(view->width(), twips::toPx(viewHeight));

    const double outerWidth = twips::fromPx(frameGeometry().width());
    m_statusCells[0]->setFixedWidth(twips::toPx(outerWidth / 5 * 2));
}

QString BrowserWindow::statusDateTime(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The designators of a Chinese system, whatever the process locale says.
    const QString designator = t.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1 年 %2月 %3日  ").arg(d.year()).arg(d.month()).arg(d.day())
        + QStringLiteral("%1 %2:%3:%4")
              .arg(designator)
              .arg(hour12)
              .arg(t.minute(), 2, 10, QLatin1Char('0'))
              .arg(t.second(), 2, 10, QLatin1Char('0'));
}

void BrowserWindow::refreshStatus()
{
    // Each text is set once and only a changed one costs anything: at rest only the clock
    // changes, once a second.
    const QString title = m_webView->LocationName();
    const QDateTime now = m_services.clock.now();
    const bool guideNews = !m_guideStatus.isEmpty()
        && (m_services.listings->updater().isRunning() || now < m_guideStatusUntil);
    m_statusCells[0]->setText(m_webView->Busy() ? QStringLiteral("忙...") : guideNews ? m_guideStatus : title);
    m_statusCells[1]->setText(statusDateTime(now));
    setWindowTitle(QStringLiteral("Browser - ") + title);
    // A chosen day becomes today at midnight, and today becomes yesterday.
    showGuideDay();
}

void BrowserWindow::fixStatusCellHeights()
{
    // A label of free height asks the status bar to lay out and repaint all of itself whenever
    // its text changes; with its height fixed to what the status bar gives it, it repaints alone.
    for (QLabel *cell : m_statusCells) {
        cell->setMinimumHeight(0);
        cell->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (QLayout *layout = m_statusBar->layout())
        layout->activate();
    for (QLabel *cell : m_statusCells)
        if (cell->height() > 0)
            cell->setFixedHeight(cell->height());
}

QString BrowserWindow::quitMark() const
{
    return m_quitMark->text();
}

void BrowserWindow::setQuitMark(const QString &text)
{
    m_quitMark->setText(text);
}

void BrowserWindow::navigateTo(const QString &address)
{
    ignoringRefusal([&] { m_webView->Navigate(address); });
}

void BrowserWindow::printPreview()
{
    if (const auto failure = failureOf([this] { m_webView->ExecWB(WebView::PrintPreview, WebView::PromptUser); }))
        m_services.dialogs.messageBox(QStringLiteral("打印预览发生错误，建议安装较高版本的IE浏览器。") + u'\r'
                                          + QStringLiteral("错误内容：") + failure->description,
                                      MessageIcon::Exclamation,
                                      QStringLiteral("Error: ") + QString::number(failure->number));
}

void BrowserWindow::startDemo()
{
    const QString program = programFile(m_services.programDir, QStringLiteral("\\welcome"));
    const bool started = QFileInfo(program).isFile() && m_services.processes.startDetached(program, {});
    if (!started)
        m_services.dialogs.messageBox(QStringLiteral("演示动画文件未找到！请确认程序未遭到破坏！") + u'\r'
                                          + QStringLiteral("建议重新安装一次Orvinta。"),
                                      MessageIcon::Exclamation, QString());
}

void BrowserWindow::togglePanel()
{
    if (!m_panel)
        return;
    const Qt::WindowStates state = m_panel->windowState();
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized)))
        OwnedWindow::minimise(m_panel);
    else
        m_panel->setWindowState(state & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void BrowserWindow::askForAddress()
{
    const QString address = m_services.dialogs.inputBox(QStringLiteral("请输入想要浏览的URL（网址）"), QString(),
                                                        m_webView->LocationURL());
    navigateTo(address);
}

void BrowserWindow::onPanelClosed()
{
    setQuitMark(QuitMark);
    close();
}

void BrowserWindow::closeEvent(QCloseEvent *event)
{
    if (m_quitMark->text() == QuitMark) {
        emit closingForGood();
        event->accept();
        return;
    }
    event->ignore();
    setWindowState((windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
}

void BrowserWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutControls();
}

void BrowserWindow::popUpStatusMenu(const QPoint &globalPos)
{
    m_services.menus.popup(m_statusMenu, globalPos);
}

void BrowserWindow::createStatusMenu()
{
    m_statusMenu = new QMenu(this);
    m_statusMenu->setObjectName(QStringLiteral("StatusBarMenu"));
    auto add = [this](const QString &name, const QString &caption, auto slot) {
        QAction *action = m_statusMenu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    GuideDay &day = m_services.guideDay;
    // The page open now stays; the next dated entry asks for the day chosen here.
    add(QStringLiteral("今天的节目"), QStringLiteral("今天的节目"), [this, &day] {
        day.followCalendar();
        showGuideDay();
    });
    add(QStringLiteral("明天的节目"), QStringLiteral("明天的节目"), [this, &day] {
        day.setDaysAhead(1);
        showGuideDay();
    });
    add(QStringLiteral("后天的节目"), QStringLiteral("后天的节目"), [this, &day] {
        day.setDaysAhead(2);
        showGuideDay();
    });
    add(QStringLiteral("其他日期"), QStringLiteral("其他日期…"), [this] { chooseOtherDate(); });
    m_statusMenu->addSeparator();
    add(QStringLiteral("输入网址"), QStringLiteral("输入网址…"), [this] { askForAddress(); });
}

void BrowserWindow::chooseOtherDate()
{
    if (const std::optional<QDate> date = m_services.dialogs.calendarBox(m_services.guideDay.date())) {
        m_services.guideDay.setDate(*date);
        showGuideDay();
    }
}

QString BrowserWindow::guideDayText(const QDate &day)
{
    // Chinese day names whatever the process locale says.
    static const char16_t *const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期日"};
    return QStringLiteral("节目日期：%1月%2日 ").arg(day.month()).arg(day.day())
        + QString::fromUtf16(names[day.dayOfWeek() - 1]);
}

void BrowserWindow::showGuideDay()
{
    const GuideDay &day = m_services.guideDay;
    // Following the calendar is today by definition: no reading of the clock for it.
    const QDate date = day.followsCalendar() ? QDate() : day.date();
    const QString text = !date.isValid() || date == day.today() ? QString() : guideDayText(date);
    QLabel *panel = m_statusCells[2];
    if (panel->text() == text)
        return;
    panel->setText(text);
    // The design width holds no date; the panel grows to show it whole. A fixed width bounds
    // the label's own size hint, so it is measured unbounded.
    panel->setMinimumWidth(0);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    panel->setFixedWidth(std::max(twips::toPx(1440), panel->sizeHint().width()));
}
