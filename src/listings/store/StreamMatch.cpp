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
    if (!match)
        return false;
    match.bindAt(1, source);
    return match.execute() && giveLogos(db);
}

bool StreamMatch::giveLogos(sqlite3 *db)
{
    SqlStatement logos(db, Logos);
    return logos && logos.execute();
}

StreamMatch::StreamMatch(sqlite3 *db, const QString &source)
{
    SqlStatement channels(db, "SELECT id FROM channel");
    // Lowest first, so that the highest source's guide channel stays for a key.
    SqlStatement keys(db, "SELECT k.key, k.guide_channel FROM channel_key k JOIN source s ON s.id = k.source"
                          " ORDER BY coalesce(s.rank, 1000000 + s.id) DESC");
    SqlStatement choices(db, "SELECT name, tvg_id, guide_channel FROM stream_choice WHERE source = ?1");
    if (!channels || !keys || !choices)
        return;
    while (channels.nextRow())
        m_channels.insert(channels.textAt(0));
    while (keys.nextRow())
        m_keys.insert(keys.textAt(0), keys.textAt(1));
    choices.bindAt(1, source);
    while (choices.nextRow())
        m_choices.insert({choices.textAt(0), choices.textAt(1)}, choices.textAt(2));
    m_ok = true;
}

QString StreamMatch::guideChannelOf(const QString &name, const QString &tvgId, const QString &tvgNameKey,
                                    const QString &nameKey) const
{
    if (const auto chosen = m_choices.constFind({name, tvgId}); chosen != m_choices.cend()) {
        if (chosen->isEmpty())
            return {};
        if (m_channels.contains(*chosen))
            return *chosen;
    }
    if (!tvgId.isEmpty()) {
        if (m_channels.contains(tvgId))
            return tvgId;
        if (const QString byId = m_keys.value(QChar(u'\x01') + tvgId); !byId.isEmpty())
            return byId;
    }
    for (const QString *key : {&tvgNameKey, &nameKey})
        if (!key->isEmpty())
            if (const QString byName = m_keys.value(*key); !byName.isEmpty())
                return byName;
    return {};
}
