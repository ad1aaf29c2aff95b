#pragma once
#include "listings/store/ListingsStore.h"

#include <QList>
#include <QStringList>

// The guide's channels as every page lists them: `first` (my channels) in their order, then the
// rest in the channel order (numbers in names as numbers).
QList<ListingsStore::Channel> orderedChannels(const ListingsStore &store, const QStringList &first);
