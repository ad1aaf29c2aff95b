/*
 * Replaces one playlist's stream_channel rows inside a guide-file transaction. The constructor
 * registers the source, deletes its old rows and prepares one insert; add() binds and runs it per
 * entry, matching each to a guide channel; commit() saves the source record, fills empty channel
 * icons from logos and commits. Any failure turns m_ok off, so later add() calls do nothing and
 * commit() returns false, leaving the destructor to roll back.
 */
#include "listings/store/StreamImport.h"

#include "listings/store/StreamMatch.h"
#include "listings/store/StreamTable.h"

StreamImport::StreamImport(ListingsStore &store, const QString &source, const ChannelNameRules &rules)
    : m_store(store), m_rules(rules), m_source(source)
{
    // Every page a playlist's rows touch through the mapping would stay in the process's memory.
    m_unmapped.emplace(store);
    if (!*m_unmapped)
        return;
    m_transaction.emplace(store.m_db, StoreTransaction::File::Guide);
    if (!*m_transaction)
        return;
    // A new address gets the rank after the highest, or 0 when none is ranked; INSERT OR IGNORE
    // leaves an existing source and its rank alone.
    SqlStatement addSource(store.prepare("INSERT OR IGNORE INTO source(address, rank)"
                                         " VALUES(?1, (SELECT coalesce(max(rank) + 1, 0) FROM source))"));
    SqlStatement sourceId(store.prepare("SELECT id FROM source WHERE address = ?1"));
    SqlStatement clear(store.prepare("DELETE FROM stream_channel WHERE source = ?1"));
    if (!addSource || !sourceId || !clear)
        return;
    addSource.bindAt(1, source);
    sourceId.bindAt(1, source);
    if (!addSource.execute() || !sourceId.nextRow())
        return;
    m_sourceId = sourceId.integerAt(0);
    clear.bindAt(1, m_sourceId);
    if (!clear.execute())
        return;
    m_insert.emplace(store.m_db,
                     "INSERT INTO stream_channel(source, position, name, tvg_id, tvg_name, logo, grp, chno, radio, streams,"
                     " catchup_style, catchup_source, catchup_days, name_key, tvg_name_key, guide_channel)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, nullif(?16, ''))");
    m_match.emplace(store.m_db, source);
    m_ok = bool(*m_insert) && m_match->ok();
}

StreamImport::~StreamImport()
{
    // The prepared insert is finalised before the transaction is rolled back, and the unmapped
    // state lasts until after both.
    m_insert.reset();
    m_match.reset();
    m_transaction.reset(); // rolled back unless committed
    m_unmapped.reset();
}

void StreamImport::add(const PlaylistChannel &c)
{
    if (!m_ok)
        return;
    // Only a web logo stands for a channel: the page never loads a local file or a script.
    const bool webLogo = c.logo.startsWith(u"http://", Qt::CaseInsensitive) || c.logo.startsWith(u"https://", Qt::CaseInsensitive);
    SqlStatement &row = *m_insert;
    const QString tvgId = c.tvgId.trimmed();
    row.bindAt(1, m_sourceId);
    // Positions count entries from 0 in the order the reader gives them; the queries that order
    // groups and lines sort a playlist's entries by them.
    row.bindAt(2, qint64(m_position++));
    row.bindAt(3, c.name);
    row.bindAt(4, tvgId);
    row.bindAt(5, c.tvgName);
    row.bindAt(6, webLogo ? c.logo : QString());
    row.bindAt(7, c.group);
    row.bindAt(8, c.chno);
    row.bindAt(9, qint64(c.radio));
    row.bindAt(10, StreamTable::streamsText(c.streams));
    row.bindAt(11, c.catchup.style);
    row.bindAt(12, c.catchup.source);
    row.bindAt(13, qint64(c.catchup.days));
    const QString nameKeys = StreamMatch::keys(m_rules, c.name);
    const QString tvgNameKeys = StreamMatch::keys(m_rules, c.tvgName);
    row.bindAt(14, nameKeys);
    row.bindAt(15, tvgNameKeys);
    // No match gives an empty channel, which the insert's nullif stores as NULL and which
    // m_matched does not count.
    const QString guideChannel = m_match->match(m_source, c.name, tvgId, tvgNameKeys, nameKeys).channel;
    row.bindAt(16, guideChannel);
    m_ok = row.execute();
    m_matched += m_ok && !guideChannel.isEmpty();
}

bool StreamImport::commit(const ListingsStore::Source &record)
{
    if (!m_ok)
        return false;
    // The search index holds programmes alone: a playlist leaves it as it is.
    if (!m_store.saveImported(m_sourceId, record, 0) || !StreamMatch::giveLogos(m_store.m_db) || !m_transaction->commit())
        return false;
    return true;
}
