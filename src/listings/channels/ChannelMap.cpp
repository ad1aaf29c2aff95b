#include "listings/channels/ChannelMap.h"

#include "listings/names/ChannelNames.h"
#include "listings/store/ListingsStore.h"
#include "profile/ProfileFile.h"

ChannelMap::ChannelMap(const QString &programDir, const QStringList &entriesInPanelOrder)
{
    const ProfileFile file(programDir, QStringLiteral("\\channels.dat"));
    for (const QString &entry : entriesInPanelOrder) {
        const QString names = file.ReadValue(QStringLiteral("CHANNELS"), entry, QString());
        if (names.isEmpty())
            continue;
        QStringList keys;
        for (const QString &name : names.split(u'|', Qt::SkipEmptyParts))
            if (const QString key = channelKey(name); !key.isEmpty())
                keys << key;
        if (keys.isEmpty())
            continue;
        m_entries << entry;
        m_keys.insert(entry, keys);
    }
}

QHash<QString, QString> ChannelMap::channelsByKey(const ListingsStore &store) const
{
    QHash<QString, QString> byKey;
    for (const auto &channel : store.channels(false))
        for (const QString &name : channel.names)
            byKey.insert(channelKey(name), channel.id);
    return byKey;
}

QString ChannelMap::channelOf(const QString &entry, const ListingsStore &store) const
{
    const auto keys = m_keys.constFind(entry);
    if (keys == m_keys.cend())
        return {};
    const QHash<QString, QString> byKey = channelsByKey(store);
    for (const QString &key : *keys)
        if (const auto found = byKey.constFind(key); found != byKey.cend())
            return *found;
    return {};
}

QStringList ChannelMap::knownChannels(const ListingsStore &store) const
{
    const QHash<QString, QString> byKey = channelsByKey(store);
    QStringList channels;
    for (const QString &entry : m_entries)
        for (const QString &key : m_keys[entry])
            if (const auto found = byKey.constFind(key); found != byKey.cend()) {
                if (!channels.contains(*found))
                    channels << *found;
                break;
            }
    return channels;
}
