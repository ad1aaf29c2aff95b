/*
 * Turns an address of the program's own scheme into a page's HTML bytes. render parses the URL
 * into one request type and dispatches it with std::visit to that page's renderer. Pages that need
 * data go through fromStore, which gets the store from the context and falls back to an error page
 * when there is none. Action addresses render only a note saying where to click. Reminder cells
 * are built fresh for each page from the reminder table when one is configured.
 */
#include "listings/pages/ListingsPages.h"

#include "listings/pages/AllChannelsPage.h"
#include "listings/pages/ChannelDayPage.h"
#include "listings/pages/GridPage.h"
#include "listings/pages/MyChannelsPage.h"
#include "listings/pages/NowPage.h"
#include "listings/pages/OrderedChannels.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/ProgrammePage.h"
#include "listings/pages/ReminderCells.h"
#include "listings/pages/RemindersPage.h"
#include "listings/pages/SearchPage.h"
#include "listings/pages/StreamCells.h"
#include "listings/pages/StreamMatchPage.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/ReminderTable.h"

using namespace pagepart;

ListingsPages::ListingsPages(Context context) : m_context(std::move(context)) {}

QByteArray ListingsPages::render(const QUrl &url) const
{
    // An address that parses to no request gets a not-found page that shows the escaped address.
    const std::optional<OwnRequest> request = OwnAddress::parse(url);
    if (!request)
        return page(QStringLiteral("找不到网页"),
                    menu() + QStringLiteral("<h1>找不到网页</h1><p>%1</p>").arg(esc(url.toDisplayString())))
            .toUtf8();

    // Read once, so every part of one page uses the same moment.
    const qint64 now = m_context.now();
    // Each renderer is passed in as a generic lambda. The store function is called on every
    // render, and an unset function or a null store both give the database error page.
    auto fromStore = [this](auto render) {
        ListingsStore *store = m_context.store ? m_context.store() : nullptr;
        return store ? render(*store) : page(QStringLiteral("节目单"), QStringLiteral("<h1>节目单</h1><p>无法打开节目单数据库。</p>"));
    };
    // The reminders as they are now, read for the page that shows them.
    auto reminders = [this] {
        ReminderTable *table = m_context.reminders ? m_context.reminders() : nullptr;
        return table ? table->all() : QList<Reminder>();
    };
    // Without a reminders function the cells are default-built, so pages offer no reminders; with
    // one, the list is read again on each call.
    auto cells = [&] { return m_context.reminders ? ReminderCells(reminders(), now) : ReminderCells(); };
    // An action's address does nothing as a page: only a click that the program sees acts.
    auto clickHere = [] {
        return page(QStringLiteral("节目单"), menu() + QStringLiteral("<p class=\"note\">请在节目单页面上点击“提醒我”“取消”“并入”“拆开”“观看”或“回看”。</p>"));
    };
    // std::visit needs a case for every request alternative, and each case here returns a QString.
    const QString html = std::visit(
        OwnRequestCases{
            [&](const AllChannelsRequest &r) {
                return fromStore([&](const ListingsStore &store) { return allChannelsPage(store, r, m_context.guideDay(), store.favourites(), m_context.logos); });
            },
            [&](const ChannelDayRequest &r) {
                return fromStore([&](const ListingsStore &store) {
                    return channelDayPage(store, r, m_context.guideDay(), now, cells(), m_context.logos);
                });
            },
            [&](const SearchRequest &r) {
                return fromStore([&](const ListingsStore &store) { return searchPage(store, r, m_context.guideDay(), now, cells()); });
            },
            [&](const NowRequest &) {
                return fromStore([&](const ListingsStore &store) {
                    // My channels first, then the panel's.
                    const QStringList favourites = store.favourites();
                    // My channels, the panel's, then the rest in the order of every other page.
                    QStringList order = favourites + (m_context.panelChannels ? m_context.panelChannels(store) : QStringList());
                    for (const ListingsStore::Channel &channel : orderedChannels(store, favourites))
                        order << channel.id;
                    // Built for this moment and passed by pointer; it lives until nowPage returns.
                    const StreamCells streams(store, now);
                    return nowPage(store.nowAndNext(now), order, now, cells(), favourites, m_context.logos, &streams);
                });
            },
            [&](const RemindersRequest &) {
                // The store is still required although this page reads only the reminder table, so
                // a store that cannot open gives the database error.
                return fromStore([&](const ListingsStore &) { return remindersPage(reminders(), now); });
            },
            [&](const RemindAction &) { return clickHere(); },
            [&](const CancelReminderAction &) { return clickHere(); },
            [&](const JoinChannelsAction &) { return clickHere(); },
            [&](const SplitChannelAction &) { return clickHere(); },
            [&](const GridRequest &r) {
                return fromStore([&](const ListingsStore &store) {
                    // The grid puts favourites first and takes logos from the context.
                    return gridPage(store, r, m_context.guideDay(), now, store.favourites(), m_context.logos);
                });
            },
            [&](const MyChannelsRequest &) {
                return fromStore([&](const ListingsStore &store) {
                    return myChannelsPage(store, store.favourites(), m_context.guideDay(), now, m_context.logos);
                });
            },
            [&](const FavouriteAction &) { return clickHere(); },
            [&](const MoveFavouriteAction &) { return clickHere(); },
            // A logo is a picture that Listings answers, never a page.
            [&](const LogoRequest &) { return page(QStringLiteral("找不到网页"), menu() + QStringLiteral("<h1>找不到网页</h1>")); },
            [&](const WatchAction &) { return clickHere(); },
            [&](const ReplayAction &) { return clickHere(); },
            [&](const MatchStreamAction &) { return clickHere(); },
            [&](const MarkGroupAction &) { return clickHere(); },
            [&](const StreamMatchRequest &r) {
                return fromStore([&](const ListingsStore &store) { return streamMatchPage(store, r); });
            },
            [&](const ProgrammeRequest &r) {
                return fromStore([&](const ListingsStore &store) { return programmePage(store, r, now, cells()); });
            },
        },
        *request);
    return html.toUtf8();
}
