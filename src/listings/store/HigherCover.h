#pragma once
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

struct sqlite3;

// What the sources above one source show on one guide channel, as disjoint stretches of time:
// a programme of that source is shown when it overlaps none of them. An import reads it once per
// guide channel and marks its rows as they go in, instead of a second pass over them.
class HigherCover
{
public:
    // Reads the shown programmes of the sources ranked above `source` (rank, then id) on
    // `guideChannel`; false when the store failed.
    bool load(sqlite3 *db, const QString &guideChannel, qint64 rank, qint64 source);
    bool overlaps(qint64 start, qint64 stop) const;

private:
    std::vector<std::pair<qint64, qint64>> m_stretches; // start → stop, by start, disjoint
};
