#pragma once
#include "listings/playlists/PlaylistRecords.h"
#include "listings/store/LineOrder.h"

#include <QList>
#include <QString>

struct sqlite3;

// A guide channel's lines (its playlists' distinct addresses) in the order 观看 tries them
// (LineOrder), from what the user's file keeps: stream_check(address, answered, checked), each
// address's last check, and stream_played(channel, address, played), the line 观看 last started
// for each channel. Both outlive re-imports and restarts; the playlists' own order comes from
// their entries as imported now.
class StreamLines
{
public:
    explicit StreamLines(sqlite3 *db) : m_db(db) {}

    // Checks older than this are forgotten, as the addresses they were about may be gone.
    static constexpr qint64 ForgetAfterSeconds = 14 * 24 * 3600;

    struct Line
    {
        PlaylistStream stream;
        int number = 0; // in the playlists' order, from 1
        LineOrder::Check check = LineOrder::Check::NotChecked;
        bool playedLast = false;
        QString name() const;
    };
    QList<Line> linesOf(const QString &channel) const;
    // 观看 started this line of the channel.
    bool played(const QString &channel, const QString &address, qint64 now);

    // An address to check, with the playlist it came from (where it may be trusted).
    struct Due
    {
        PlaylistStream stream;
        QString origin;
    };
    // The lines of channels that have more than one, not checked since `checkedSince`, in the
    // playlists' order, each address once; at most `limit`.
    QList<Due> due(qint64 checkedSince, int limit) const;
    struct Checked
    {
        QString address;
        bool answered = false;
    };
    // Keeps what the checks found, in one write of the user's file, and forgets old checks.
    bool record(const QList<Checked> &checks, qint64 now);

private:
    sqlite3 *m_db;
};
