#pragma once
#include <QHash>
#include <QSet>
#include <QString>

#include <utility>

class ChannelNameRules;
struct sqlite3;

// Which guide channel each playlist channel plays, decided again whenever either side changes:
// the user's choice for it (kept by playlist address, name and tvg-id, also a choice of none)
// wins; else a guide channel whose id, or one of whose sources' ids, equals its tvg-id; else one
// with the key of its tvg-name, else of its name, under the guide's name rules (the keys the merge
// joins sources by). The highest source's channel wins a tie. Runs inside the caller's transaction.
class StreamMatch
{
public:
    // The same decision made in memory for a playlist being imported, so that its rows go in
    // matched: the guide's ids and keys and the user's choices for that playlist, read once.
    StreamMatch(sqlite3 *db, const QString &source);
    bool ok() const { return m_ok; }
    // The guide channel, or empty for none.
    QString guideChannelOf(const QString &name, const QString &tvgId, const QString &tvgNameKey, const QString &nameKey) const;

    // A name's key as the merge writes it into channel_key; empty for none.
    static QString key(const ChannelNameRules &rules, const QString &name);
    // Every playlist channel matched again (of one playlist when `source` is given), then the
    // playlists' logos given to the guide channels that have no icon of their own.
    static bool rematch(sqlite3 *db, qint64 source = 0);
    // The playlists' logos given to the guide channels that have no icon of their own.
    static bool giveLogos(sqlite3 *db);

private:
    bool m_ok = false;
    QSet<QString> m_channels;
    QHash<QString, QString> m_keys; // channel_key's key → the highest source's guide channel
    QHash<std::pair<QString, QString>, QString> m_choices; // (name, tvg-id) → the user's channel, '' for none
};
