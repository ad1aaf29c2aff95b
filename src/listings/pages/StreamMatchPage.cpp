/*
 * Builds the HTML page for re-matching one playlist entry to a guide channel. The entry is looked
 * up in the store's stream table by source, name and tvg-id, and the page states what it is
 * matched to now. A GET form carries the entry's identity in hidden fields plus a filter "q". The
 * guide channels are then listed as match links, ordered by closestFirst, kept only when a name
 * holds the filter, and capped at CandidatesShown, followed by a link that clears the match.
 * closestFirst ranks the store's direct matches first, then channels by how many letter pairs
 * their names share with the entry's names.
 */
#include "listings/pages/StreamMatchPage.h"

#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"

using namespace pagepart;

#include "listings/names/ChannelMatchRule.h"
#include "listings/names/NameFolding.h"

#include <QSet>

#include <algorithm>

namespace {
// Cap on listed candidates; when more would be listed, a note asks the user to search by name
// instead.
constexpr int CandidatesShown = 200;

// Pairs of letters two keys share, as a share of both: 0 for nothing in common, 1 for the same.
double closeness(const QString &a, const QString &b)
{
    // Keys under two characters have no pairs; they count as the same only when equal and
    // non-empty, which also keeps the divisor below from being zero.
    if (a.size() < 2 || b.size() < 2)
        return a == b && !a.isEmpty() ? 1 : 0;
    // Counts every two-character slice of a, so a pair repeated in b is matched no more often than
    // it occurs in a.
    QHash<QStringView, int> pairs;
    for (qsizetype i = 0; i + 1 < a.size(); ++i)
        ++pairs[QStringView(a).mid(i, 2)];
    int shared = 0;
    for (qsizetype i = 0; i + 1 < b.size(); ++i)
        if (int &left = pairs[QStringView(b).mid(i, 2)]; left > 0) {
            --left;
            ++shared;
        }
    // Divides by the two keys' pair counts together: for "abc" and "abd", 2*1/(3+3-2) = 0.5.
    return 2.0 * shared / double(a.size() + b.size() - 2);
}

// The guide's channels the entry most likely means first: those its names met at once, then
// the closest names, then the rest in the guide's order.
QList<ListingsStore::Channel> closestFirst(const ListingsStore &store, const StreamTable::Entry &entry,
                                           QList<ListingsStore::Channel> channels)
{
    // An empty tvg-id is passed as an empty key; only the returned candidates are used, as the set
    // of channels met directly.
    const ChannelMatch match = store.matchChannel(entry.tvgId.isEmpty() ? QString() : channelkeys::ofId(entry.tvgId),
                                                  {channelkeys::unpacked(entry.tvgNameKeys), channelkeys::unpacked(entry.nameKeys)});
    const QSet<QString> met(match.candidates.cbegin(), match.candidates.cend());
    QStringList entryKeys;
    // Both the tvg-name and the shown name give keys, and empty keys are dropped, so a channel's
    // score is the best over every pairing of names.
    for (const QString &name : {entry.tvgName, entry.name})
        if (const QString key = channelNameKey(name); !key.isEmpty())
            entryKeys << key;
    QHash<QString, double> score;
    for (const ListingsStore::Channel &channel : channels) {
        // A direct match starts at 2, above the most closeness can give (1), so such channels
        // always sort ahead of the rest.
        double best = met.contains(channel.id) ? 2 : 0;
        for (const QString &name : channel.names)
            for (const QString &key : entryKeys)
                best = std::max(best, closeness(key, channelNameKey(name)));
        score.insert(channel.id, best);
    }
    // stable_sort keeps the guide's order among channels whose clamped scores tie.
    std::stable_sort(channels.begin(), channels.end(), [&](const auto &x, const auto &y) {
        const double a = score.value(x.id), b = score.value(y.id);
        // Near enough to be worth reading first; below that the guide's order stands.
        return std::max(a, 0.4) > std::max(b, 0.4);
    });
    return channels;
}

} // namespace

QString streamMatchPage(const ListingsStore &store, const StreamMatchRequest &request)
{
    const StreamTable *streams = store.streams();
    // With no stream table there can be no entry, so the page reports the channel as missing.
    const std::optional<StreamTable::Entry> entry = streams ? streams->entry(request.source, request.name, request.tvgId)
                                                            : std::nullopt;
    QString body = menu() + QStringLiteral("<h1>匹配频道</h1>");
    if (!entry)
        return page(QStringLiteral("匹配频道"), body + QStringLiteral("<p>播放列表里没有这个频道：%1</p>").arg(esc(request.name)));
    // The tvg-id clause appears only when the entry has one, and "你选的" marks a match the user
    // chose.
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
    // The form posts to this page's own address, built from an empty request; the hidden fields
    // bring the search back to the same entry, and the filter typed is shown again.
    body += QStringLiteral("<form action=\"%1\" method=\"get\">%2%3%4<input name=\"q\" value=\"%5\" size=\"30\" aria-label=\"频道名称\"> "
                           "<button type=\"submit\">查找频道</button></form>")
                .arg(esc(QString::fromUtf8(OwnAddress::of(StreamMatchRequest{}).toEncoded())), field(QStringLiteral("source"), entry->source),
                     field(QStringLiteral("name"), entry->name), field(QStringLiteral("tvg"), entry->tvgId), esc(request.filter));
    const QString filter = request.filter.trimmed();
    QString list;
    int shown = 0;
    for (const ListingsStore::Channel &channel : closestFirst(store, *entry, store.channels(false))) {
        // An empty filter lets every channel through; otherwise any name containing the trimmed
        // filter, ignoring case, is enough.
        bool match = filter.isEmpty();
        for (const QString &n : channel.names)
            match = match || n.contains(filter, Qt::CaseInsensitive);
        // The current match is left out of the list, since it is already named above.
        if (!match || channel.id == entry->guideChannel)
            continue;
        // shown is raised before the check, so it ends at CandidatesShown + 1 exactly when more
        // candidates remained, which triggers the note below.
        if (++shown > CandidatesShown)
            break;
        list += QStringLiteral("<li>%1</li>")
                    .arg(link(MatchStreamAction{entry->source, entry->name, entry->tvgId, channel.id},
                              QStringLiteral("匹配“%1”").arg(channel.name)));
    }
    // The "no match" link is hidden only when the entry is unmatched by the user's own choice;
    // otherwise it is offered.
    if (!entry->guideChannel.isEmpty() || !entry->chosen)
        list += QStringLiteral("<li>%1</li>").arg(link(MatchStreamAction{entry->source, entry->name, entry->tvgId, QString()},
                                                        QStringLiteral("不匹配任何频道")));
    body += QStringLiteral("<ul>%1</ul>").arg(list);
    if (shown > CandidatesShown)
        body += QStringLiteral("<p class=\"note\">只列出前 %1 个频道，请输入名称查找。</p>").arg(CandidatesShown);
    return page(QStringLiteral("匹配频道"), body);
}
