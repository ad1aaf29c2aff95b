#include "listings/pages/AllChannelsPage.h"

#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"

#include <algorithm>

using namespace pagepart;

QString allChannelsPage(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay,
                        const QStringList &favourites, const ChannelLogoLookup &logos)
{
    const QList<ListingsStore::Channel> channels = store.channels();
    const QString &filter = request.filter;
    const auto joining = std::find_if(channels.cbegin(), channels.cend(), [&](const auto &c) { return c.id == request.joinTo; });
    // The filter keeps the joining form.
    QList<std::pair<QString, QString>> kept;
    if (joining != channels.cend())
        kept.append({QStringLiteral("join"), joining->id});
    QString body = menu() + QStringLiteral("<h1>全部频道</h1>")
        + searchForm(AllChannelsRequest{}, filter, QStringLiteral("查找频道"), kept);
    if (channels.isEmpty())
        return page(QStringLiteral("全部频道"), body + noListingsYet());
    const QHash<QString, QList<ListingsStore::Feed>> feeds = store.feeds();
    if (joining != channels.cend())
        body += QStringLiteral("<p>选择要并入“%1”的频道：</p>").arg(esc(joining->name));
    QString list;
    int shown = 0;
    for (const auto &channel : channels) {
        // Joining offers only channels not in it yet.
        if (joining != channels.cend() && channel.id == joining->id)
            continue;
        if (!filter.isEmpty()) {
            bool match = false;
            for (const QString &n : channel.names)
                match = match || n.contains(filter, Qt::CaseInsensitive);
            if (!match)
                continue;
        }
        ++shown;
        // Which sources feed it; a join the rules made wrongly is split here, one the rules missed made.
        const QList<ListingsStore::Feed> sources = feeds.value(channel.id);
        QStringList from;
        for (const auto &feed : sources)
            from << esc(feed.source)
                    + (sources.size() > 1 ? QStringLiteral(" ")
                               + link(SplitChannelAction{channel.id, feed.source, feed.id}, QStringLiteral("拆开"))
                                          : QString());
        const QString choice = joining == channels.cend()
            ? link(AllChannelsRequest{.joinTo = channel.id}, QStringLiteral("合并…"))
            : link(JoinChannelsAction{joining->id, channel.id}, QStringLiteral("并入“%1”").arg(joining->name));
        list += QStringLiteral("<li>%1 <span class=\"note\">%2 个节目</span> <span class=\"note\">来源：%3</span> %4</li>")
                    .arg(favouriteToggle(channel.id, channel.name, favourites.contains(channel.id))
                             + withLogo(logos, channel.id, channel.name,
                                        link(ChannelDayRequest{.channel = channel.id, .day = guideDay}, channel.name)),
                         QString::number(channel.programmes),
                         from.join(QStringLiteral("、")), choice);
    }
    body += QStringLiteral("<p class=\"note\">%1 个频道</p><ul>%2</ul>").arg(QString::number(shown), list);
    return page(QStringLiteral("全部频道"), body);
}
