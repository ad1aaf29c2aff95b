#pragma once
#include "listings/reading/ListingsCounts.h"
#include "listings/store/ListingsStore.h"

#include <QString>

#include <functional>

class ChannelNameRules;
class QIODevice;

// One source's file read into the store: the new guide replaces the source's old one in one
// transaction, or, when the file is broken, nothing changes.
// Reading and inserting run on two threads side by side; `progress` hears from the writing one.
struct ListingsImportOutcome : ListingsCounts
{
    bool ok = false;
    QString error;
};

// The file's channels join the guide's by `rules` (the rules without an alias table when none); its times move by the
// source's offset.
ListingsImportOutcome importListings(QIODevice &file, ListingsStore &store, const ListingsStore::Source &source,
                                     qint64 now, const std::function<bool(qint64 bytes, int programmes)> &progress = {},
                                     const ChannelNameRules *rules = nullptr);
