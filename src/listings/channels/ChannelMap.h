#pragma once
#include "listings/names/ChannelNameRules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ListingsStore;

// Which guide channel a panel entry means: channels.dat in the program directory (a copy in the
// user's data folder wins, as for tv.dat), section CHANNELS, one key per entry (its control
// name), the names that channel goes by in guide files separated by "|", matched to the guide by
// the one matching rule (listings/names/ChannelMatchRule.h) with the alias table. Kept in the
// panel's order, which the 现在播出 page follows.
class ChannelMap
{
public:
    ChannelMap(const QString &programDir, const QStringList &entriesInPanelOrder);

    // The entries that name channels, in the panel's order.
    const QStringList &entries() const { return m_entries; }
    // The guide channel of an entry, or empty when the guide has none of its names (or more
    // than one channel answers to them).
    QString channelOf(const QString &entry, const ListingsStore &store) const;
    // The guide channels the panel knows, in the panel's order.
    QStringList knownChannels(const ListingsStore &store) const;

private:
    ChannelNameRules m_rules;
    QStringList m_entries;
    QHash<QString, QList<QStringList>> m_keys; // entry → its names' keys
};
