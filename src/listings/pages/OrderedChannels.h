#pragma once
#include "listings/store/ListingsStore.h"

#include <QList>
#include <QStringList>

// Which of the guide's channels a page lists: no group, the TV channels (those that only radio
// entries of the playlists play are left off, my channels aside); a playlist group's name, the
// channels its entries play; radio, the channels that only radio entries play.
struct ChannelSelection
{
    QString group{};
    bool radio = false;
};

// The guide's channels as every page lists them: `first` (my channels) in their order, then the
// channels a playlist plays, by their first entry's tvg-chno (numbered ones first) or else its
// place in the playlists, then the rest in the channel order (numbers in names as numbers).
QList<ListingsStore::Channel> orderedChannels(const ListingsStore &store, const QStringList &first,
                                              const ChannelSelection &selection = {});
