#include "listings/pages/AllChannelsPage.h"

#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"

using namespace pagepart;

QString allChannelsPage(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay,
                        const QStringList &favourites)
{
    const QList<ListingsStore::Channel> channels = store.channels();
    const QString &filter = request.filter;
    QString body = menu() + QStringLiteral("<h1>全部频道</h1>") + searchForm(AllChannelsRequest{}, filter, QStringLiteral("查找频道"));
    if (channels.isEmpty())
        return page(QStringLiteral("全部频道"), body + noListingsYet());
    QString list;
    int shown = 0;
    for (const auto &channel : channels) {
        if (!filter.isEmpty()) {
            bool match = false;
            for (const QString &n : channel.names)
                match = match || n.contains(filter, Qt::CaseInsensitive);
            if (!match)
                continue;
        }
        ++shown;
        list += QStringLiteral("<li>%1 <span class=\"note\">%2 个节目</span></li>")
                    .arg(favouriteToggle(channel.id, channel.name, favourites.contains(channel.id)) + link(ChannelDayRequest{.channel = channel.id, .day = guideDay}, channel.name), QString::number(channel.programmes));
    }
    body += QStringLiteral("<p class=\"note\">%1 个频道</p><ul>%2</ul>").arg(QString::number(shown), list);
    return page(QStringLiteral("全部频道"), body);
}
