#include "listings/store/StreamMatch.h"

#include "listings/names/ChannelNameRules.h"
#include "listings/store/SqlStatement.h"

namespace {

// One key at a time, each through channel_key's index; ties go to the highest source.
#define BY_KEY(expression)                                                                                   \
    "(SELECT k.guide_channel FROM channel_key k JOIN source s ON s.id = k.source WHERE k.key = " expression \
    " ORDER BY coalesce(s.rank, 1000000 + s.id) LIMIT 1)"
#define CHOICE(column)                                                                                       \
    "(SELECT c." column " FROM stream_choice c WHERE c.source = (SELECT address FROM source WHERE id = stream_channel.source)" \
    " AND c.name = stream_channel.name AND c.tvg_id = stream_channel.tvg_id)"

const char *const Rematch =
    "UPDATE stream_channel SET guide_channel = CASE"
    " WHEN " CHOICE("guide_channel") " = '' THEN NULL"
    " ELSE coalesce((SELECT id FROM channel WHERE id = " CHOICE("guide_channel") "),"
    "  (SELECT id FROM channel WHERE tvg_id <> '' AND id = stream_channel.tvg_id),"
    "  CASE WHEN tvg_id <> '' THEN " BY_KEY("char(1) || stream_channel.tvg_id") " END,"
    "  CASE WHEN tvg_name_key <> '' THEN " BY_KEY("stream_channel.tvg_name_key") " END,"
    "  CASE WHEN name_key <> '' THEN " BY_KEY("stream_channel.name_key") " END) END"
    " WHERE ?1 = 0 OR source = ?1";

// A playlist's logo stands where the guide has no icon; the guide's own comes back with its import.
const char *const Logos =
    "UPDATE channel SET icon = (SELECT sc.logo FROM stream_channel sc WHERE sc.guide_channel = channel.id AND sc.logo <> ''"
    " ORDER BY sc.source, sc.position LIMIT 1)"
    " WHERE coalesce(icon, '') = '' AND EXISTS(SELECT 1 FROM stream_channel sc WHERE sc.guide_channel = channel.id AND sc.logo <> '')";

} // namespace

QString StreamMatch::key(const ChannelNameRules &rules, const QString &name)
{
    return name.trimmed().isEmpty() ? QString() : rules.key(name);
}

bool StreamMatch::rematch(sqlite3 *db, qint64 source)
{
    SqlStatement match(db, Rematch);
    SqlStatement logos(db, Logos);
    if (!match || !logos)
        return false;
    match.bindAt(1, source);
    return match.execute() && logos.execute();
}
