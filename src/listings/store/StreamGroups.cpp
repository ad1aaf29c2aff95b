/*
 * Reads the playlists' groups and each guide channel's placement from stream_channel joined to
 * source. RADIO lets a user's mark in stream_group replace an entry's own radio flag, and PLACE
 * orders sources by rank, with unranked ones after all ranked ones by id. mark() stores a mark
 * only for a group the playlist has.
 */
#include "listings/store/StreamGroups.h"

#include "listings/store/SqlStatement.h"

#include <QSet>

namespace {
// An entry's radio as the user's mark of its group makes it.
#define RADIO "coalesce((SELECT m.radio FROM stream_group m WHERE m.source = s.address AND m.grp = sc.grp), sc.radio)"
#define PLACE "coalesce(s.rank, 1000000 + s.id)"
} // namespace

QList<StreamGroups::Group> StreamGroups::groups() const
{
    QList<Group> list;
    // Groups sort by their earliest entry, place times 1e8 plus position: place 1, position 5
    // gives 100000005, so the place outweighs any position below 1e8. min(radio) is 1 only when
    // every entry is radio.
    SqlStatement rows(m_db, "SELECT sc.grp, min(" RADIO ") FROM stream_channel sc JOIN source s ON s.id = sc.source"
                            " WHERE sc.grp <> '' GROUP BY sc.grp ORDER BY min(" PLACE " * 1e8 + sc.position)");
    while (rows && rows.nextRow())
        list.append({rows.textAt(0), rows.integerAt(1) != 0});
    return list;
}

QHash<QString, StreamGroups::Placement> StreamGroups::placements() const
{
    QHash<QString, Placement> all;
    SqlStatement rows(m_db, "SELECT sc.guide_channel, sc.chno, " PLACE ", sc.position, " RADIO ", sc.grp"
                            " FROM stream_channel sc JOIN source s ON s.id = sc.source"
                            " WHERE sc.guide_channel IS NOT NULL ORDER BY " PLACE ", sc.position");
    while (rows && rows.nextRow()) {
        const QString channel = rows.textAt(0);
        auto found = all.find(channel);
        // Rows come by place and position, so a channel's first row gives its chno, rank and
        // position; later rows only narrow radio and add groups.
        if (found == all.end())
            found = all.insert(channel, Placement{rows.textAt(1).trimmed(), rows.integerAt(2), int(rows.integerAt(3)), true, {}});
        found->radio = found->radio && rows.integerAt(4) != 0;
        const QString group = rows.textAt(5);
        if (!group.isEmpty() && !found->groups.contains(group))
            found->groups.append(group);
    }
    return all;
}

bool StreamGroups::mark(const QString &source, const QString &group, bool radio)
{
    SqlStatement known(m_db, "SELECT 1 FROM stream_channel sc JOIN source s ON s.id = sc.source"
                             " WHERE s.address = ?1 AND sc.grp = ?2 LIMIT 1");
    SqlStatement put(m_db, "INSERT OR REPLACE INTO stream_group(source, grp, radio) VALUES(?1, ?2, ?3)");
    if (!known || !put)
        return false;
    known.bindAt(1, source);
    known.bindAt(2, group);
    if (!known.nextRow())
        return false;
    put.bindAt(1, source);
    put.bindAt(2, group);
    put.bindAt(3, qint64(radio));
    return put.execute();
}
