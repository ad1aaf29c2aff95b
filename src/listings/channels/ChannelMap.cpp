/*
 * Reads each panel entry's "|"-separated guide names from channels.dat, turns them into match
 * keys, and keeps only the entries that yield any. channelOf() hands an entry's keys to the
 * store's matcher.
 */
#include "listings/channels/ChannelMap.h"

#include "listings/store/ListingsStore.h"
#include "profile/ProfileFile.h"

ChannelMap::ChannelMap(const QString &programDir, const QStringList &entriesInPanelOrder) : m_rules(programDir)
{
    const ProfileFile file(programDir, QStringLiteral("\\channels.dat"));
    for (const QString &entry : entriesInPanelOrder) {
        const QString names = file.ReadValue(QStringLiteral("CHANNELS"), entry, QString());
        QList<QStringList> keys;
        for (const QString &name : names.split(u'|', Qt::SkipEmptyParts))
            if (QStringList k = channelkeys::ofName(m_rules, name); !k.isEmpty())
                keys << k;
        // An entry with no usable name is left out of both m_entries and m_keys.
        if (keys.isEmpty())
            continue;
        m_entries << entry;
        m_keys.insert(entry, keys);
    }
}

QString ChannelMap::channelOf(const QString &entry, const ListingsStore &store) const
{
    const auto keys = m_keys.constFind(entry);
    return keys == m_keys.cend() ? QString() : store.matchChannel({}, *keys).channel;
}

QStringList ChannelMap::knownChannels(const ListingsStore &store) const
{
    QStringList channels;
    for (const QString &entry : m_entries)
        if (const QString channel = channelOf(entry, store); !channel.isEmpty() && !channels.contains(channel))
            channels << channel;
    return channels;
}
