#pragma once
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsImport.h"

#include <QStringList>

#include <functional>

class ChannelNameRules;
class QIODevice;

// A playlist source read into the store: its channels replace the playlist's old ones in one
// transaction and are matched to the guide; a broken file changes nothing. Besides the counts,
// the guide addresses its header names, and the refused entries (counted as skipped).
struct PlaylistImportOutcome : ListingsImportOutcome
{
    QStringList guideAddresses;
};

PlaylistImportOutcome importPlaylist(QIODevice &file, ListingsStore &store, const ListingsStore::Source &source,
                                     qint64 now, const ChannelNameRules &rules,
                                     const std::function<bool(qint64 bytes, int channels)> &progress = {});
