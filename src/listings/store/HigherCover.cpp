#include "listings/store/HigherCover.h"

#include "listings/store/SqlStatement.h"

#include <algorithm>

bool HigherCover::load(sqlite3 *db, const QString &guideChannel, qint64 rank, qint64 source)
{
    m_stretches.clear();
    // The same order of sources as the merge's settling pass, by the index on (guide_channel, shown, start).
    SqlStatement rows(db, "SELECT p.start, max(coalesce(p.stop, p.start + 1), p.start + 1) FROM programme p"
                          " JOIN source s ON s.id = p.source WHERE p.guide_channel = ?1 AND p.shown = 1"
                          " AND (coalesce(s.rank, 1000000 + s.id), s.id) < (?2, ?3) ORDER BY p.start");
    if (!rows)
        return false;
    rows.bindAt(1, guideChannel);
    rows.bindAt(2, rank);
    rows.bindAt(3, source);
    while (rows.nextRow()) {
        const qint64 start = rows.integerAt(0), stop = rows.integerAt(1);
        if (!m_stretches.empty() && m_stretches.back().second >= start)
            m_stretches.back().second = std::max(m_stretches.back().second, stop);
        else
            m_stretches.emplace_back(start, stop);
    }
    return !rows.wasBusy();
}

bool HigherCover::overlaps(qint64 start, qint64 stop) const
{
    // The first stretch that ends after `start` is the only one that can reach into [start, stop).
    const auto first = std::upper_bound(m_stretches.begin(), m_stretches.end(), start,
                                        [](qint64 at, const auto &stretch) { return at < stretch.second; });
    return first != m_stretches.end() && first->first < stop;
}
