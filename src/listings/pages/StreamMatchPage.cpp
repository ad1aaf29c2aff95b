#include "listings/pages/StreamMatchPage.h"

#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"

using namespace pagepart;

namespace {
constexpr int CandidatesShown = 200;
}

QString streamMatchPage(const ListingsStore &store, const StreamMatchRequest &request)
{
    const StreamTable *streams = store.streams();
    const std::optional<StreamTable::Entry> entry = streams ? streams->entry(request.source, request.name, request.tvgId)
                                                            : std::nullopt;
    QString body = menu() + QStringLiteral("<h1>匹配频道</h1>");
    if (!entry)
        return page(QStringLiteral("匹配频道"), body + QStringLiteral("<p>播放列表里没有这个频道：%1</p>").arg(esc(request.name)));
    body += QStringLiteral("<p>播放列表 %1 的“%2”%3现在%4。</p>")
                .arg(esc(entry->source), esc(entry->name),
                     entry->tvgId.isEmpty() ? QString() : QStringLiteral("（tvg-id：%1）").arg(esc(entry->tvgId)),
                     entry->guideChannel.isEmpty()
                         ? QStringLiteral("没有匹配节目单的频道")
                         : QStringLiteral("匹配“%1”%2").arg(esc(entry->guideName),
                                                          entry->chosen ? QStringLiteral("（你选的）") : QString()));
    auto field = [](const QString &name, const QString &value) {
        return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(name, esc(value));
    };
    body += QStringLiteral("<form action=\"%1\" method=\"get\">%2%3%4<input name=\"q\" value=\"%5\" size=\"30\" aria-label=\"频道名称\"> "
                           "<button type=\"submit\">查找频道</button></form>")
                .arg(esc(QString::fromUtf8(OwnAddress::of(StreamMatchRequest{}).toEncoded())), field(QStringLiteral("source"), entry->source),
                     field(QStringLiteral("name"), entry->name), field(QStringLiteral("tvg"), entry->tvgId), esc(request.filter));
    const QString filter = request.filter.trimmed();
    QString list;
    int shown = 0;
    for (const ListingsStore::Channel &channel : store.channels(false)) {
        bool match = filter.isEmpty();
        for (const QString &n : channel.names)
            match = match || n.contains(filter, Qt::CaseInsensitive);
        if (!match || channel.id == entry->guideChannel)
            continue;
        if (++shown > CandidatesShown)
            break;
        list += QStringLiteral("<li>%1</li>")
                    .arg(link(MatchStreamAction{entry->source, entry->name, entry->tvgId, channel.id},
                              QStringLiteral("匹配“%1”").arg(channel.name)));
    }
    if (!entry->guideChannel.isEmpty() || !entry->chosen)
        list += QStringLiteral("<li>%1</li>").arg(link(MatchStreamAction{entry->source, entry->name, entry->tvgId, QString()},
                                                        QStringLiteral("不匹配任何频道")));
    body += QStringLiteral("<ul>%1</ul>").arg(list);
    if (shown > CandidatesShown)
        body += QStringLiteral("<p class=\"note\">只列出前 %1 个频道，请输入名称查找。</p>").arg(CandidatesShown);
    return page(QStringLiteral("匹配频道"), body);
}
