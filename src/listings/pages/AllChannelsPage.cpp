/*
 * Builds the 全部频道 page in two parts. The first lists the guide's channels in the grid's order,
 * filtered by name and cut into pages of GridPageSize. The second, from playlistChannels, lists
 * the playlists' entries and the guide channel each one plays. When `request.joinTo` names a
 * listed channel, the page is in join mode: every other channel offers to be joined into it,
 * instead of offering 合并…. When `request.unmatched` is set, only the playlist part is shown, below
 * the menu, search form and group links. Every link and hidden field carries the filter, group,
 * radio and join state forward, so a search or a group change stays in the same mode.
 */
#include "listings/pages/AllChannelsPage.h"

#include "listings/names/ChannelMatchRule.h"
#include "listings/pages/GridPage.h"
#include "listings/pages/GroupLinks.h"
#include "listings/pages/OrderedChannels.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/StreamCells.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"

#include <QSet>

#include <algorithm>

using namespace pagepart;

namespace {

// The most playlist entries listed at once. `total` still counts every entry that matches, and the
// note at the end asks for a search when there are more.
constexpr int PlaylistChannelsShown = 500;

// Why an entry plays no guide channel: none answers to its names, or more than one does at
// once and the user chooses.
QString unmatchedNote(const ListingsStore &store, const StreamTable::Entry &e)
{
    // The match is asked again here only to tell the two cases apart. An entry without tvg-id
    // gives an empty id key and is matched on its names alone.
    const ChannelMatch match = store.matchChannel(e.tvgId.isEmpty() ? QString() : channelkeys::ofId(e.tvgId),
                                                  {channelkeys::unpacked(e.tvgNameKeys), channelkeys::unpacked(e.nameKeys)});
    if (!match.undecided())
        return QStringLiteral("<span class=\"note\">未匹配</span>");
    QStringList names;
    // Candidates that the store no longer returns as channels are left out of the list of names.
    for (const QString &id : match.candidates)
        if (const auto channel = store.channel(id))
            names << QStringLiteral("“%1”").arg(esc(channel->name));
    return QStringLiteral("<span class=\"note\">未匹配：%1都叫这个名字，请选一个</span>").arg(names.join(QStringLiteral("、")));
}

// The playlists' channels that the filter keeps (the unmatched alone when asked), under their
// groups' headings, radio apart, each with the guide channel it plays and a way to change that.
QString playlistChannels(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay)
{
    const StreamTable *streams = store.streams();
    int total = 0;
    const QString &filter = request.filter;
    // entries fills `total` with the full count while returning at most PlaylistChannelsShown
    // entries. With no stream table, both stay empty and zero.
    const QList<StreamTable::Entry> entries = streams ? streams->entries(filter, PlaylistChannelsShown, &total, request.unmatched)
                                                      : QList<StreamTable::Entry>();
    // The toggle switches between all entries and the unmatched ones, and starts again at page 1.
    AllChannelsRequest other = request;
    other.unmatched = !request.unmatched;
    other.page = 1;
    const QString toggle = link(other, request.unmatched ? QStringLiteral("全部") : QStringLiteral("只看未匹配的"));
    // An empty list in the unmatched view still gets its heading and the way back. In the full
    // view, the whole section is left out.
    if (entries.isEmpty())
        return request.unmatched ? QStringLiteral("<h2>播放列表的频道</h2><p>播放列表的频道都已匹配节目单的频道。%1</p>").arg(toggle)
                                 : QString();
    // A group by its playlist, as the user marks it radio or TV.
    using Group = std::pair<QString, QString>;
    // Index 0 is TV and 1 is radio. Each group list keeps the order in which its groups first
    // appear, and each item holds that group's accumulated <li> rows. The key pairs source with
    // group name, so two playlists' groups of the same name stay apart.
    QList<Group> groups[2];
    QHash<Group, QString> items[2];
    QSet<QString> playlists;
    int matched = 0;
    for (const StreamTable::Entry &e : entries) {
        const int radio = e.radio ? 1 : 0;
        const Group group{e.source, e.group};
        playlists.insert(e.source);
        if (!groups[radio].contains(group))
            groups[radio] << group;
        QString match;
        if (e.guideChannel.isEmpty()) {
            match = unmatchedNote(store, e);
        } else {
            ++matched;
            // `chosen` entries are marked as matched by the user's own choice, not by the rules.
            match = QStringLiteral("→ %1%2").arg(link(ChannelDayRequest{.channel = e.guideChannel, .day = guideDay}, e.guideName),
                                                e.chosen ? QStringLiteral(" <span class=\"note\">（你选的）</span>") : QString());
        }
        items[radio][group] += QStringLiteral("<li>%1 %2 %3</li>")
                                  .arg(esc(e.name), match,
                                       link(StreamMatchRequest{e.source, e.name, e.tvgId, {}},
                                            QStringLiteral("改匹配…")));
    }
    // `matched` counts only the listed entries, so it is compared with entries.size() and not with
    // total.
    QString html = request.unmatched
        ? QStringLiteral("<h2>播放列表的频道</h2><p class=\"note\">%1 个未匹配 %2</p>").arg(QString::number(total), toggle)
        : QStringLiteral("<h2>播放列表的频道</h2><p class=\"note\">%1 个频道，列出的 %2 个中 %3 个已匹配节目单的频道 %4</p>")
              .arg(QString::number(total), QString::number(entries.size()), QString::number(matched), toggle);
    for (int radio : {0, 1}) {
        if (groups[radio].isEmpty())
            continue;
        if (radio)
            html += QStringLiteral("<h2>广播</h2>");
        for (const Group &group : groups[radio]) {
            const QString name = group.second.isEmpty() ? QStringLiteral("未分组") : group.second;
            // The playlist's name is shown beside a heading only when the listed entries come from
            // more than one playlist.
            const QString from = playlists.size() > 1 ? QStringLiteral(" <small>%1</small>").arg(esc(group.first)) : QString();
            // The flag is the opposite of the group's current kind: a TV group is offered 设为广播 and
            // a radio group 设为电视.
            const QString mark = link(MarkGroupAction{group.first, group.second, !radio},
                                      radio ? QStringLiteral("设为电视") : QStringLiteral("设为广播"));
            html += QStringLiteral("<h3>%1%2</h3><p class=\"note\">%3</p><ul>%4</ul>").arg(esc(name), from, mark, items[radio].value(group));
        }
    }
    if (total > entries.size())
        html += QStringLiteral("<p class=\"note\">只列出前 %1 个，请输入名称查找。</p>").arg(PlaylistChannelsShown);
    return html;
}

// A cell that may be empty, after a space when it is not.
QString withSpace(const QString &cell)
{
    return cell.isEmpty() ? cell : u' ' + cell;
}

} // namespace

QString allChannelsPage(const ListingsStore &store, const AllChannelsRequest &request, const QDate &guideDay,
                        const QStringList &favourites, const ChannelLogoLookup &logos)
{
    // In the grid's order, so that a channel's place here is its place there.
    const ChannelSelection selection{request.group, request.radio};
    const QList<ListingsStore::Channel> channels = orderedChannels(store, favourites, selection);
    const QString &filter = request.filter;
    // Join mode holds only when the channel to join into is among the ordered channels. Otherwise
    // `joining` is cend() and the page lists as usual.
    const auto joining = std::find_if(channels.cbegin(), channels.cend(), [&](const auto &c) { return c.id == request.joinTo; });
    // The filter keeps the joining form.
    QList<std::pair<QString, QString>> kept;
    // These become the search form's hidden fields, so searching keeps the join, group, radio and
    // unmatched state.
    if (joining != channels.cend())
        kept.append({QStringLiteral("join"), joining->id});
    if (!selection.group.isEmpty())
        kept.append({QStringLiteral("group"), selection.group});
    if (selection.radio)
        kept.append({QStringLiteral("radio"), QStringLiteral("1")});
    if (request.unmatched)
        kept.append({QStringLiteral("unmatched"), QStringLiteral("1")});
    QString body = menu() + QStringLiteral("<h1>全部频道</h1>")
        + searchForm(AllChannelsRequest{}, filter, QStringLiteral("查找频道"), kept)
        + groupLinks(store, selection, [&](const ChannelSelection &s) {
              // A group link keeps the filter, join and unmatched state, and starts again at page
              // 1.
              return OwnAddress::of(AllChannelsRequest{filter, request.joinTo, 1, s.group, s.radio, request.unmatched});
          });
    const QString playlists = playlistChannels(store, request, guideDay);
    // The unmatched entries are the page, with the group links and search to narrow them.
    if (request.unmatched)
        return page(QStringLiteral("全部频道"), body + playlists);
    // An empty list is told apart: a group or radio selection may simply hold no guide channels,
    // while the whole guide being empty means no listings yet.
    if (channels.isEmpty()) {
        const bool limited = !selection.group.isEmpty() || selection.radio;
        return page(QStringLiteral("全部频道"),
                    body + (limited ? QStringLiteral("<p>这个分组没有节目单里的频道。</p>") : noListingsYet()) + playlists);
    }
    if (joining != channels.cend())
        body += QStringLiteral("<p>选择要并入“%1”的频道：</p>").arg(esc(joining->name));
    // Holds positions in `channels`, not ids, so that matched[k] is also the channel's place in
    // the grid for gridChannelAddress. An empty filter keeps every channel; otherwise one of the
    // channel's names must contain the filter, ignoring case.
    QList<qsizetype> matched;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        // Joining offers only channels not in it yet.
        if (joining != channels.cend() && channels[i].id == joining->id)
            continue;
        bool match = filter.isEmpty();
        for (const QString &n : channels[i].names)
            match = match || n.contains(filter, Qt::CaseInsensitive);
        if (match)
            matched << i;
    }

    // Ceiling division, at least one page: no matches still makes page 1, and GridPageSize + 1
    // matches make two pages, the second holding one channel. A page number past the end is
    // clamped to the last page.
    const int pages = std::max(1, int((matched.size() + GridPageSize - 1) / GridPageSize));
    const int pageNumber = std::min(request.page, pages);
    const qsizetype begin = qsizetype(pageNumber - 1) * GridPageSize;
    const qsizetype end = std::min<qsizetype>(begin + GridPageSize, matched.size());
    QStringList shown;
    for (qsizetype k = begin; k < end; ++k)
        shown << channels[matched[k]].id;
    // Programme counts and stream cells are fetched only for the channels on this page.
    const QHash<QString, int> counts = store.programmeCounts(shown);
    const QHash<QString, QList<ListingsStore::Feed>> feeds = store.feeds();
    const StreamCells streams(store, 0, shown);
    QString list;
    for (qsizetype k = begin; k < end; ++k) {
        const ListingsStore::Channel &channel = channels[matched[k]];
        // Which sources feed it; a join the rules made wrongly is split here, one the rules missed made.
        const QList<ListingsStore::Feed> sources = feeds.value(channel.id);
        QStringList from;
        // A split link appears only for a channel fed by more than one source; a single feed has
        // nothing to split from.
        for (const auto &feed : sources)
            from << esc(feed.source)
                    + (sources.size() > 1 ? QStringLiteral(" ")
                               + link(SplitChannelAction{channel.id, feed.source, feed.id}, QStringLiteral("拆开"))
                                          : QString());
        // Outside join mode, 合并… reopens this page with the channel as `joinTo`. In join mode,
        // each row joins itself into the chosen channel.
        const QString choice = joining == channels.cend()
            ? link(AllChannelsRequest{.joinTo = channel.id}, QStringLiteral("合并…"))
            : link(JoinChannelsAction{joining->id, channel.id}, QStringLiteral("并入“%1”").arg(joining->name));
        list += QStringLiteral("<li>%1 %2 <span class=\"note\">%3 个节目</span> <span class=\"note\">来源：%4</span> %5</li>")
                    .arg(favouriteToggle(channel.id, channel.name, favourites.contains(channel.id))
                             + withLogo(logos, channel.id, channel.name,
                                        link(ChannelDayRequest{.channel = channel.id, .day = guideDay}, channel.name))
                             + withSpace(streams.watch(channel.id, channel.name)),
                         link(gridChannelAddress(channel.id, matched[k], guideDay, selection), QStringLiteral("节目表")),
                         QString::number(counts.value(channel.id)), from.join(QStringLiteral("、")), choice);
    }
    // Previous and next get access keys u and d. The address keeps the filter, join, group and
    // radio; the unmatched view never reaches here, because it returns early.
    auto pageLink = [&](int number, const QString &key, const QString &text) {
        return QStringLiteral("<a href=\"%1\" accesskey=\"%2\">%3</a>")
            .arg(esc(QString::fromUtf8(OwnAddress::of(AllChannelsRequest{filter, request.joinTo, number, request.group, request.radio})
                                                .toEncoded())),
                 key,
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
    return page(QStringLiteral("全部频道"), body + playlists, QStringLiteral(".pager a{margin-left:1em}"));
}
