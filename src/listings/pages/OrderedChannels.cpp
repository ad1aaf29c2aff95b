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
    // A name's place is made once: making the keys of a thousand names costs more than the page.
    thread_local QHash<QString, ChannelOrder::Key> keys;
    if (keys.size() > 20000)
        keys.clear();
    auto keyOf = [](const QString &name) {
        if (const auto found = keys.constFind(name); found != keys.cend())
            return *found;
        return *keys.insert(name, order.key({QString(), name}));
    };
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
        entries.push_back({chosen.value(channels[i].id, first.size()), keyOf(channels[i].name), i});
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
