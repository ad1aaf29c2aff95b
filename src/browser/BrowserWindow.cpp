#include "browser/BrowserWindow.h"

#include "browser/AddressRow.h"
#include "browser/BrowserStatusBar.h"
#include "browser/GoButton.h"
#include "browser/ListingsMenu.h"
#include "browser/PageMenus.h"
#include "browser/PageZoom.h"
#include "listings/Listings.h"
#include "panel/LauncherPanel.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramDirectory.h"
#include "platform/QtKeyGrab.h"
#include "platform/QtOwnedWindow.h"
#include "platform/Twips.h"
#include "skin/Skin.h"
#include "web/WebView.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {
const QString QuitMark = QStringLiteral("Quit");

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

    m_addressRow = new AddressRow(m_client);
    connect(m_addressRow, &AddressRow::openRequested, this, &BrowserWindow::navigateTo);

    m_webView = m_services.createWebView(m_client);
    m_webView->widget()->setGeometry(twips::rect(0, 360, 8055, 5055));
    connect(m_webView, &WebView::NavigateComplete2, this, [this] { m_addressRow->showAddress(m_webView->LocationURL()); });

    m_statusBar = new BrowserStatusBar(m_services, m_client);
    connect(m_statusBar, &BrowserStatusBar::addressRequested, this, &BrowserWindow::askForAddress);
    connect(m_webView, &WebView::statusMessage, m_statusBar, &BrowserStatusBar::showWebLine);
    m_zoom = new PageZoom(m_services.programDir, *m_webView, this);
    connect(m_zoom, &PageZoom::changed, m_statusBar, &BrowserStatusBar::showZoom);
    // Pointer moves over the address box and the status bar give the go picture its normal look.
    m_addressRow->restoreGoPictureOnMovesOver(m_statusBar);
    for (QWidget *cell : m_statusBar->cells())
        m_addressRow->restoreGoPictureOnMovesOver(cell);

    m_quitMark = new QLineEdit(QStringLiteral("Text1"), m_client);
    m_quitMark->setObjectName(QStringLiteral("Text1"));
    m_quitMark->setGeometry(twips::rect(7800, 5280, 735, 270));
    m_quitMark->setVisible(false);

    m_addressRow->goButton()->raise();
    createTimers();
    client->resized = [this] {
        m_statusBar->placeAtBottomOf(m_client->size());
        layoutControls();
    };

    addPageMenus(*menuBar(), *m_webView, m_services.dialogs,
                 WindowCommands{[this] {
                                    setQuitMark(QuitMark);
                                    emit exitRequested();
                                },
                                [this] { startDemo(); }, [this] { togglePanel(); }, [this] { emit dateEntryRequested(); }});
    menuBar()->setObjectName(QStringLiteral("menuBar"));
    createKeyboard();
    if (m_services.listings)
        new ListingsMenu(*m_services.listings, m_services, *menuBar(), *m_webView, *m_statusBar, this);

    // Design client area 11745 x 5745 at 3135, 3600; the menu bar comes on top of it.
    resize(twips::toPx(11745), twips::toPx(5745) + menuBar()->sizeHint().height());
    move(twips::point(3135, 3600));
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::createTimers()
{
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
    key(QStringLiteral("Ctrl+L"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] { m_addressRow->takeKeyboard(); });
    // Zoom as every browser has it: Ctrl+= and Ctrl++ larger (+ being Shift+= on most keyboards).
    key(QStringLiteral("Ctrl+="), QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { m_zoom->zoomIn(); });
    key(QStringLiteral("Ctrl++"), QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { m_zoom->zoomIn(); });
    key(QStringLiteral("Ctrl+-"), QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { m_zoom->zoomOut(); });
    key(QStringLiteral("Ctrl+0"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { m_zoom->toActualSize(); });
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
    key(QStringLiteral("Shift+F10"), QKeySequence(Qt::SHIFT | Qt::Key_F10), [this] { m_statusBar->popUpMenuAtTitle(); });
    key(QStringLiteral("Menu"), QKeySequence(Qt::Key_Menu), [this] { m_statusBar->popUpMenuAtTitle(); });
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
    QWidget *view = m_webView->widget();
    if (view->focusPolicy() == Qt::NoFocus)
        view->setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_addressRow->box(), m_addressRow->goButton());
    setTabOrder(m_addressRow->goButton(), view);
    setTabOrder(view, m_statusBar->titleCell());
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
    m_addressRow->setPictures(m_panel->skin());

    // A file address of the program directory's welcome page, with '#', '?' and '%' of the
    // directory's name escaped; joined as text they would end the path or escape nothing.
    navigateTo(QUrl::fromLocalFile(m_services.programDir + QStringLiteral("/welcome.htm")).toString(QUrl::FullyEncoded));
    placeWebViewAtOpening();
    setWindowTitle(QStringLiteral("Browser - ") + m_webView->LocationName());
    m_statusTimer->start();
    // Sources not checked for half a day are brought up to date once the window is up.
    if (Listings *listings = m_services.listings)
        QTimer::singleShot(0, listings, &Listings::updateIfStale);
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

    if (!m_addressRow->fitWidth(clientWidth))
        return; // narrower than the go picture: the rest stays where it was
    if (isMinimized())
        return;

    const int viewHeight = clientHeight - 225 - 400;
    QWidget *view = m_webView->widget();
    view->move(0, view->y());
    view->resize(twips::toPx(clientWidth), view->height());
    if (viewHeight < 0)
        return;
    // Never under the status bar, which grows past its design height for a taller font.
    view->resize(view->width(), std::min(twips::toPx(viewHeight), m_statusBar->y() - view->y()));

    const double outerWidth = twips::fromPx(frameGeometry().width());
    m_statusBar->setTitleCellWidth(twips::toPx(outerWidth / 5 * 2));
}

void BrowserWindow::refreshStatus()
{
    const QString title = m_webView->LocationName();
    m_statusBar->refresh(title, m_webView->Busy(), m_services.clock.now());
    setWindowTitle(QStringLiteral("Browser - ") + title);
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
    ignoringFailure([&] { m_webView->Navigate(address); });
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
