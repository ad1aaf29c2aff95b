/*
 * Builds the 节目单 menu on the window's menu bar and ties the web view and the listings updater to
 * the guide. The constructor adds each command as an action whose object name is its caption. It
 * then wires three things in turn: the view's own actions and own-page offers, the reload of the
 * 现在播出 page, and the update's news in the status bar. Navigations and refreshes of the view go
 * through ignoringFailure. Most connections use this object as context, so they last only as long
 * as this object.
 */
#include "browser/ListingsMenu.h"

#include "browser/BrowserStatusBar.h"
#include "browser/ListingsSourcesDialog.h"
#include "browser/PlayerDialog.h"
#include "guides/GuideDay.h"
#include "listings/Listings.h"
#include "listings/pages/GridPage.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/OwnScheme.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "web/WebView.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <functional>

ListingsMenu::ListingsMenu(Listings &listings, const AppServices &services, QMenuBar &bar, WebView &view,
                           BrowserStatusBar &status, QWidget *window)
    : QObject(window), m_listings(listings), m_services(services), m_view(view), m_status(status), m_window(window)
{
    QMenu *menu = bar.addMenu(QStringLiteral("节目单"));
    menu->setObjectName(QStringLiteral("节目单"));
    // Each action is named by its caption, so it can be found by that name.
    auto add = [this, menu](const QString &caption, std::function<void()> operation) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(caption);
        connect(action, &QAction::triggered, this, std::move(operation));
    };
    // The grid opens scrolled to the present moment, or to the evening of another day.
    add(QStringLiteral("节目表"), [this] {
        // The grid address gets the guide's chosen day and the present moment in seconds since the
        // epoch.
        open(gridAddress(GridRequest{}, m_services.guideDay.date(), m_services.clock.now().toSecsSinceEpoch()));
    });
    add(QStringLiteral("现在播出"), [this] { open(OwnAddress::of(NowRequest{})); });
    add(QStringLiteral("我的频道"), [this] { open(OwnAddress::of(MyChannelsRequest{})); });
    add(QStringLiteral("全部频道"), [this] { open(OwnAddress::of(AllChannelsRequest{})); });
    add(QStringLiteral("我的提醒"), [this] { open(OwnAddress::of(RemindersRequest{})); });
    add(QStringLiteral("搜索节目…"), [this] { searchProgrammes(); });
    menu->addSeparator();
    add(QStringLiteral("节目单来源…"), [this] {
        ListingsSourcesDialog dialog(m_listings.sources(), m_services.dialogs, m_window);
        bool changed = false;
        // Any changed signal sets the flag; the connection uses the dialog as context, so it ends
        // with the dialog on this stack.
        QObject::connect(&dialog, &ListingsSourcesDialog::changed, &dialog, [&changed] { changed = true; });
        dialog.exec();
        // The guide follows the list at once: a source taken out leaves it, the order is its priority.
        if (changed)
            m_listings.sourcesChanged();
    });
    add(QStringLiteral("立即更新"), [this] { m_listings.updateNow(); });
    add(QStringLiteral("播放器…"), [this] { PlayerDialog(m_services.programDir, m_services.dialogs, m_window).exec(); });

    hookUpTheView();
    reloadTheNowPageWhenItEnds();
    tellTheUpdate();
}

void ListingsMenu::open(const QUrl &page)
{
    // The view is given the fully encoded form of the own-scheme address.
    ignoringFailure([&] { m_view.Navigate(page.toString(QUrl::FullyEncoded)); });
}

void ListingsMenu::searchProgrammes()
{
    const QString text = m_services.dialogs.inputBox(QStringLiteral("要找的节目名称（一个字也可以）："),
                                                     QStringLiteral("搜索节目"), QString());
    // Text that is blank after trimming opens nothing; the trimmed text is what gets searched.
    if (!text.trimmed().isEmpty())
        open(OwnAddress::of(SearchRequest{text.trimmed()}));
}

bool ListingsMenu::onOwnPage() const
{
    // Only the scheme is compared, so every page of the guide counts, whatever its request.
    return QUrl(m_view.LocationURL()).scheme() == OwnScheme;
}

void ListingsMenu::hookUpTheView()
{
    // 提醒我 and 取消 on the guide's pages are the program's to carry out, never a page's request.
    m_view.setOwnActions(OwnAddress::actionPaths());
    connect(&m_view, &WebView::ownActionRequested, this, [this](const QUrl &action) {
        // The text returned by act goes to the status bar, and the page is refreshed so it shows
        // the new state of the reminder.
        m_status.showNews(m_listings.act(action));
        ignoringFailure([this] { m_view.Refresh(); });
    });
    // A station's page that fails offers the guide's page of the channel.
    m_view.setOwnPageFinder([this](const QString &address) -> std::optional<WebView::OwnPageOffer> {
        // pageForStation gives the channel's page in first and the name shown in the offer's
        // caption in second.
        if (const auto page = m_listings.pageForStation(address))
            return WebView::OwnPageOffer{page->first, QStringLiteral("在本地节目单中查看“%1”").arg(page->second)};
        return std::nullopt;
    });
}

void ListingsMenu::reloadTheNowPageWhenItEnds()
{
    // The page itself runs no script.
    m_nowPageTimer = new QTimer(this);
    m_nowPageTimer->setObjectName(QStringLiteral("NowPageTimer"));
    // It is single-shot and restarted on each completed navigation, so there is at most one
    // pending reload.
    m_nowPageTimer->setSingleShot(true);
    auto onNowPage = [this] {
        const auto request = OwnAddress::parse(QUrl(m_view.LocationURL()));
        return request && std::holds_alternative<NowRequest>(*request);
    };
    connect(m_nowPageTimer, &QTimer::timeout, this, [this, onNowPage] {
        if (onNowPage())
            ignoringFailure([this] { m_view.Refresh(); });
    });
    connect(&m_view, &WebView::NavigateComplete2, this, [this, onNowPage] {
        // Stopping first means leaving the 现在播出 page cancels a reload that is still due.
        m_nowPageTimer->stop();
        if (!onNowPage())
            return;
        if (const auto expiry = m_listings.nowPageExpiry()) {
            // The wait runs one second past the expiry; for example, an expiry 100 s from now
            // gives (100 + 1) × 1000 = 101000 ms.
            const qint64 wait = (*expiry - m_services.clock.now().toSecsSinceEpoch() + 1) * 1000;
            // An expiry already past still waits 1 s. Anything beyond 6 hours is cut to 21600000
            // ms, which keeps the value within int.
            m_nowPageTimer->start(int(std::clamp<qint64>(wait, 1000, 6 * 3600 * 1000)));
        }
    });
}

void ListingsMenu::tellTheUpdate()
{
    // News in the status bar is kept for as long as the updater reports that it is running.
    m_status.keepNewsWhile([this] { return m_listings.updater().isRunning(); });
    connect(&m_listings.updater(), &ListingsUpdater::progress, this, [this](const QString &text) { m_status.showNews(text); });
    connect(&m_listings.updater(), &ListingsUpdater::finished, this, [this](const QString &text, bool imported) {
        m_status.showNews(text);
        // An empty final text leaves the last-update line as it was.
        if (!text.isEmpty())
            m_status.showLastUpdate(text);
        // A guide page on view shows the new guide.
        if (imported && onOwnPage())
            ignoringFailure([this] { m_view.Refresh(); });
    });
    // A web playlist's guides, once it has been read (a file's were offered as it was added);
    // looked at once a run, and never asked about again once answered.
    connect(&m_listings.updater(), &ListingsUpdater::playlistGuides, this, [this](const QString &playlist, const QStringList &guides) {
        // File playlists and playlists already handled in this run are passed over; the list
        // records a playlist before the question is asked.
        if (!ListingsSources::isWebAddress(playlist) || m_guidesOffered.contains(playlist))
            return;
        m_guidesOffered << playlist;
        // The question is posted to the event loop, so the dialog is not opened inside the
        // updater's signal.
        QTimer::singleShot(0, this, [this, playlist, guides] {
            if (ListingsSourcesDialog::offerGuides(m_listings.sources(), m_services.dialogs, playlist, guides))
                updateWhenIdle();
        });
    });
}

void ListingsMenu::updateWhenIdle()
{
    // While an update runs, this checks again every 500 ms and starts the new update only once the
    // running one is over.
    if (!m_listings.updater().isRunning())
        m_listings.updateNow();
    else
        QTimer::singleShot(500, this, &ListingsMenu::updateWhenIdle);
}
