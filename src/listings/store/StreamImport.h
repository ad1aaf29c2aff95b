#pragma once
#include "listings/playlists/PlaylistRecords.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/SqlStatement.h"
#include "listings/store/StoreTransaction.h"
#include "listings/store/StreamMatch.h"

#include <optional>

class ChannelNameRules;

// One playlist's channels replaced in the store as one transaction, row by row as the reader
// hands them over (nothing of the playlist is held), each matched to the guide (StreamMatch) as it
// goes in. Readers see the old channels until then; abandoned, nothing changes.
class StreamImport
{
public:
    StreamImport(ListingsStore &store, const QString &source, const ChannelNameRules &rules);
    ~StreamImport(); // rolls back unless committed
    StreamImport(const StreamImport &) = delete;
    StreamImport &operator=(const StreamImport &) = delete;

    bool ok() const { return m_ok; }
    void add(const PlaylistChannel &channel);
    bool commit(const ListingsStore::Source &record);
    // The entries added so far that play a guide channel.
    int matched() const { return m_matched; }

private:
    ListingsStore &m_store;
    const ChannelNameRules &m_rules;
    const QString m_source;
    qint64 m_sourceId = 0;
    int m_position = 0;
    int m_matched = 0;
    bool m_ok = false;
    std::optional<ListingsStore::UnmappedForWriting> m_unmapped;
    std::optional<StoreTransaction> m_transaction;
    std::optional<SqlStatement> m_insert;
    std::optional<StreamMatch> m_match;
};
