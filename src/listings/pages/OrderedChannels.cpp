#include "listings/pages/OrderedChannels.h"

#include "listings/names/ChannelOrder.h"

#include <QHash>

#include <algorithm>
#include <vector>

QList<ListingsStore::Channel> orderedChannels(const ListingsStore &store, const QStringList &first)
{
    QList<ListingsStore::Channel> channels = store.channels(false);
    // The collator sets itself up once for each thread that makes pages.
    thread_local const ChannelOrder order;
    QHash<QString, qsizetype> chosen;
    for (qsizetype i = 0; i < first.size(); ++i)
        chosen.insert(first[i], i);
    struct Entry
    {
        qsizetype chosenAt;
        ChannelOrder::Key key;
        qsizetype at;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(channels.size()));
    for (qsizetype i = 0; i < channels.size(); ++i)
        entries.push_back({chosen.value(channels[i].id, first.size()), order.key({QString(), channels[i].name}), i});
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.chosenAt != b.chosenAt)
            return a.chosenAt < b.chosenAt;
        if (const int byKey = a.key.compare(b.key))
            return byKey < 0;
        return a.at < b.at;
    });
    QList<ListingsStore::Channel> sorted;
    sorted.reserve(channels.size());
    for (const Entry &entry : entries)
        sorted.append(std::move(channels[entry.at]));
    return sorted;
}
