/*
 * Builds the 我的频道 page from the favourites list. An empty list gives only a note that links to the
 * grid. Otherwise the page is a table with one row for each favourite the store still knows,
 * numbered by its place in the list. Each row carries the ★ toggle, the channel's day link with
 * its logo, and 上移 and 下移 links whose addresses OwnAddress builds from a MoveFavouriteAction. The
 * page's own style keeps the table only as wide as its cells.
 */
#include "listings/pages/MyChannelsPage.h"

#include "listings/pages/GridPage.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"

#include <QDateTime>

using namespace pagepart;

QString myChannelsPage(const ListingsStore &store, const QStringList &favourites, const QDate &guideDay, qint64 now,
                       const ChannelLogoLookup &logos)
{
    QString body = menu() + QStringLiteral("<h1>我的频道</h1>");
    if (favourites.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">还没有选频道。在 %1、全部频道或现在播出页面上点击频道旁的 ☆，"
                               "它就会列在这里，并排在节目表和现在播出的最前面。</p>")
                    .arg(link(gridAddress(GridRequest{}, guideDay, now), QStringLiteral("节目表")));
        return page(QStringLiteral("我的频道"), body);
    }
    // The day link jumps to #now only when the guide day is the current local day, so a page for
    // another day opens at its top.
    const bool today = QDateTime::fromSecsSinceEpoch(now).date() == guideDay;
    body += QStringLiteral("<p class=\"note\">共 %1 个频道；它们排在 %2 和现在播出的最前面。</p><table>")
                .arg(favourites.size())
                .arg(link(gridAddress(GridRequest{}, guideDay, now), QStringLiteral("节目表")));
    // i counts places in `favourites`, not rows shown, so the number printed and the choice of
    // move links follow the list itself.
    for (qsizetype i = 0; i < favourites.size(); ++i) {
        const std::optional<ListingsStore::Channel> channel = store.channel(favourites[i]);
        // A favourite the store no longer has is left out, yet it still takes a number, so [a,
        // gone, c] shows rows 1 and 3.
        if (!channel)
            continue;
        QUrl dayPage = OwnAddress::of(ChannelDayRequest{.channel = channel->id, .day = guideDay});
        if (today)
            dayPage.setFragment(QStringLiteral("now"));
        QString moves;
        // The first place has no 上移 and the last place has no 下移, and `by` is only -1 or 1, the
        // two values OwnAddress writes and reads back.
        if (i > 0)
            moves += QStringLiteral("<a href=\"%1\" aria-label=\"上移：%2\">上移</a> ")
                         .arg(esc(QString::fromUtf8(OwnAddress::of(MoveFavouriteAction{channel->id, -1}).toEncoded())),
                              esc(channel->name));
        if (i + 1 < favourites.size())
            moves += QStringLiteral("<a href=\"%1\" aria-label=\"下移：%2\">下移</a>")
                         .arg(esc(QString::fromUtf8(OwnAddress::of(MoveFavouriteAction{channel->id, 1}).toEncoded())),
                              esc(channel->name));
        body += QStringLiteral("<tr><td class=\"time\">%1</td><td>%2 %3</td><td class=\"remind\">%4</td></tr>")
                    .arg(QString::number(i + 1), favouriteToggle(channel->id, channel->name, true),
                         withLogo(logos, channel->id, channel->name, link(dayPage, channel->name)),
                         moves);
    }
    body += QStringLiteral("</table>");
    // 上移 and 下移 beside the name, not across the window.
    return page(QStringLiteral("我的频道"), body, QStringLiteral("table{width:auto} td.remind{text-align:left;padding-left:2em}"));
}
