#pragma once
#include <QString>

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
    // A name's key as the merge writes it into channel_key; empty for none.
    static QString key(const ChannelNameRules &rules, const QString &name);
    // Every playlist channel matched again (of one playlist when `source` is given), then the
    // playlists' logos given to the guide channels that have no icon of their own.
    static bool rematch(sqlite3 *db, qint64 source = 0);
};
