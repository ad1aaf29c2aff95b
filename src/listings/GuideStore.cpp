/*
 * Keeps the XMLTV guide in an SQLite database: channels and programmes tagged with their source's
 * number, one row per source address, and counters in meta. An Import replaces one source's rows
 * in a single write transaction and raises the 'guide' counter on commit. rebuildSearchIndex
 * refills the full-text index and copies that counter to 'search', so search() uses the index only
 * while the two counters agree and scans otherwise. open() must succeed first; until then every
 * query method returns an empty list, nullopt, zero or false.
 */
#include "listings/GuideStore.h"

#include "listings/SearchTokenizer.h"
#include "listings/SqlStatement.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Seven days in seconds. An import drops programmes that ended before now minus this.
constexpr qint64 Week = 7 * 24 * 3600;

// Runs at every open, and IF NOT EXISTS makes that harmless on an existing file. WAL lets pages
// read while an import writes. programme_search is contentless and holds only the index: its
// rowids are ranks in search_order, which lead back to programme rows.
const char *const Schema = R"sql(
PRAGMA page_size = 8192;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA journal_size_limit = 67108864;
CREATE TABLE IF NOT EXISTS channel(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, names TEXT NOT NULL, icon TEXT, url TEXT, source INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS programme(
  id INTEGER PRIMARY KEY, channel TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER,
  title TEXT NOT NULL, sub_title TEXT, description TEXT, category TEXT, episode_num TEXT, icon TEXT,
  source INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS programme_channel_start ON programme(channel, start);
CREATE INDEX IF NOT EXISTS programme_source ON programme(source);
CREATE TABLE IF NOT EXISTS source(
  id INTEGER PRIMARY KEY, address TEXT UNIQUE NOT NULL, etag TEXT, last_modified TEXT, checked INTEGER, imported INTEGER,
  channels INTEGER, programmes INTEGER, skipped INTEGER);
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER);
CREATE TABLE IF NOT EXISTS search_order(rank INTEGER PRIMARY KEY, programme INTEGER NOT NULL, start INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS search_order_start ON search_order(start);
CREATE VIRTUAL TABLE IF NOT EXISTS programme_search USING fts5(title, sub_title, description, content='', tokenize='orvinta');
)sql";

using Statement = SqlStatement;

// Column positions must match PROGRAMME_COLUMNS: ten columns with the channel name last. A NULL
// stop leaves stop empty.
GuideStore::Programme programmeFrom(const Statement &row)
{
    GuideStore::Programme p;
    p.id = row.integerAt(0);
    p.channel = row.textAt(1);
    p.start = row.integerAt(2);
    if (!row.isNullAt(3))
        p.stop = row.integerAt(3);
    p.title = row.textAt(4);
    p.subTitle = row.textAt(5);
    p.desc = row.textAt(6);
    p.category = row.textAt(7);
    p.episodeNum = row.textAt(8);
    p.channelName = row.textAt(9);
    return p;
}

// Used with the aliases p and c. The LEFT JOIN keeps programmes whose channel row is missing.
#define PROGRAMME_COLUMNS \
    "p.id, p.channel, p.start, p.stop, p.title, p.sub_title, p.description, p.category, p.episode_num, c.name"

} // namespace

GuideStore::GuideStore(QString path) : m_path(std::move(path)) {}

GuideStore::~GuideStore()
{
    sqlite3_close_v2(m_db);
}

// A call on an already open store returns true at once. On failure the handle is closed and set to
// null, so a later call starts over.
bool GuideStore::open(QString *error)
{
    if (m_db)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    sqlite3 *db = nullptr;
    // NOMUTEX means SQLite does not serialise this connection, so only one thread may use it at a
    // time.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("无法打开节目单数据库 %1：%2").arg(m_path, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    // Waits up to BusyTimeoutMs for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // The tokenizer must be registered before the schema runs, because the fts5 table names it.
    if (!registerSearchTokenizer(m_db) || !exec(Schema)) {
        if (error)
            *error = QStringLiteral("无法打开节目单数据库 %1：%2").arg(m_path, lastError());
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // An index made with another folding would disagree with the plain scan: until it is made
    // again (the updater does so when it finds it out of date), search scans.
    if (generation("fold") != SearchFoldVersion) {
        // A new file has no 'fold' row (generation 0), so it is stamped here too. Deleting
        // 'search' drops its generation to 0: with 'guide' at 3, searchReady() is false and
        // search() scans. If this write fails, the next open tries again.
        const QByteArray sql = "BEGIN IMMEDIATE; DELETE FROM meta WHERE key = 'search';"
                               " INSERT OR REPLACE INTO meta(key, value) VALUES('fold', "
            + QByteArray::number(SearchFoldVersion) + "); COMMIT;";
        if (!exec(sql.constData()))
            exec("ROLLBACK");
    }
    return true;
}

bool GuideStore::exec(const char *sql) const
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Returns null when the store is closed or the SQL fails to compile; callers test the Statement
// before use.
sqlite3_stmt *GuideStore::prepare(const char *sql) const
{
    sqlite3_stmt *statement = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return statement;
}

QString GuideStore::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

qint64 GuideStore::generation(const char *key) const
{
    Statement row(prepare("SELECT value FROM meta WHERE key = ?1"));
    if (!row)
        return 0;
    row.bindAt(1, QString::fromLatin1(key));
    return row.nextRow() ? row.integerAt(0) : 0;
}

// Every failure returns early with m_ok false. That turns add() into a no-op and makes commit()
// fail, and the destructor then rolls back, so readers keep the old guide.
GuideStore::Import::Import(GuideStore &store, const QString &source, qint64 now)
    : m_store(store), m_oldest(now - Week)
{
    // The commit leaves the copy of the new guide from the log into the database to checkpoint(),
    // so that the pages show it without waiting for that copy.
    if (!store.m_db || !store.exec("PRAGMA wal_autocheckpoint = 0") || !store.exec("BEGIN IMMEDIATE"))
        return;
    // Rows name their source by its number.
    Statement addSource(store.prepare("INSERT OR IGNORE INTO source(address) VALUES(?1)"));
    Statement sourceId(store.prepare("SELECT id FROM source WHERE address = ?1"));
    if (!addSource || !sourceId)
        return;
    addSource.bindAt(1, source);
    sourceId.bindAt(1, source);
    // INSERT OR IGNORE adds each address only once, and the id is read back whether the row is new
    // or old.
    if (sqlite3_step(addSource.handle()) != SQLITE_DONE || !sourceId.nextRow())
        return;
    m_sourceId = sourceId.integerAt(0);
    // The deletes happen inside the transaction, so pages keep showing the old rows until COMMIT.
    Statement clearProgrammes(store.prepare("DELETE FROM programme WHERE source = ?1"));
    Statement clearChannels(store.prepare("DELETE FROM channel WHERE source = ?1"));
    if (!clearProgrammes || !clearChannels)
        return;
    clearProgrammes.bindAt(1, m_sourceId);
    clearChannels.bindAt(1, m_sourceId);
    if (sqlite3_step(clearProgrammes.handle()) != SQLITE_DONE || sqlite3_step(clearChannels.handle()) != SQLITE_DONE)
        return;
    m_channel = store.prepare("INSERT OR REPLACE INTO channel(id, name, names, icon, url, source) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    m_programme = store.prepare(
        "INSERT INTO programme(channel, start, stop, title, sub_title, description, category, episode_num, icon, source)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    m_ok = m_channel && m_programme;
}

// Runs on every path: it finalises the statements, rolls back any transaction still open unless
// committed, and restores automatic checkpoints to SQLite's default of 1000 pages.
GuideStore::Import::~Import()
{
    sqlite3_finalize(m_channel);
    sqlite3_finalize(m_programme);
    if (!m_done && m_store.m_db && !sqlite3_get_autocommit(m_store.m_db))
        m_store.exec("ROLLBACK");
    if (m_store.m_db)
        m_store.exec("PRAGMA wal_autocheckpoint = 1000");
}

void GuideStore::Import::add(const GuideChannel &channel)
{
    if (!m_ok)
        return;
    // INSERT OR REPLACE means that when two sources define the same channel id, the source
    // imported last owns it.
    Statement::bindText(m_channel, 1, channel.id);
    // The first display name becomes the name, and a channel without names takes its id. The names
    // are stored joined by newlines, and channels() splits them back.
    Statement::bindText(m_channel, 2, channel.names.value(0, channel.id));
    Statement::bindText(m_channel, 3, channel.names.join(u'\n'));
    Statement::bindText(m_channel, 4, channel.icon);
    Statement::bindText(m_channel, 5, channel.url);
    sqlite3_bind_int64(m_channel, 6, m_sourceId);
    m_ok = sqlite3_step(m_channel) == SQLITE_DONE;
    sqlite3_reset(m_channel);
}

void GuideStore::Import::add(const GuideProgramme &p)
{
    if (!m_ok)
        return;
    // A programme without a stop is judged by its start. With now at 1,000,000, m_oldest is
    // 395,200, so a programme ending at 390,000 is dropped.
    if (p.stop.value_or(p.start) < m_oldest) {
        ++m_dropped;
        return;
    }
    // The texts go into one reused buffer that SQLite reads in place: no allocation per row.
    const QString *texts[] = {&p.channel, &p.title, &p.subTitle, &p.desc, &p.category, &p.episodeNum, &p.icon};
    constexpr int columns[] = {1, 4, 5, 6, 7, 8, 9};
    // All seven sizes are summed first, so the buffer grows at most once, and only before any
    // pointer into it is bound.
    qsizetype space = 0;
    for (const QString *text : texts)
        space += m_encoder.requiredSpace(text->size());
    if (m_buffer.size() < space)
        m_buffer.resize(space * 2);
    char *out = m_buffer.data();
    m_encoder.resetState();
    for (int i = 0; i < 7; ++i) {
        char *end = m_encoder.appendToBuffer(out, *texts[i]);
        // With SQLITE_STATIC, SQLite reads the bytes in place. They stay valid because the buffer
        // is not touched again until after the step below.
        sqlite3_bind_text(m_programme, columns[i], out, int(end - out), SQLITE_STATIC);
        out = end;
    }
    sqlite3_bind_int64(m_programme, 2, p.start);
    if (p.stop) {
        sqlite3_bind_int64(m_programme, 3, *p.stop);
    } else {
        sqlite3_bind_null(m_programme, 3);
        m_missingStops = true;
    }
    sqlite3_bind_int64(m_programme, 10, m_sourceId);
    m_ok = sqlite3_step(m_programme) == SQLITE_DONE;
    sqlite3_reset(m_programme);
}

// Fills missing stops, saves the source record, raises the 'guide' counter and commits. Any false
// return leaves the transaction for the destructor to roll back.
bool GuideStore::Import::commit(const Source &record)
{
    if (!m_ok)
        return false;
    // A programme without a stop runs until the next one of its channel.
    Statement fillStops(m_store.prepare(
        "UPDATE programme SET stop = (SELECT min(n.start) FROM programme n"
        " WHERE n.channel = programme.channel AND n.start > programme.start)"
        " WHERE stop IS NULL AND source = ?1"));
    Statement saveSource(m_store.prepare(
        "UPDATE source SET etag = ?2, last_modified = ?3, checked = ?4, imported = ?5, channels = ?6,"
        " programmes = ?7, skipped = ?8 WHERE id = ?1"));
    if (!fillStops || !saveSource)
        return false;
    // The next start is searched for on the same channel across all sources, and a channel's last
    // programme keeps a null stop. For example, with 20:00 and 21:00 both missing stops, 20:00
    // gets 21:00.
    fillStops.bindAt(1, m_sourceId);
    if (m_missingStops && sqlite3_step(fillStops.handle()) != SQLITE_DONE)
        return false;
    saveSource.bindAt(1, m_sourceId);
    saveSource.bindAt(2, record.etag);
    saveSource.bindAt(3, record.lastModified);
    saveSource.bindAt(4, record.checked);
    saveSource.bindAt(5, record.imported);
    saveSource.bindAt(6, qint64(record.channels));
    saveSource.bindAt(7, qint64(record.programmes));
    saveSource.bindAt(8, qint64(record.skipped));
    if (sqlite3_step(saveSource.handle()) != SQLITE_DONE)
        return false;
    // The counter starts at 1 and grows by one per import, so search scans until the index is
    // rebuilt for the new count.
    if (!m_store.exec("INSERT INTO meta(key, value) VALUES('guide', 1)"
                      " ON CONFLICT(key) DO UPDATE SET value = value + 1")
        || !m_store.exec("COMMIT"))
        return false;
    m_done = true;
    return true;
}

bool GuideStore::checkpoint()
{
    return m_db && exec("PRAGMA wal_checkpoint(PASSIVE)");
}

// Rebuilds the whole index in one transaction. Dropping and recreating the contentless table
// empties it, and 'search' is set to the current 'guide' counter. On failure or stop the call
// returns false and the old index and counters remain.
bool GuideStore::rebuildSearchIndex(const std::function<bool()> &stop)
{
    if (!m_db || !exec("BEGIN IMMEDIATE"))
        return false;
    // The handler runs about every 100 virtual machine steps. When stop returns true, the handler
    // returns 1, which interrupts the running statement, so exec fails and the rollback runs. The
    // handler is removed before returning because it points at stop.
    if (stop)
        sqlite3_progress_handler(m_db, 100, +[](void *asked) {
            return (*static_cast<const std::function<bool()> *>(asked))() ? 1 : 0;
        }, const_cast<std::function<bool()> *>(&stop));
    // Ranks follow the start times, so a search reads the index in time order and stops early.
    const bool ok = exec("DELETE FROM search_order;"
                         "DROP TABLE programme_search;"
                         "CREATE VIRTUAL TABLE programme_search USING fts5(title, sub_title, description,"
                         " content='', tokenize='orvinta');"
                         "INSERT INTO search_order(programme, start) SELECT id, start FROM programme ORDER BY start, id;"
                         "INSERT INTO programme_search(rowid, title, sub_title, description)"
                         " SELECT o.rank, p.title, p.sub_title, p.description FROM search_order o"
                         " JOIN programme p ON p.id = o.programme ORDER BY o.rank;"
                         "INSERT OR REPLACE INTO meta(key, value)"
                         " VALUES('search', (SELECT coalesce(max(value), 0) FROM meta WHERE key = 'guide'));")
        && exec("COMMIT");
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    if (!ok)
        exec("ROLLBACK");
    return ok;
}

bool GuideStore::searchReady() const
{
    // Equal counters mean the index matches the current programmes. A new store has neither
    // counter, so both read 0 and it counts as ready.
    return generation("search") == generation("guide");
}

// Returns at most limit programmes starting at or after from, in start order. A query that yields
// no phrase or folded text returns nothing.
QList<GuideStore::Programme> GuideStore::search(const QString &query, qint64 from, int limit) const
{
    QList<Programme> found;
    if (!m_db)
        return found;
    // Ranks follow start times, so the first rank at or after from bounds the rowids. With no such
    // programme the bound is the largest 64-bit integer and nothing matches.
    if (searchReady()) {
        Statement rows(prepare(
            "SELECT " PROGRAMME_COLUMNS " FROM programme_search s"
            " JOIN search_order o ON o.rank = s.rowid JOIN programme p ON p.id = o.programme"
            " LEFT JOIN channel c ON c.id = p.channel"
            " WHERE programme_search MATCH ?1"
            " AND s.rowid >= coalesce((SELECT min(rank) FROM search_order WHERE start >= ?2), 9223372036854775807)"
            " ORDER BY s.rowid LIMIT ?3"));
        // One phrase: the tokenizer makes it the pairs of the query's letters.
        const QString phrase = searchPhrase(query);
        if (!rows || phrase.isEmpty())
            return found;
        rows.bindAt(1, phrase);
        rows.bindAt(2, from);
        rows.bindAt(3, qint64(limit));
        while (rows.nextRow())
            found.append(programmeFrom(rows));
        return found;
    }
    // While the index is being rebuilt: a plain scan.
    Statement rows(prepare(
        "SELECT " PROGRAMME_COLUMNS " FROM programme p LEFT JOIN channel c ON c.id = p.channel"
        " WHERE p.start >= ?2 AND (instr(orvinta_fold(p.title), ?1) OR instr(orvinta_fold(p.sub_title), ?1)"
        " OR instr(orvinta_fold(p.description), ?1)) ORDER BY p.start LIMIT ?3"));
    // The fallback looks for the folded query inside the folded title, subtitle or description.
    const QString folded = searchFolded(query);
    if (!rows || folded.isEmpty())
        return found;
    rows.bindAt(1, folded);
    rows.bindAt(2, from);
    rows.bindAt(3, qint64(limit));
    while (rows.nextRow())
        found.append(programmeFrom(rows));
    return found;
}

// countProgrammes adds a subquery count for each channel; without it the count is 0. Channels are
// sorted by name, then by id.
QList<GuideStore::Channel> GuideStore::channels(bool countProgrammes) const
{
    QList<Channel> list;
    Statement rows(prepare(countProgrammes ? "SELECT c.id, c.name, c.names, c.url,"
                                             " (SELECT count(*) FROM programme p WHERE p.channel = c.id)"
                                             " FROM channel c ORDER BY c.name, c.id"
                                           : "SELECT c.id, c.name, c.names, c.url, 0 FROM channel c ORDER BY c.name, c.id"));
    if (!rows)
        return list;
    while (rows.nextRow())
        list.append({rows.textAt(0), rows.textAt(1), rows.textAt(2).split(u'\n'), rows.textAt(3), int(rows.integerAt(4))});
    return list;
}

std::optional<GuideStore::Channel> GuideStore::channel(const QString &id) const
{
    Statement row(prepare("SELECT id, name, names, url FROM channel WHERE id = ?1"));
    if (!row)
        return std::nullopt;
    row.bindAt(1, id);
    if (!row.nextRow())
        return std::nullopt;
    return Channel{row.textAt(0), row.textAt(1), row.textAt(2).split(u'\n'), row.textAt(3), 0};
}

// Returns programmes overlapping from to to, where a null stop counts as start plus one second.
// The start > from - 86400 bound uses the index but leaves out programmes that began more than a
// day earlier. For example, for a day from midnight, a show from 23:30 to 00:30 is included.
QList<GuideStore::Programme> GuideStore::programmes(const QString &channel, qint64 from, qint64 to) const
{
    QList<Programme> list;
    Statement rows(prepare("SELECT " PROGRAMME_COLUMNS " FROM programme p LEFT JOIN channel c ON c.id = p.channel"
                           " WHERE p.channel = ?1 AND p.start < ?3 AND coalesce(p.stop, p.start + 1) > ?2"
                           " AND p.start > ?2 - 86400 ORDER BY p.start"));
    if (!rows)
        return list;
    rows.bindAt(1, channel);
    rows.bindAt(2, from);
    rows.bindAt(3, to);
    while (rows.nextRow())
        list.append(programmeFrom(rows));
    return list;
}

std::optional<GuideStore::Source> GuideStore::source(const QString &address) const
{
    Statement row(prepare("SELECT address, etag, last_modified, checked, imported, channels, programmes, skipped"
                          " FROM source WHERE address = ?1"));
    if (!row)
        return std::nullopt;
    row.bindAt(1, address);
    if (!row.nextRow())
        return std::nullopt;
    return Source{row.textAt(0), row.textAt(1), row.textAt(2), row.integerAt(3), row.integerAt(4),
                  int(row.integerAt(5)), int(row.integerAt(6)), int(row.integerAt(7))};
}

// An unknown address updates nothing, yet the call still returns true.
bool GuideStore::markChecked(const QString &address, qint64 when)
{
    Statement update(prepare("UPDATE source SET checked = ?2 WHERE address = ?1"));
    if (!update)
        return false;
    update.bindAt(1, address);
    update.bindAt(2, when);
    return sqlite3_step(update.handle()) == SQLITE_DONE;
}

int GuideStore::channelCount() const
{
    Statement row(prepare("SELECT count(*) FROM channel"));
    return row && row.nextRow() ? int(row.integerAt(0)) : 0;
}

qint64 GuideStore::programmeCount() const
{
    Statement row(prepare("SELECT count(*) FROM programme"));
    return row && row.nextRow() ? row.integerAt(0) : 0;
}

// Returns one row per channel, in channels() order. The on-air query looks back one day only and
// needs a stop after now, so a programme with a null stop is never on air.
QList<GuideStore::NowAndNext> GuideStore::nowAndNext(qint64 now) const
{
    QList<NowAndNext> list;
    Statement onAir(prepare("SELECT " PROGRAMME_COLUMNS " FROM programme p LEFT JOIN channel c ON c.id = p.channel"
                            " WHERE p.channel = ?1 AND p.start <= ?2 AND p.start > ?2 - 86400 AND p.stop > ?2"
                            " ORDER BY p.start DESC LIMIT 1"));
    Statement next(prepare("SELECT " PROGRAMME_COLUMNS " FROM programme p LEFT JOIN channel c ON c.id = p.channel"
                           " WHERE p.channel = ?1 AND p.start > ?2 ORDER BY p.start LIMIT 1"));
    if (!onAir || !next)
        return list;
    for (const Channel &channel : channels(false)) {
        NowAndNext row{channel.id, channel.name, std::nullopt, std::nullopt};
        for (Statement *query : {&onAir, &next}) {
            // The statement may be left mid-result from the previous channel, so it must be reset
            // before it accepts new bindings.
            sqlite3_reset(query->handle());
            query->bindAt(1, channel.id);
            query->bindAt(2, now);
            if (query->nextRow())
                (query == &onAir ? row.onAir : row.next) = programmeFrom(*query);
        }
        list.append(row);
    }
    return list;
}
