#pragma once
#include "listings/playlists/PlaylistRecords.h"
#include "listings/store/StoreTransaction.h"
#include "listings/store/StreamGroups.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

// The channels of the user's playlists in the guide's database, each with the guide channel it
// plays (StreamMatch decides it). Tables: stream_channel(source, position, name, tvg_id, tvg_name,
// logo, grp, chno, radio, streams, catchup_style, catchup_source, catchup_days, name_key,
// tvg_name_key, guide_channel), streams a JSON list of addresses with their headers and line labels; and
// stream_choice(source, name, tvg_id, guide_channel) the user's own matches by playlist address,
// '' for "none", kept across re-imports. ListingsStore::streams() hands it out.
class StreamTable
{
public:
    static const char *const Schema;

    explicit StreamTable(sqlite3 *db) : m_db(db) {}

    struct Entry : PlaylistChannel
    {
        QString source;        // the playlist's address
        int position = 0;      // in the playlist, from 0
        QString guideChannel;  // empty: not matched
        QString guideName;
        bool chosen = false;   // the match is the user's
        QString nameKeys, tvgNameKeys; // as StreamMatch::keys() gives them
    };

    // The playlists' groups, and the user's marks of radio groups.
    StreamGroups groups() const { return StreamGroups(m_db); }

    // The playlist channels that play a guide channel: the highest playlist's first.
    QList<Entry> streamsOf(const QString &guideChannel) const;
    // The guide channels with a stream, each with the catch-up of its first entry that has one
    // (disabled when none has).
    QHash<QString, CatchupSettings> watchable() const;
    // The same for these channels alone: a page of a few channels reads their entries only, not
    // every matched entry of a playlist of 100,000.
    QHash<QString, CatchupSettings> watchable(const QStringList &channels) const;
    // Playlist channels by playlist and position whose name, tvg-name or group holds `filter`
    // (the unmatched alone when asked); at most `limit`, with the number there are in *total.
    QList<Entry> entries(const QString &filter, int limit, int *total = nullptr, bool unmatchedOnly = false) const;
    std::optional<Entry> entry(const QString &source, const QString &name, const QString &tvgId) const;
    // The user's match of a playlist channel; an empty guide channel is "none". Kept at once;
    // the entries are matched again at once too, or Later, once an import is done with the guide.
    GuideEdit choose(const QString &source, const QString &name, const QString &tvgId, const QString &guideChannel);

    // A channel's addresses and headers as the streams column keeps them, and back.
    static QString streamsText(const QList<PlaylistStream> &streams);
    static QList<PlaylistStream> streamsFrom(const QByteArray &text);

private:
    sqlite3 *m_db;
};
