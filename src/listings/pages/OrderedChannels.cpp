/*
 * Lists the guide's channels in the order the pages use. Each channel the selection keeps becomes
 * an Entry of sort keys, taken from its playlist placement and a cached collation key. The entries
 * are sorted, and the channels are then moved out of the store's list by the index each entry
 * kept. The collator and the key cache are per thread, so threads that make pages share neither.
 */
#include "listings/pages/OrderedChannels.h"

#include "listings/names/ChannelOrder.h"
#include "listings/store/StreamTable.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// A group selection keeps only channels placed in that group, and the radio flag is then ignored.
// Radio keeps only radio-placed channels. Otherwise a channel stays when it is in `first`, has no
// placement, or is placed as TV, so a favourite radio channel still appears on TV pages.
bool selected(const ChannelSelection &selection, const StreamGroups::Placement *placement, bool first)
{
    if (!selection.group.isEmpty())
        return placement && placement->groups.contains(selection.group);
    if (selection.radio)
        return placement && placement->radio;
    return first || !placement || !placement->radio;
}

} // namespace

QList<ListingsStore::Channel> orderedChannels(const ListingsStore &store, const QStringList &first,
                                              const ChannelSelection &selection)
{
    QList<ListingsStore::Channel> channels = store.channels(false);
    const QHash<QString, StreamGroups::Placement> placements =
        store.streams() ? store.streams()->groups().placements() : QHash<QString, StreamGroups::Placement>();
    // The collator sets itself up once for each thread that makes pages.
    thread_local const ChannelOrder order;
    // A name's place is made once: making the keys of a thousand names costs more than the page.
    thread_local QHash<QString, ChannelOrder::Key> keys;
    // The cache is dropped whole once it passes 20000 keys, which bounds what one thread keeps.
    if (keys.size() > 20000)
        keys.clear();
    auto keyOf = [](const QString &number, const QString &name) {
        // The unit separator keeps "1" + "23" apart from "12" + "3".
        const QString cached = number + u'\x1f' + name;
        if (const auto found = keys.constFind(cached); found != keys.cend())
            return *found;
        return *keys.insert(cached, order.key({number, name}));
    };
    QHash<QString, qsizetype> chosen;
    // A channel named twice in `first` keeps its last index, since insert overwrites.
    for (qsizetype i = 0; i < first.size(); ++i)
        chosen.insert(first[i], i);
    struct Entry
    {
        qsizetype chosenAt;
        int tier; // 0 a playlist's channel number, 1 a playlist's place, 2 the name alone
        qint64 rank;
        int position;
        ChannelOrder::Key key;
        qsizetype at;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(channels.size()));
    for (qsizetype i = 0; i < channels.size(); ++i) {
        // Channels outside `first` all get first.size(), so they follow every chosen channel.
        const qsizetype chosenAt = chosen.value(channels[i].id, first.size());
        const auto placed = placements.constFind(channels[i].id);
        const StreamGroups::Placement *placement = placed == placements.cend() ? nullptr : &*placed;
        if (!selected(selection, placement, chosenAt < first.size()))
            continue;
        const QString number = placement ? placement->chno : QString();
        // Tier 0 has a playlist number, tier 1 is placed without one, and tier 2 has no placement,
        // whose key then holds the name alone.
        const int tier = !placement ? 2 : number.isEmpty() ? 1 : 0;
        entries.push_back({chosenAt, tier, placement ? placement->rank : 0, placement ? placement->position : 0,
                           keyOf(number, channels[i].name), i});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.chosenAt != b.chosenAt)
            return a.chosenAt < b.chosenAt;
        if (a.tier != b.tier)
            return a.tier < b.tier;
        // Only unnumbered placed channels compare by playlist rank and then position. Numbered
        // ones compare by the collation key, which begins with their number.
        if (a.tier == 1 && (a.rank != b.rank || a.position != b.position))
            return std::pair(a.rank, a.position) < std::pair(b.rank, b.position);
        if (const int byKey = a.key.compare(b.key))
            return byKey < 0;
        // The last tie falls to the store's index, which makes the result fixed even though
        // std::sort is not stable.
        return a.at < b.at;
    });
    QList<ListingsStore::Channel> sorted;
    sorted.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        sorted.append(std::move(channels[entry.at]));
    return sorted;
}
