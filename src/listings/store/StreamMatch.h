#pragma once
#include "listings/names/ChannelMatchRule.h"

#include <QHash>
#include <QSet>
#include <QString>

class ChannelNameRules;
struct sqlite3;

// Which guide channel each playlist channel plays, decided again whenever either side changes:
// the user's choice for it (kept by playlist address, name and tvg-id, also a choice of none)
// wins; else a guide channel whose id is its tvg-id; else the one matching rule
// (listings/names/ChannelMatchRule.h) over its tvg-id, tvg-name and name against the guide's
// channel keys. Runs inside the caller's transaction.
class StreamMatch
{
public:
    // The guide's ids and keys and the user's choices (of one playlist; of all when empty), read once.
    explicit StreamMatch(sqlite3 *db, const QString &playlist = {});
    bool ok() const { return m_ok; }
    // `tvgNameKeys` and `nameKeys` as keys() gives them.
    ChannelMatch match(const QString &playlist, const QString &name, const QString &tvgId, const QString &tvgNameKeys,
                       const QString &nameKeys) const;

    // A name's keys as a playlist's rows keep them; empty for none.
    static QString keys(const ChannelNameRules &rules, const QString &name);
    // Every playlist channel matched again (of one playlist when `source` is given), then the
    // playlists' logos given to the guide channels that have no icon of their own.
    static bool rematch(sqlite3 *db, qint64 source = 0);
    // The playlists' logos given to the guide channels that have no icon of their own.
    static bool giveLogos(sqlite3 *db);

private:
    bool m_ok = false;
    QSet<QString> m_channels;
    QHash<QString, QStringList> m_byKey; // channel_key's key → its guide channels
    static QString choiceKey(const QString &playlist, const QString &name, const QString &tvgId);
    QHash<QString, QString> m_choices; // playlist, name and tvg-id → the user's channel, '' for none
};
