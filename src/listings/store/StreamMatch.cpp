/*
 * Matches playlist entries to guide channels from an in-memory copy of the guide's channel ids,
 * name keys and the user's choices, loaded once by the constructor. match() tries a user's choice,
 * then the tvg-id as a channel id, then matchChannel on keys. rematch() reruns it over stored
 * entries and writes only the changed ones, and giveLogos() fills empty channel icons from
 * playlist logos.
 */
#include "listings/store/StreamMatch.h"

#include "listings/names/ChannelNameRules.h"
#include "listings/store/SqlStatement.h"

#include <vector>

namespace {

// A playlist's logo stands where the guide has no icon; the guide's own comes back with its import.
const char *const Logos =
    "UPDATE channel SET icon = (SELECT sc.logo FROM stream_channel sc WHERE sc.guide_channel = channel.id AND sc.logo <> ''"
    " ORDER BY sc.source, sc.position LIMIT 1)"
    " WHERE coalesce(icon, '') = '' AND EXISTS(SELECT 1 FROM stream_channel sc WHERE sc.guide_channel = channel.id AND sc.logo <> '')";

} // namespace

QString StreamMatch::keys(const ChannelNameRules &rules, const QString &name)
{
    return channelkeys::packed(channelkeys::ofName(rules, name));
}

QString StreamMatch::choiceKey(const QString &playlist, const QString &name, const QString &tvgId)
{
    // Newlines join the three parts, so entries whose parts hold no newline cannot share a key by
    // accident.
    return playlist + u'\n' + name + u'\n' + tvgId;
}

StreamMatch::StreamMatch(sqlite3 *db, const QString &playlist)
{
    SqlStatement channels(db, "SELECT id FROM channel");
    SqlStatement keys(db, "SELECT DISTINCT key, guide_channel FROM channel_key");
    // An empty playlist loads the choices of every source.
    SqlStatement choices(db, "SELECT source, name, tvg_id, guide_channel FROM stream_choice WHERE ?1 = '' OR source = ?1");
    if (!channels || !keys || !choices)
        return;
    while (channels.nextRow())
        m_channels.insert(channels.textAt(0));
    while (keys.nextRow())
        m_byKey[keys.textAt(0)] << keys.textAt(1);
    choices.bindAt(1, playlist);
    while (choices.nextRow())
        m_choices.insert(choiceKey(choices.textAt(0), choices.textAt(1), choices.textAt(2)), choices.textAt(3));
    m_ok = true;
}

ChannelMatch StreamMatch::match(const QString &playlist, const QString &name, const QString &tvgId,
                                const QString &tvgNameKeys, const QString &nameKeys) const
{
    if (const auto chosen = m_choices.constFind(choiceKey(playlist, name, tvgId)); chosen != m_choices.cend()) {
        // A choice stored as empty keeps the entry unmatched; a choice of a channel the guide no
        // longer has falls through to automatic matching.
        if (chosen->isEmpty())
            return {};
        if (m_channels.contains(*chosen))
            return {*chosen, {}};
    }
    if (!tvgId.isEmpty() && m_channels.contains(tvgId))
        return {tvgId, {}};
    // The id key is made only for a non-empty tvg-id, and the tvg-name keys come before the name
    // keys in the list.
    return matchChannel(tvgId.isEmpty() ? QString() : channelkeys::ofId(tvgId),
                        {channelkeys::unpacked(tvgNameKeys), channelkeys::unpacked(nameKeys)},
                        [this](const QString &key) { return m_byKey.value(key); });
}

bool StreamMatch::rematch(sqlite3 *db, qint64 source)
{
    SqlStatement rows(db, "SELECT sc.rowid, s.address, sc.name, sc.tvg_id, sc.tvg_name_key, sc.name_key,"
                          " coalesce(sc.guide_channel, '') FROM stream_channel sc JOIN source s ON s.id = sc.source"
                          " WHERE ?1 = 0 OR sc.source = ?1");
    SqlStatement update(db, "UPDATE stream_channel SET guide_channel = nullif(?2, '') WHERE rowid = ?1");
    if (!rows || !update)
        return false;
    const StreamMatch match(db);
    if (!match.ok())
        return false;
    rows.bindAt(1, source);
    // Changes are collected first and written only after the query has run to its end, so no row
    // is updated while the same table is being read.
    std::vector<std::pair<qint64, QString>> changed;
    while (rows.nextRow()) {
        const QString channel = match.match(rows.textAt(1), rows.textAt(2), rows.textAt(3), rows.textAt(4), rows.textAt(5)).channel;
        if (channel != rows.textAt(6))
            changed.emplace_back(rows.integerAt(0), channel);
    }
    // nextRow also returns false on an error; reachedEnd tells the two apart, so a failed read
    // writes nothing.
    if (!rows.reachedEnd())
        return false;
    for (const auto &[row, channel] : changed) {
        update.reset();
        update.bindAt(1, row);
        update.bindAt(2, channel);
        if (!update.execute())
            return false;
    }
    return giveLogos(db);
}

bool StreamMatch::giveLogos(sqlite3 *db)
{
    SqlStatement logos(db, Logos);
    return logos && logos.execute();
}
