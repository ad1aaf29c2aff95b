#pragma once
#include "listings/playlists/PlaylistRecords.h"

#include <QHash>
#include <QString>
#include <QStringList>

class ListingsStore;

// 观看 beside a guide channel that a playlist plays, and 回看 beside a programme of it that has
// begun, within the days its playlist entry can replay. Made once for each page from the store.
class StreamCells
{
public:
    // No streams: every cell is empty.
    StreamCells() = default;
    StreamCells(const ListingsStore &store, qint64 now);
    // For a page of these channels alone.
    StreamCells(const ListingsStore &store, qint64 now, const QStringList &channels);

    bool watchable(const QString &channel) const { return m_channels.contains(channel); }
    // 观看, named for screen readers with the channel's name; empty without a stream.
    QString watch(const QString &channel, const QString &name) const;
    // 回看, named with the programme's title; empty where it cannot be replayed.
    QString replay(const QString &channel, qint64 start, const QString &title) const;

private:
    QHash<QString, CatchupSettings> m_channels;
    qint64 m_now = 0;
};
