/*
 * Merges sources into one guide. clearSource removes a source's rows and reports the guide
 * channels it fed. addChannel and channelFor map each channel id of the file being imported to a
 * guide channel and record its keys. settle then rewrites the channel rows and shown flags of the
 * touched guide channels. Any failure sets the sticky m_ok flag, after which addChannel and
 * channelFor return empty strings, while m_guideOf and m_claimed hold the mappings made so far.
 */
#include "listings/store/GuideMerge.h"

#include "listings/names/ChannelMatchRule.h"
#include "listings/names/ChannelNameRules.h"

#include <map>
#include <vector>

namespace {

// Higher sources first; a source from before the order was kept ranks by its age.
#define SOURCE_RANK "coalesce(s.rank, 1000000 + s.id)"

} // namespace

// The fallback is a function-local static, so every merge built without rules shares one default
// ChannelNameRules that lives until the program ends.
GuideMerge::GuideMerge(sqlite3 *db, const ChannelNameRules *rules) : m_db(db), m_rules(rules)
{
    // Without a table the rules alone still name every channel.
    static const ChannelNameRules plain;
    if (!m_rules)
        m_rules = &plain;
}

// The fed guide channels are read before the deletes, since afterwards channel_key no longer lists
// them. Each failed statement sets m_ok false and returns false through that assignment.
bool GuideMerge::clearSource(qint64 source, QSet<QString> &touched)
{
    SqlStatement fed(m_db, "SELECT DISTINCT guide_channel FROM channel_key WHERE source = ?1");
    if (!fed)
        return m_ok = false;
    fed.bindAt(1, source);
    while (fed.nextRow())
        touched.insert(fed.textAt(0));
    for (const char *sql : {"DELETE FROM programme WHERE source = ?1", "DELETE FROM source_channel WHERE source = ?1",
                            "DELETE FROM channel_key WHERE source = ?1"}) {
        SqlStatement clear(m_db, sql);
        if (!clear)
            return m_ok = false;
        clear.bindAt(1, source);
        if (!clear.execute())
            return m_ok = false;
    }
    return true;
}

// Tries four things in order: a user join to another source's channel, a user join to a channel
// this import already mapped, the matching rule over other sources' channels, and last a fresh
// channel.
QString GuideMerge::resolve(qint64 source, const QString &id, const QList<QStringList> &nameKeys)
{
    // The user's joins first: a channel they joined to one another source feeds goes there.
    SqlStatement joined(m_db,
        "SELECT sc.guide_channel FROM channel_choice c JOIN source me ON me.id = ?1"
        " JOIN source t ON t.address = CASE WHEN c.a_source = me.address AND c.a_id = ?2 THEN c.b_source ELSE c.a_source END"
        " JOIN source_channel sc ON sc.source = t.id"
        "  AND sc.id = CASE WHEN c.a_source = me.address AND c.a_id = ?2 THEN c.b_id ELSE c.a_id END"
        " WHERE c.joined = 1 AND t.id <> ?1 AND ((c.a_source = me.address AND c.a_id = ?2) OR (c.b_source = me.address AND c.b_id = ?2))"
        " LIMIT 1");
    SqlStatement byKey(m_db, "SELECT DISTINCT guide_channel FROM channel_key WHERE key = ?1 AND source <> ?2");
    // A split the user made keeps this channel out of a guide channel one of the pair feeds.
    SqlStatement split(m_db,
        "SELECT 1 FROM channel_choice c JOIN source me ON me.id = ?1 JOIN source t"
        " JOIN source_channel sc ON sc.source = t.id AND sc.guide_channel = ?3"
        " WHERE c.joined = 0 AND ((c.a_source = me.address AND c.a_id = ?2 AND t.address = c.b_source AND sc.id = c.b_id)"
        "  OR (c.b_source = me.address AND c.b_id = ?2 AND t.address = c.a_source AND sc.id = c.a_id)) LIMIT 1");
    if (!joined || !byKey || !split) {
        m_ok = false;
        return {};
    }
    // A channel_choice row names both channels by source address and id. The CASE picks the side
    // that is not this channel, and t.id <> ?1 keeps joins within this source out of this step.
    joined.bindAt(1, source);
    joined.bindAt(2, id);
    if (joined.nextRow())
        return joined.textAt(0);
    // Two channels of this file the user joined: the one met first in the file holds the other.
    SqlStatement sibling(m_db, "SELECT CASE WHEN c.a_id = ?2 THEN c.b_id ELSE c.a_id END FROM channel_choice c"
                               " JOIN source me ON me.id = ?1 WHERE c.joined = 1 AND c.a_source = me.address"
                               " AND c.b_source = me.address AND (c.a_id = ?2 OR c.b_id = ?2)");
    if (!sibling) {
        m_ok = false;
        return {};
    }
    sibling.bindAt(1, source);
    sibling.bindAt(2, id);
    // Only siblings already in m_guideOf are found. A sibling declared later in the file falls
    // through here, and is joined when it resolves in turn and finds this one.
    while (sibling.nextRow())
        if (const auto found = m_guideOf.constFind(sibling.textAt(0)); found != m_guideOf.cend())
            return *found;
    // The one rule of listings/names/ChannelMatchRule.h over the other sources' channels that
    // this file has not taken yet and the user did not split from this one.
    const ChannelMatch match = matchChannel(channelkeys::ofId(id), nameKeys, [&](const QString &key) {
        // Called per key by matchChannel. It lists the distinct guide channels that other sources
        // key this way, skipping repeats, guide channels this import already claimed, and
        // candidates where the split query finds a split partner feeding them. byKey and split are
        // reset because they are rebound for every key and candidate.
        QStringList met;
        byKey.reset();
        byKey.bindAt(1, key);
        byKey.bindAt(2, source);
        while (byKey.nextRow()) {
            const QString candidate = byKey.textAt(0);
            // Two channels of one file stay two.
            if (met.contains(candidate) || m_claimed.contains(candidate))
                continue;
            split.reset();
            split.bindAt(1, source);
            split.bindAt(2, id);
            split.bindAt(3, candidate);
            if (!split.nextRow())
                met << candidate;
        }
        return met;
    });
    if (!match.channel.isEmpty())
        return match.channel;
    return freshChannel(source, id);
}

// Tries the id, then id@(source+0), id@(source+1) and so on, until a name is neither keyed by
// another source nor claimed here. For id x and source 7 with x and x@7 taken, it returns x@8.
QString GuideMerge::freshChannel(qint64 source, const QString &id)
{
    // A channel of its own, under its id where no other guide channel has that.
    SqlStatement taken(m_db, "SELECT 1 FROM channel_key WHERE guide_channel = ?1 AND source <> ?2 LIMIT 1");
    if (!taken) {
        m_ok = false;
        return {};
    }
    QString guideChannel = id;
    for (int n = 0;; ++n) {
        taken.reset();
        taken.bindAt(1, guideChannel);
        taken.bindAt(2, source);
        if (!taken.nextRow() && !m_claimed.contains(guideChannel))
            return guideChannel;
        guideChannel = QStringLiteral("%1@%2").arg(id, QString::number(source + n));
    }
}

// The key update selects the guide channel that holds this channel's id key (char(1) followed by
// the id). Every key of this source on that guide channel moves, not only this channel's own keys.
bool GuideMerge::moveChannel(qint64 source, const QString &id, const QString &to)
{
    for (const char *sql : {"UPDATE source_channel SET guide_channel = ?3 WHERE source = ?1 AND id = ?2",
                            "UPDATE channel_key SET guide_channel = ?3 WHERE source = ?1 AND guide_channel ="
                            " (SELECT guide_channel FROM channel_key WHERE source = ?1 AND key = char(1) || ?2)",
                            "UPDATE programme SET guide_channel = ?3 WHERE source = ?1 AND channel = ?2"}) {
        SqlStatement move(m_db, sql);
        if (!move)
            return m_ok = false;
        move.bindAt(1, source);
        move.bindAt(2, id);
        move.bindAt(3, to);
        if (!move.execute())
            return m_ok = false;
    }
    return true;
}

bool GuideMerge::addKeys(qint64 source, const QString &guideChannel, const QStringList &keys)
{
    SqlStatement add(m_db, "INSERT INTO channel_key(key, source, guide_channel) VALUES(?1, ?2, ?3)");
    if (!add)
        return m_ok = false;
    for (const QString &key : keys) {
        add.bindAt(1, key);
        add.bindAt(2, source);
        add.bindAt(3, guideChannel);
        if (!add.execute())
            return m_ok = false;
    }
    return true;
}

QString GuideMerge::addChannel(qint64 source, const XmltvChannel &channel)
{
    if (!m_ok)
        return {};
    QList<QStringList> nameKeys;
    // keys holds the id key first, then each name's keys once in name order. nameKeys keeps one
    // list per name for the matching rule.
    QStringList keys{channelkeys::ofId(channel.id)};
    for (const QString &name : channel.names) {
        nameKeys << channelkeys::ofName(*m_rules, name);
        for (const QString &key : nameKeys.back())
            if (!keys.contains(key))
                keys << key;
    }
    // A file declaring one id twice: the first declaration stands.
    const bool known = m_guideOf.contains(channel.id);
    // A repeated id reuses its first guide channel without resolving. Below, keys.mid(1) leaves
    // out the id key, since the first declaration already inserted it.
    const QString guideChannel = known ? m_guideOf.value(channel.id) : resolve(source, channel.id, nameKeys);
    if (!m_ok)
        return {};
    SqlStatement row(m_db, "INSERT OR IGNORE INTO source_channel(source, id, name, names, icon, url, guide_channel)"
                           " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!row)
        return m_ok = false, QString();
    row.bindAt(1, source);
    row.bindAt(2, channel.id);
    // The display name is the first name, or the id when the channel has no names; all names are
    // stored joined by newlines.
    row.bindAt(3, channel.names.value(0, channel.id));
    row.bindAt(4, channel.names.join(u'\n'));
    row.bindAt(5, channel.icon);
    row.bindAt(6, channel.url);
    row.bindAt(7, guideChannel);
    if (!row.execute() || !addKeys(source, guideChannel, known ? keys.mid(1) : keys))
        return {};
    // Both maps are filled only after the inserts succeed, so a failed insert leaves the id
    // unmapped and its guide channel unclaimed.
    m_guideOf.insert(channel.id, guideChannel);
    m_claimed.insert(guideChannel);
    return guideChannel;
}

// Cached ids return even after a failure. Otherwise it resolves with no name keys, so only joins
// and the id key can match, and it records just the id key, without a source_channel row.
QString GuideMerge::channelFor(qint64 source, const QString &id)
{
    if (const auto found = m_guideOf.constFind(id); found != m_guideOf.cend())
        return *found;
    if (!m_ok)
        return {};
    const QStringList keys{channelkeys::ofId(id)};
    const QString guideChannel = resolve(source, id, {});
    if (!m_ok || !addKeys(source, guideChannel, keys))
        return {};
    m_guideOf.insert(id, guideChannel);
    m_claimed.insert(guideChannel);
    return guideChannel;
}

QSet<QString> GuideMerge::sharedChannels()
{
    QSet<QString> shared;
    SqlStatement rows(m_db, "SELECT guide_channel FROM channel_key GROUP BY guide_channel HAVING count(DISTINCT source) > 1");
    if (!rows) {
        m_ok = false;
        return shared;
    }
    while (rows.nextRow())
        shared.insert(rows.textAt(0));
    return shared;
}

// Without inexact, below stays true, so every touched channel gets its row and shown flags redone.
// With inexact, a channel outside it has its flags redone only when fedFromBelow finds a lower
// source. Returning m_ok keeps an earlier failure visible.
bool GuideMerge::settle(const QSet<QString> &touched, qint64 source, qint64 rank, const QSet<QString> *inexact)
{
    for (const QString &guideChannel : touched) {
        bool below = true;
        if (inexact && !inexact->contains(guideChannel) && !fedFromBelow(guideChannel, source, rank, below))
            return m_ok = false;
        if (!settleRow(guideChannel) || (below && !settleShown(guideChannel)))
            return m_ok = false;
    }
    return m_ok;
}

// Sources below are those whose (rank expression, id) row value compares greater. For source 5 at
// rank 2, a source 9 at rank 2 or any unranked source is below. The result is false when the
// prepare fails or the read is busy.
bool GuideMerge::fedFromBelow(const QString &guideChannel, qint64 source, qint64 rank, bool &below)
{
    SqlStatement lower(m_db, "SELECT 1 FROM channel_key k JOIN source s ON s.id = k.source WHERE k.guide_channel = ?1"
                             " AND (" SOURCE_RANK ", s.id) > (?2, ?3) LIMIT 1");
    if (!lower)
        return false;
    lower.bindAt(1, guideChannel);
    lower.bindAt(2, rank);
    lower.bindAt(3, source);
    below = lower.nextRow();
    return !lower.wasBusy();
}

// Members come in SOURCE_RANK order, so the values bound before the do-while advances are the
// highest source's. Names from all members are merged in that order with duplicates dropped. With
// no members left, the channel row is deleted instead.
bool GuideMerge::settleRow(const QString &guideChannel)
{
    SqlStatement members(m_db, "SELECT sc.name, sc.names, sc.icon, sc.url, sc.source FROM source_channel sc"
                               " JOIN source s ON s.id = sc.source WHERE sc.guide_channel = ?1 ORDER BY " SOURCE_RANK);
    SqlStatement drop(m_db, "DELETE FROM channel WHERE id = ?1");
    SqlStatement put(m_db, "INSERT OR REPLACE INTO channel(id, name, names, icon, url, source) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!members || !drop || !put)
        return false;
    members.bindAt(1, guideChannel);
    if (!members.nextRow()) {
        drop.bindAt(1, guideChannel);
        return drop.execute();
    }
    // The highest source's name, icon and address; every source's names for search and matching.
    put.bindAt(1, guideChannel);
    put.bindAt(2, members.textAt(0));
    put.bindAt(4, members.textAt(2));
    put.bindAt(5, members.textAt(3));
    put.bindAt(6, members.integerAt(4));
    QStringList names;
    do {
        for (const QString &name : members.textAt(1).split(u'\n'))
            if (!names.contains(name))
                names << name;
    } while (members.nextRow());
    put.bindAt(3, names.join(u'\n'));
    return put.execute();
}

bool GuideMerge::settleShown(const QString &guideChannel)
{
    // A channel one source feeds shows all its programmes; only a shared one, or one that hid
    // some before, is gone through.
    SqlStatement needed(m_db, "SELECT (SELECT count(DISTINCT source) FROM channel_key WHERE guide_channel = ?1) > 1"
                              " OR EXISTS(SELECT 1 FROM programme WHERE guide_channel = ?1 AND shown = 0)");
    // Each programme spans at least one second: start 100 with no stop, or with stop 90, becomes
    // 100→101.
    SqlStatement rows(m_db, "SELECT p.id, p.start, max(coalesce(p.stop, p.start + 1), p.start + 1), p.shown, p.source"
                            " FROM programme p JOIN source s ON s.id = p.source WHERE p.guide_channel = ?1"
                            " ORDER BY " SOURCE_RANK ", p.source, p.start");
    SqlStatement mark(m_db, "UPDATE programme SET shown = ?2 WHERE id = ?1");
    if (!needed || !rows || !mark)
        return false;
    needed.bindAt(1, guideChannel);
    // When the query yields no row, the flags are also left alone and true is returned.
    if (!needed.nextRow() || !needed.integerAt(0))
        return true;
    rows.bindAt(1, guideChannel);
    // What higher sources show, as disjoint stretches start → stop.
    std::map<qint64, qint64> covered;
    std::vector<std::pair<qint64, qint64>> group;
    // Merges one finished source's shown stretches into covered, joining any that touch or
    // overlap. With covered {100→200, 300→400}, adding 200→300 leaves {100→400}.
    auto cover = [&] {
        for (auto [start, stop] : group) {
            auto next = covered.lower_bound(start);
            if (next != covered.begin() && std::prev(next)->second >= start) {
                --next;
                start = next->first;
                stop = std::max(stop, next->second);
                next = covered.erase(next);
            }
            while (next != covered.end() && next->first <= stop) {
                stop = std::max(stop, next->second);
                next = covered.erase(next);
            }
            covered.emplace(start, stop);
        }
        group.clear();
    };
    // Stretches are half-open. With covered {100→200}, programmes 200→250 and 50→100 stay shown,
    // but 150→160 overlaps.
    auto overlaps = [&](qint64 start, qint64 stop) {
        auto next = covered.lower_bound(start);
        if (next != covered.end() && next->first < stop)
            return true;
        return next != covered.begin() && std::prev(next)->second > start;
    };
    // Marked after the reading, which the marks would otherwise disturb.
    std::vector<std::pair<qint64, bool>> changed;
    qint64 source = -1;
    while (rows.nextRow()) {
        // A source's shown programmes join covered only when the next source begins, so one
        // source's programmes never hide each other. The first call runs on an empty group.
        if (rows.integerAt(4) != source) {
            cover();
            source = rows.integerAt(4);
        }
        const qint64 start = rows.integerAt(1), stop = rows.integerAt(2);
        const bool shown = !overlaps(start, stop);
        if (shown)
            group.emplace_back(start, stop);
        if (shown != (rows.integerAt(3) != 0))
            changed.emplace_back(rows.integerAt(0), shown);
    }
    // A busy read returns before any flag is written.
    if (rows.wasBusy())
        return false;
    for (const auto &[id, shown] : changed) {
        mark.bindAt(1, id);
        mark.bindAt(2, qint64(shown));
        if (!mark.execute())
            return false;
    }
    return true;
}
