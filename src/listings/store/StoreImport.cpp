#include "listings/store/StoreImport.h"

#include <algorithm>
#include "listings/store/StreamMatch.h"

namespace {
constexpr qint64 Week = 7 * 24 * 3600;
} // namespace

StoreImport::StoreImport(ListingsStore &store, const QString &source, qint64 now, const ChannelNameRules *rules,
                         qint64 offset)
    : m_store(store), m_oldest(now - Week), m_offset(offset)
{
    // The commit leaves the copy of the new guide from the log into the database to checkpoint(),
    // so that the pages show it without waiting for that copy.
    // The indexes of a big guide take rows in no order of theirs: with SQLite's small default
    // cache every insert read its pages back from the log through the kernel. A larger cache
    // for the import's length only, within the memory an import may add; the file unmapped.
    m_unmapped.emplace(store);
    if (!*m_unmapped || !store.exec("PRAGMA wal_autocheckpoint = 0") || !store.exec("PRAGMA cache_size = -24576"))
        return;
    m_transaction.emplace(store.m_db, StoreTransaction::File::Guide);
    if (!*m_transaction)
        return;
    // Rows name their source by its number; a new source comes last in the order until the
    // user's order is set.
    SqlStatement addSource(store.prepare("INSERT OR IGNORE INTO source(address, rank)"
                                         " VALUES(?1, (SELECT coalesce(max(rank) + 1, 0) FROM source))"));
    SqlStatement sourceId(store.prepare("SELECT id, coalesce(rank, 1000000 + id) FROM source WHERE address = ?1"));
    if (!addSource || !sourceId)
        return;
    addSource.bindAt(1, source);
    sourceId.bindAt(1, source);
    if (!addSource.execute() || !sourceId.nextRow())
        return;
    m_sourceId = sourceId.integerAt(0);
    m_rank = sourceId.integerAt(1);
    m_merge.emplace(store.m_db, rules);
    if (!m_merge->clearSource(m_sourceId, m_touched))
        return;
    m_programme.emplace(store.m_db,
                        "INSERT INTO programme(channel, start, stop, title, sub_title, description, category, episode_num, icon,"
                        " guide_channel, source, shown) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    m_ok = bool(*m_programme);
}

StoreImport::~StoreImport()
{
    m_programme.reset();
    m_transaction.reset(); // rolled back unless committed
    if (m_store.m_db)
        m_store.exec("PRAGMA wal_autocheckpoint = 1000; PRAGMA cache_size = -2000; PRAGMA shrink_memory");
    m_unmapped.reset();
}

void StoreImport::add(const XmltvChannel &channel)
{
    if (m_ok)
        m_ok = !m_merge->addChannel(m_sourceId, channel).isEmpty();
}

void StoreImport::add(const XmltvProgramme &p)
{
    if (!m_ok)
        return;
    m_lastEnd = std::max(m_lastEnd, p.stop.value_or(p.start) + m_offset);
    if (p.stop.value_or(p.start) + m_offset < m_oldest) {
        ++m_dropped;
        return;
    }
    if (p.channel != m_lastChannel) {
        m_lastChannel = p.channel;
        const QString guideChannel = m_merge->channelFor(m_sourceId, p.channel);
        if (!(m_ok = m_merge->ok()))
            return;
        if (guideChannel != m_lastGuideChannel) {
            m_lastGuideChannel = guideChannel;
            // A file that comes back to a channel (interleaved, or two of its channels joined)
            // would read the cover again at every turn: such a channel is settled at commit.
            m_coverExact = !m_begun.contains(guideChannel) && !m_inexact.contains(guideChannel);
            m_begun.insert(guideChannel);
            if (m_coverExact && !m_cover.load(m_store.m_db, guideChannel, m_rank, m_sourceId)) {
                m_ok = false;
                return;
            }
            if (!m_coverExact)
                m_inexact.insert(guideChannel);
        }
    }
    // The texts go into one reused buffer that SQLite reads in place: no allocation per row.
    const QString *texts[] = {&p.channel, &p.title, &p.subTitle, &p.desc, &p.category, &p.episodeNum, &p.icon,
                              &m_lastGuideChannel};
    constexpr int columns[] = {1, 4, 5, 6, 7, 8, 9, 10};
    qsizetype space = 0;
    for (const QString *text : texts)
        space += m_encoder.requiredSpace(text->size());
    if (m_buffer.size() < space)
        m_buffer.resize(space * 2);
    char *out = m_buffer.data();
    m_encoder.resetState();
    for (int i = 0; i < 8; ++i) {
        char *end = m_encoder.appendToBuffer(out, *texts[i]);
        m_programme->bindUtf8InPlace(columns[i], out, end - out);
        out = end;
    }
    m_programme->bindAt(2, p.start + m_offset);
    m_programme->bindAt(3, p.stop ? std::optional(*p.stop + m_offset) : std::nullopt);
    if (!p.stop) {
        m_missingStops = true;
        m_inexact.insert(m_lastGuideChannel);
    }
    m_programme->bindAt(11, m_sourceId);
    const qint64 start = p.start + m_offset, stop = std::max(p.stop.value_or(0) + m_offset, start + 1);
    m_programme->bindAt(12, qint64(!m_coverExact || !m_cover.overlaps(start, stop)));
    m_ok = m_programme->execute();
    // Within the transaction: a failed import keeps the index with the old guide.
    if (++m_rows == ListingsStore::BigImport && m_ok)
        m_ok = m_store.exec(ListingsStore::DropAiringsIndex);
}

bool StoreImport::commit(const ListingsStore::Source &record)
{
    if (!m_ok)
        return false;
    // A programme without a stop runs until the next later start of its channel in this source:
    // one ordered pass over the source's rows, as a lookup per row scans the channel's rows each.
    SqlStatement fillStops(m_store.prepare(
        "UPDATE programme SET stop = later.start FROM"
        " (SELECT id, min(start) OVER (PARTITION BY guide_channel ORDER BY start"
        "  RANGE BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING) AS start FROM programme WHERE source = ?1) later"
        " WHERE programme.id = later.id AND programme.stop IS NULL AND programme.source = ?1"));
    if (!fillStops)
        return false;
    fillStops.bindAt(1, m_sourceId);
    if (m_missingStops && !fillStops.execute())
        return false;
    // The guide channels this source fed before or feeds now: their names and what they show.
    m_touched.unite(m_merge->mapped());
    if (!m_merge->settle(m_touched, m_sourceId, m_rank, &m_inexact))
        return false;
    // The playlists' channels follow the guide's new channels.
    if (!m_store.saveImported(m_sourceId, record, qint64(record.counts.programmes)) || !StreamMatch::rematch(m_store.m_db))
        return false;
    if (!m_store.exec("INSERT INTO meta(key, value) VALUES('guide', 1)"
                      " ON CONFLICT(key) DO UPDATE SET value = value + 1")
        || !m_transaction->commit())
        return false;
    return true;
}
