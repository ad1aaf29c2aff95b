#include "listings/pages/AllChannelsPage.h"

#include "listings/pages/GridPage.h"
#include "listings/pages/OrderedChannels.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"

#include <algorithm>

using namespace pagepart;

QString allChannelsPage(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay,
                        const QStringList &favourites)
{
    // In the grid's order, so that a channel's place here is its place there.
    const QList<ListingsStore::Channel> channels = orderedChannels(store, favourites);
    const QString &filter = request.filter;
    QString body = menu() + QStringLiteral("<h1>全部频道</h1>") + searchForm(AllChannelsRequest{}, filter, QStringLiteral("查找频道"));
    if (channels.isEmpty())
        return page(QStringLiteral("全部频道"), body + noListingsYet());
    const auto joining = std::find_if(channels.cbegin(), channels.cend(), [&](const auto &c) { return c.id == request.joinTo; });
    if (joining != channels.cend())
        body += QStringLiteral("<p>选择要并入“%1”的频道：</p>").arg(esc(joining->name));
    QList<qsizetype> matched;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        bool match = filter.isEmpty();
        for (const QString &n : channels[i].names)
            match = match || n.contains(filter, Qt::CaseInsensitive);
        if (match)
            matched << i;
    }

    const int pages = std::max(1, int((matched.size() + GridPageSize - 1) / GridPageSize));
    const int pageNumber = std::min(request.page, pages);
    const qsizetype begin = qsizetype(pageNumber - 1) * GridPageSize;
    const qsizetype end = std::min<qsizetype>(begin + GridPageSize, matched.size());
    QStringList shown;
    for (qsizetype k = begin; k < end; ++k)
        shown << channels[matched[k]].id;
    const QHash<QString, int> counts = store.programmeCounts(shown);
    const QHash<QString, QList<ListingsStore::Feed>> feeds = store.feeds();
    QString list;
    for (qsizetype k = begin; k < end; ++k) {
        const ListingsStore::Channel &channel = channels[matched[k]];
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
            : channel.id == joining->id ? QString()
                                        : link(JoinChannelsAction{joining->id, channel.id}, QStringLiteral("并入“%1”").arg(joining->name));
        list += QStringLiteral("<li>%1 %2 <span class=\"note\">%3 个节目</span> <span class=\"note\">来源：%4</span> %5</li>")
                    .arg(favouriteToggle(channel.id, channel.name, favourites.contains(channel.id))
                             + link(ChannelDayRequest{.channel = channel.id, .day = guideDay}, channel.name),
                         link(gridChannelAddress(channel.id, matched[k], guideDay), QStringLiteral("节目表")),
                         QString::number(counts.value(channel.id)), from.join(QStringLiteral("、")), choice);
    }
    auto pageLink = [&](int number, const QString &key, const QString &text) {
        return QStringLiteral("<a href=\"%1\" accesskey=\"%2\">%3</a>")
            .arg(esc(QString::fromUtf8(OwnAddress::of(AllChannelsRequest{filter, request.joinTo, number}).toEncoded())), key,
                 esc(text));
    };
    QString pager;
    if (pageNumber > 1)
        pager += pageLink(pageNumber - 1, QStringLiteral("u"), QStringLiteral("‹ 上一页"));
    if (pageNumber < pages)
        pager += pageLink(pageNumber + 1, QStringLiteral("d"), QStringLiteral("下一页 ›"));
    body += QStringLiteral("<p class=\"note pager\">%1 个频道%2 %3</p><ul>%4</ul>")
                .arg(QString::number(matched.size()),
                     pages > 1 ? QStringLiteral("，第 %1/%2 页，第 %3–%4 个").arg(pageNumber).arg(pages).arg(begin + 1).arg(end)
                               : QString(),
                     pager, list);
    return page(QStringLiteral("全部频道"), body, QStringLiteral(".pager a{margin-left:1em}"));
}
