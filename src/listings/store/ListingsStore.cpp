// The store's one door to its SQLite connection: schema, queries of every page and the merge's
// reads stay together so that no raw handle leaves this file (the merge's writes are GuideMerge's).
#include "listings/store/ListingsStore.h"

#include "listings/names/Genres.h"
#include "listings/store/GuideMerge.h"
#include "listings/store/ReminderTable.h"
#include "listings/store/SearchTokenizer.h"
#include "listings/store/SqlStatement.h"
#include "listings/store/StreamMatch.h"
#include "listings/store/StoreTransaction.h"
#include "listings/store/StreamLines.h"
#include "listings/store/StreamTable.h"
#include "listings/store/UserData.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

// Run on every open, before any table exists. It makes the meta table that generation() reads, so
// the schema and fold checks work on a file that is still empty. In SQLite, page_size only takes
// effect while the file has no pages yet.
const char *const Pragmas = R"sql(
PRAGMA page_size = 8192;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA journal_size_limit = 67108864;
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER);
)sql";

// The layout of the merged guide; a file of an older one is emptied and filled again from the
// sources (their next update imports them all, as nothing of them is recorded any more).
constexpr qint64 SchemaVersion = 3;
// Run only when createTables finds an older layout. Every guide table goes, and so do the 'guide'
// and 'search' counts. The 'schema' and 'fold' rows in meta stay; Schema then overwrites 'schema'
// with the current number.
const char *const OldTables = R"sql(
DROP TABLE IF EXISTS channel; DROP TABLE IF EXISTS programme; DROP TABLE IF EXISTS source;
DROP TABLE IF EXISTS search_order; DROP TABLE IF EXISTS programme_search;
DROP TABLE IF EXISTS source_channel; DROP TABLE IF EXISTS channel_key; DROP TABLE IF EXISTS stream_channel;
DELETE FROM meta WHERE key IN ('guide', 'search');
)sql";

// Every statement is IF NOT EXISTS, so running this over a file of the current layout only adds
// what is missing. The closing version must equal SchemaVersion, or each open would take the slow
// path. programme_search is a contentless fts5 table: its rowids are search_order ranks, and the
// texts themselves stay in programme. Its 'orvinta' tokenizer must already be registered, which
// open does first.
const char *const Schema = R"sql(
CREATE TABLE IF NOT EXISTS channel(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, names TEXT NOT NULL, icon TEXT, url TEXT, source INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS source_channel(
  source INTEGER NOT NULL, id TEXT NOT NULL, name TEXT NOT NULL, names TEXT NOT NULL, icon TEXT, url TEXT,
  guide_channel TEXT NOT NULL, PRIMARY KEY(source, id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS source_channel_guide ON source_channel(guide_channel);
CREATE TABLE IF NOT EXISTS channel_key(key TEXT NOT NULL, source INTEGER NOT NULL, guide_channel TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS channel_key_key ON channel_key(key);
CREATE INDEX IF NOT EXISTS channel_key_source ON channel_key(source);
CREATE INDEX IF NOT EXISTS channel_key_guide ON channel_key(guide_channel, source);
CREATE TABLE IF NOT EXISTS programme(
  id INTEGER PRIMARY KEY, channel TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER,
  title TEXT NOT NULL, sub_title TEXT, description TEXT, category TEXT, episode_num TEXT, icon TEXT,
  source INTEGER NOT NULL, guide_channel TEXT NOT NULL, shown INTEGER NOT NULL DEFAULT 1);
CREATE INDEX IF NOT EXISTS programme_shown ON programme(guide_channel, shown, start);
CREATE INDEX IF NOT EXISTS programme_source ON programme(source);
CREATE TABLE IF NOT EXISTS source(
  id INTEGER PRIMARY KEY, address TEXT UNIQUE NOT NULL, etag TEXT, last_modified TEXT, checked INTEGER, imported INTEGER,
  channels INTEGER, programmes INTEGER, skipped INTEGER, rank INTEGER);
CREATE TABLE IF NOT EXISTS search_order(rank INTEGER PRIMARY KEY, programme INTEGER NOT NULL, start INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS search_order_start ON search_order(start);
CREATE VIRTUAL TABLE IF NOT EXISTS programme_search USING fts5(title, sub_title, description, content='', tokenize='orvinta');
INSERT OR REPLACE INTO meta(key, value) VALUES('schema', 3);
)sql";

// Pages and the search index follow this count.
const char *const GuideChanged = "INSERT INTO meta(key, value) VALUES('guide', 1) ON CONFLICT(key) DO UPDATE SET value = value + 1";
// A title's other airings are read in time order from the index alone, so that a page reads only
// the index entries it lists. On a
// large guide it is built in the background with the search index, never when a page opens the
// file; until then the older index by title serves.
const char *const AiringsIndex = "CREATE INDEX IF NOT EXISTS programme_airing ON programme(title, shown, start, guide_channel, stop, sub_title);"
                                 "DROP INDEX IF EXISTS programme_title;";
// The test is on max(id), not on a row count. A file whose highest programme id is 250000 counts
// as large, so opening it does not build the airings index and leaves that to rebuildSearchIndex.
constexpr qint64 AiringsIndexAtOpen = 100000;

using Statement = SqlStatement;

// The PROGRAMME_COLUMNS from `at` on.
ListingsStore::Programme programmeFrom(const Statement &row, int at = 0)
{
    // Reads ten columns in the PROGRAMME_COLUMNS order: id, guide channel, start, stop, title, sub
    // title, description, category, episode, channel name. nowAndNext relies on that same width of
    // 10.
    ListingsStore::Programme p;
    p.id = row.integerAt(at);
    p.channel = row.textAt(at + 1);
    p.start = row.integerAt(at + 2);
    // A NULL stop leaves p.stop as Programme's default. The SQL elsewhere treats a missing stop as
    // start + 1.
    if (!row.isNullAt(at + 3))
        p.stop = row.integerAt(at + 3);
    p.title = row.textAt(at + 4);
    p.subTitle = row.textAt(at + 5);
    p.desc = row.textAt(at + 6);
    p.category = row.textAt(at + 7);
    p.episodeNum = row.textAt(at + 8);
    p.channelName = row.textAt(at + 9);
    return p;
}

// Backs the SQL function orvinta_genre(category). A NULL category becomes an empty string before
// genreOf sees it. The genre's id is returned as Latin-1 text, and SQLITE_TRANSIENT makes SQLite
// copy it because `id` is destroyed on return.
void genreFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    const QByteArray id = genreOf(QString::fromUtf8(text ? text : "")).id.toLatin1();
    sqlite3_result_text(context, id.constData(), int(id.size()), SQLITE_TRANSIENT);
}

// A programme's channel on the pages is its guide channel.
#define PROGRAMME_COLUMNS \
    "p.id, p.guide_channel, p.start, p.stop, p.title, p.sub_title, p.description, p.category, p.episode_num, c.name"

} // namespace

// Only keeps the path; nothing touches the disk until open().
ListingsStore::ListingsStore(QString path) : m_path(std::move(path)) {}

// The helper tables were built on m_db, so they are destroyed before the connection closes.
// sqlite3_close_v2 on a null handle does nothing, so a store that was never opened is handled too.
ListingsStore::~ListingsStore()
{
    m_reminders.reset();
    m_streams.reset();
    m_lines.reset();
    sqlite3_close_v2(m_db);
}

bool ListingsStore::open(QString *error)
{
    if (m_db)
        return true;
    // The folder must exist before SQLITE_OPEN_CREATE can make the file in it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a handle even when it fails. Its message is read from that
        // handle before it is closed.
        if (error)
            *error = QStringLiteral("无法打开节目单数据库 %1：%2").arg(m_path, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // Only called after createTables has succeeded, because it reads the programme table. A failed
    // prepare counts as "not large", which means the index gets built.
    auto largeGuide = [this] {
        Statement row(prepare("SELECT coalesce(max(id), 0) FROM programme"));
        return row && row.nextRow() && row.integerAt(0) > AiringsIndexAtOpen;
    };
    // A category's genre as the pages show it, for the search's limit.
    const bool genre = sqlite3_create_function(m_db, "orvinta_genre", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                               genreFunction, nullptr, nullptr) == SQLITE_OK;
    QString userError;
    // The conditions short-circuit, so a later step runs only after the earlier ones succeed. When
    // the attach gave no message of its own, SQLite's last error is reported instead.
    if (!genre || !registerSearchTokenizer(m_db) || !exec(Pragmas) || !exec(MapForReading)
        || !userdata::attach(m_db, m_path, &userError)) {
        if (error)
            *error = QStringLiteral("无法打开用户数据文件 %1：%2").arg(userdata::pathFor(m_path), userError.isEmpty() ? lastError() : userError);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // On a small guide the airings index is made here, and the same SQL drops the older
    // programme_title index.
    if (!createTables() || !exec(StreamTable::Schema) || (!largeGuide() && !exec(AiringsIndex))) {
        if (error)
            *error = QStringLiteral("无法打开节目单数据库 %1：%2").arg(m_path, lastError());
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    m_streams = std::make_unique<StreamTable>(m_db);
    m_lines = std::make_unique<StreamLines>(m_db);
    // An index made with another folding would disagree with the plain scan: until it is made
    // again (the updater does so when it finds it out of date), search scans.
    if (generation("fold") != SearchFoldVersion) {
        const QByteArray sql = "DELETE FROM meta WHERE key = 'search';"
                               " INSERT OR REPLACE INTO meta(key, value) VALUES('fold', "
            + QByteArray::number(SearchFoldVersion) + ");";
        // If this transaction cannot start or its write fails, open still succeeds. The 'fold' row
        // is then still different on the next open, so the step is tried again.
        StoreTransaction fold(m_db, StoreTransaction::File::Guide);
        if (fold && exec(sql.constData()))
            fold.commit();
    }
    return true;
}

// The fast path checks the version and three tables without taking a write lock. Otherwise the
// version is read again inside the transaction. A version of 0 still counts as older when a
// programme table with an id column exists, which marks a file from before the 'schema' key.
// Examples: version 0 and no programme table means a new file, so only Schema runs. Version 2 runs
// OldTables and then Schema. Version 3 with search_order missing runs only Schema, which adds what
// is lacking.
bool ListingsStore::createTables()
{
    // A file of this layout has them all: opened while an import writes, it waits for nothing.
    auto has = [this](const char *table) {
        // With a null column name, sqlite3_table_column_metadata only reports whether the table
        // exists.
        return sqlite3_table_column_metadata(m_db, "main", table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (generation("schema") == SchemaVersion && has("programme") && has("source") && has("search_order"))
        return true;
    StoreTransaction tables(m_db, StoreTransaction::File::Guide);
    if (!tables)
        return false;
    const qint64 version = generation("schema");
    const bool older = version != SchemaVersion
        && (version != 0 || sqlite3_table_column_metadata(m_db, "main", "programme", "id", nullptr, nullptr, nullptr, nullptr, nullptr) == SQLITE_OK);
    return (!older || exec(OldTables)) && exec(Schema) && tables.commit();
}

// Writes one source's fetch record, looked up by row id. The programme count comes from the
// argument, not from record.counts. The address and rank are left unchanged.
bool ListingsStore::saveImported(qint64 sourceId, const Source &record, qint64 programmes) const
{
    Statement save(prepare("UPDATE source SET etag = ?2, last_modified = ?3, checked = ?4, imported = ?5, channels = ?6,"
                           " programmes = ?7, skipped = ?8 WHERE id = ?1"));
    if (!save)
        return false;
    save.bindAt(1, sourceId);
    save.bindAt(2, record.etag);
    save.bindAt(3, record.lastModified);
    save.bindAt(4, record.checked);
    save.bindAt(5, record.imported);
    save.bindAt(6, qint64(record.counts.channels));
    save.bindAt(7, programmes);
    save.bindAt(8, qint64(record.counts.skipped));
    return save.execute();
}

// sqlite3_exec runs every ;-separated statement in turn and stops at the first failure. Its
// message stays available to lastError().
bool ListingsStore::exec(const char *sql) const
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlStatement ListingsStore::prepare(const char *sql) const
{
    return SqlStatement(m_db, sql);
}

// Returns an empty string when there is no connection.
QString ListingsStore::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

// A missing key and a failed prepare both give 0, and callers read 0 as "never written".
qint64 ListingsStore::generation(const char *key) const
{
    Statement row(prepare("SELECT value FROM meta WHERE key = ?1"));
    if (!row)
        return 0;
    row.bindAt(1, QString::fromLatin1(key));
    return row.nextRow() ? row.integerAt(0) : 0;
}

// PASSIVE copies whatever WAL frames it can without waiting for readers or writers.
bool ListingsStore::checkpoint()
{
    return m_db && exec("PRAGMA wal_checkpoint(PASSIVE)");
}

// The stop callback runs every 100 SQLite instructions. A true result interrupts the running
// statement, so exec fails and the whole rebuild reports false. The handler keeps a pointer to
// `stop`, so it must be removed before this function returns. The unary + turns the captureless
// lambda into the plain function pointer SQLite needs, and the const_cast only satisfies its void*
// parameter.
bool ListingsStore::rebuildSearchIndex(const std::function<bool()> &stop)
{
    const UnmappedForWriting unmapped(*this);
    if (!unmapped)
        return false;
    StoreTransaction rebuild(m_db, StoreTransaction::File::Guide);
    if (!rebuild)
        return false;
    if (stop)
        sqlite3_progress_handler(m_db, 100, +[](void *asked) {
            // search_order is emptied, and rank is its INTEGER PRIMARY KEY. Rows inserted in
            // start, id order therefore get ranks that rise with start time. The fts rowid is that
            // same rank. A contentless fts5 table takes no ordinary DELETE, so it is dropped and
            // made again. The 'search' count is set to the current 'guide' count, which makes
            // searchReady true.
            return (*static_cast<const std::function<bool()> *>(asked))() ? 1 : 0;
        }, const_cast<std::function<bool()> *>(&stop));
    // Ranks follow the start times, so a search reads the index in time order and stops early.
    const bool ok = exec(AiringsIndex) && exec("DELETE FROM search_order;"
                         "DROP TABLE programme_search;"
                         "CREATE VIRTUAL TABLE programme_search USING fts5(title, sub_title, description,"
                         " content='', tokenize='orvinta');"
                         "INSERT INTO search_order(programme, start) SELECT id, start FROM programme WHERE shown = 1"
                         " ORDER BY start, id;"
                         "INSERT INTO programme_search(rowid, title, sub_title, description)"
                         " SELECT o.rank, p.title, p.sub_title, p.description FROM search_order o"
                         " JOIN programme p ON p.id = o.programme ORDER BY o.rank;"
                         "INSERT OR REPLACE INTO meta(key, value)"
                         " VALUES('search', (SELECT coalesce(max(value), 0) FROM meta WHERE key = 'guide'));")
        && rebuild.commit();
    // The handler is removed before the rollback, so a stop request cannot interrupt the rollback
    // itself.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    // On any failure, a stop included, the rollback undoes the partial rebuild. The old index and
    // its 'search' count stay as they were.
    rebuild.rollback();
    return ok;
}

// Every guide change raises 'guide' through GuideChanged. For example, guide at 7 and search at 6
// means the index is stale and searches scan until the next rebuild.
bool ListingsStore::searchReady() const
{
    return generation("search") == generation("guide");
}

// The end bounds and genre keep SearchQuery's defaults.
QList<ListingsStore::Programme> ListingsStore::search(const QString &query, qint64 from, int limit) const
{
    return search(SearchQuery{.text = query, .from = from, .limit = limit});
}

namespace {

// The limits every search shares, after its match: ?2 the earliest start, ?4 and ?5 the end's
// bounds (NULL for none), ?6 a genre (empty for all).
#define SEARCH_LIMITS \
    " AND (?4 IS NULL OR coalesce(p.stop, p.start + 1) > ?4) AND (?5 IS NULL OR coalesce(p.stop, p.start + 1) <= ?5)" \
    " AND (coalesce(?6, '') = '' OR orvinta_genre(p.category) = ?6)"
// Ranks rise with start time, so "rowid >= the first rank starting at or after ?2" is the same as
// "start >= ?2", and it is found through the search_order_start index. Example: ranks 1..5 start
// at 100..500 and from is 250; the minimum rank is 3, so rowids 3..5 remain. When nothing starts
// that late, min() is NULL and the coalesce to the largest int64 leaves no rows.
const char *const IndexSearch =
    " FROM programme_search s JOIN search_order o ON o.rank = s.rowid JOIN programme p ON p.id = o.programme"
    " LEFT JOIN channel c ON c.id = p.guide_channel WHERE programme_search MATCH ?1"
    " AND s.rowid >= coalesce((SELECT min(rank) FROM search_order WHERE start >= ?2), 9223372036854775807)" SEARCH_LIMITS;
// While the index is being rebuilt: a plain scan.
const char *const ScanSearch =
    " FROM programme p LEFT JOIN channel c ON c.id = p.guide_channel"
    " WHERE p.shown = 1 AND p.start >= ?2 AND (instr(orvinta_fold(p.title), ?1) OR instr(orvinta_fold(p.sub_title), ?1)"
    " OR instr(orvinta_fold(p.description), ?1))" SEARCH_LIMITS;

} // namespace

// Chooses index or scan on every call. In index mode, ordering by rowid is time order, so LIMIT
// can stop early. An empty match returns no rows without running the statement. The limit is ?3
// and the offset is ?7; as in SQLite, a negative LIMIT means no limit.
QList<ListingsStore::Programme> ListingsStore::search(const SearchQuery &query) const
{
    QList<Programme> found;
    if (!m_db)
        return found;
    const bool indexed = searchReady();
    // One phrase for the index (the tokenizer makes it the pairs of the query's letters); the
    // folded text for the scan.
    const QString match = indexed ? searchPhrase(query.text) : searchFolded(query.text);
    const QByteArray sql = "SELECT " PROGRAMME_COLUMNS + QByteArray(indexed ? IndexSearch : ScanSearch)
        + (indexed ? " ORDER BY s.rowid" : " ORDER BY p.start") + " LIMIT ?3 OFFSET ?7";
    Statement rows(prepare(sql.constData()));
    if (!rows || match.isEmpty())
        return found;
    rows.bindAt(1, match);
    rows.bindAt(2, query.from);
    rows.bindAt(3, qint64(query.limit));
    rows.bindAt(4, query.endsAfter);
    rows.bindAt(5, query.endedBy);
    rows.bindAt(6, query.genre);
    rows.bindAt(7, qint64(query.offset));
    while (rows.nextRow())
        found.append(programmeFrom(rows));
    return found;
}

// The inner LIMIT stops reading at `cap` rows, so the result is min(matches, cap). For example,
// 5000 matches with cap 1000 gives 1000. There is no ordering and no offset, because only the
// count matters.
int ListingsStore::searchCount(const SearchQuery &query, int cap) const
{
    if (!m_db)
        return 0;
    const bool indexed = searchReady();
    const QString match = indexed ? searchPhrase(query.text) : searchFolded(query.text);
    const QByteArray sql = "SELECT count(*) FROM (SELECT 1" + QByteArray(indexed ? IndexSearch : ScanSearch) + " LIMIT ?3)";
    Statement row(prepare(sql.constData()));
    if (!row || match.isEmpty())
        return 0;
    row.bindAt(1, match);
    row.bindAt(2, query.from);
    row.bindAt(3, qint64(cap));
    row.bindAt(4, query.endsAfter);
    row.bindAt(5, query.endedBy);
    row.bindAt(6, query.genre);
    return row.nextRow() ? int(row.integerAt(0)) : 0;
}

// Names are stored joined by newlines and split again here. Without countProgrammes, a constant 0
// stands in and the per-channel subquery is skipped. Ties on name are ordered by id, so the order
// is stable.
QList<ListingsStore::Channel> ListingsStore::channels(bool countProgrammes) const
{
    QList<Channel> list;
    Statement rows(prepare(countProgrammes ? "SELECT c.id, c.name, c.names, c.url,"
                                             " (SELECT count(*) FROM programme p WHERE p.guide_channel = c.id AND p.shown = 1)"
                                             " FROM channel c ORDER BY c.name, c.id"
                                           : "SELECT c.id, c.name, c.names, c.url, 0 FROM channel c ORDER BY c.name, c.id"));
    if (!rows)
        return list;
    while (rows.nextRow())
        list.append({rows.textAt(0), rows.textAt(1), rows.textAt(2).split(u'\n'), rows.textAt(3), int(rows.integerAt(4))});
    return list;
}

// The programme count is always 0 here.
std::optional<ListingsStore::Channel> ListingsStore::channel(const QString &id) const
{
    Statement row(prepare("SELECT id, name, names, url FROM channel WHERE id = ?1"));
    if (!row)
        return std::nullopt;
    row.bindAt(1, id);
    if (!row.nextRow())
        return std::nullopt;
    return Channel{row.textAt(0), row.textAt(1), row.textAt(2).split(u'\n'), row.textAt(3), 0};
}

// One statement serves every key lookup and is reset before each rebind. DISTINCT folds a key that
// several sources map to the same guide channel. The lambda holds `rows` by reference, so it is
// only used during the ::matchChannel call.
ChannelMatch ListingsStore::matchChannel(const QString &idKey, const QList<QStringList> &nameKeys) const
{
    Statement rows(prepare("SELECT DISTINCT guide_channel FROM channel_key WHERE key = ?1"));
    if (!rows)
        return {};
    return ::matchChannel(idKey, nameKeys, [&rows](const QString &key) {
        QStringList channels;
        rows.reset();
        rows.bindAt(1, key);
        while (rows.nextRow())
            channels << rows.textAt(0);
        return channels;
    });
}

// Each icon is paired with its source's address. That address column is NULL when the channel's
// source row no longer exists, because of the LEFT JOIN.
QHash<QString, ListingsStore::ChannelIcon> ListingsStore::channelIcons() const
{
    QHash<QString, ChannelIcon> icons;
    Statement rows(prepare("SELECT c.id, c.icon, s.address FROM channel c LEFT JOIN source s ON s.id = c.source"
                           " WHERE c.icon IS NOT NULL AND c.icon <> ''"));
    while (rows && rows.nextRow())
        icons.insert(rows.textAt(0), {rows.textAt(1), rows.textAt(2)});
    return icons;
}

// The ids go in as one JSON array. An id with no shown programmes still gets 0, and a repeated id
// keeps a single entry in the hash. An empty list returns before anything is bound.
QHash<QString, int> ListingsStore::programmeCounts(const QStringList &channels) const
{
    QHash<QString, int> counts;
    Statement rows(prepare("SELECT j.value, (SELECT count(*) FROM programme p WHERE p.guide_channel = j.value AND p.shown = 1)"
                           " FROM json_each(?1) j"));
    if (!rows || channels.isEmpty())
        return counts;
    rows.bindAt(1, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(channels)).toJson(QJsonDocument::Compact)));
    while (rows.nextRow())
        counts.insert(rows.textAt(0), int(rows.integerAt(1)));
    return counts;
}

// A programme is taken when it overlaps [from, to): it starts before `to` and its end, or start +
// 1, is after `from`. The extra bound of one day keeps the scan of the (guide_channel, shown,
// start) index short. Example, with from = 1000000: a programme that starts at 990000 and ends at
// 1001000 is listed, but one that starts at 900000 and runs past `from` is not.
QList<ListingsStore::Programme> ListingsStore::programmes(const QString &channel, qint64 from, qint64 to) const
{
    QList<Programme> list;
    Statement rows(prepare("SELECT " PROGRAMME_COLUMNS " FROM programme p LEFT JOIN channel c ON c.id = p.guide_channel"
                           " WHERE p.guide_channel = ?1 AND p.shown = 1 AND p.start < ?3 AND coalesce(p.stop, p.start + 1) > ?2"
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

// Sub title, description and episode are read as NULL so the rows stay small.
QHash<QString, QList<ListingsStore::Programme>> ListingsStore::programmes(const QStringList &channels, qint64 from,
                                                                           qint64 to) const
{
    QHash<QString, QList<Programme>> all;
    // The ids go in as one JSON array, so that a page of channels is one statement whatever its size.
    Statement rows(prepare("SELECT p.id, p.guide_channel, p.start, p.stop, p.title, NULL, NULL, p.category, NULL, c.name"
                           " FROM json_each(?1) j CROSS JOIN programme p"
                           " LEFT JOIN channel c ON c.id = p.guide_channel"
                           " WHERE p.guide_channel = j.value AND p.shown = 1 AND p.start < ?3"
                           " AND coalesce(p.stop, p.start + 1) > ?2 AND p.start > ?2 - 86400 ORDER BY j.key, p.start"));
    if (!rows || channels.isEmpty())
        return all;
    // Rows come grouped by j.key, the channel's place in the input. A new list is looked up only
    // when the channel changes, and `list` is reset from all[] before anything else is inserted.
    rows.bindAt(1, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(channels)).toJson(QJsonDocument::Compact)));
    rows.bindAt(2, from);
    rows.bindAt(3, to);
    QList<Programme> *list = nullptr;
    while (rows.nextRow()) {
        Programme p = programmeFrom(rows);
        if (!list || list->constFirst().channel != p.channel)
            list = &all[p.channel];
        list->append(std::move(p));
    }
    return all;
}

// The three counts are, in order, channels, programmes and skipped.
std::optional<ListingsStore::Source> ListingsStore::source(const QString &address) const
{
    Statement row(prepare("SELECT address, etag, last_modified, checked, imported, channels, programmes, skipped"
                          " FROM source WHERE address = ?1"));
    if (!row)
        return std::nullopt;
    row.bindAt(1, address);
    if (!row.nextRow())
        return std::nullopt;
    return Source{row.textAt(0), row.textAt(1), row.textAt(2), row.integerAt(3), row.integerAt(4),
                  {int(row.integerAt(5)), int(row.integerAt(6)), int(row.integerAt(7))}};
}

// An address with no row updates nothing.
bool ListingsStore::markChecked(const QString &address, qint64 when)
{
    Statement update(prepare("UPDATE source SET checked = ?2 WHERE address = ?1"));
    if (!update)
        return false;
    update.bindAt(1, address);
    update.bindAt(2, when);
    return update.execute();
}

// Each list holds at most `limit` names, taking only the first line of each. A favourite whose
// channel has left the guide uses its stored names. Played names follow source rank, and unranked
// sources come after ranked ones through 1000000 + id. Empty names are skipped, so a list can come
// out shorter than `limit`.
ListingsStore::AskedNames ListingsStore::askedChannelNames(int limit) const
{
    AskedNames names;
    Statement mine(prepare("SELECT coalesce(c.name, f.names) FROM favourite f LEFT JOIN channel c ON c.id = f.channel"
                           " ORDER BY f.position LIMIT ?1"));
    Statement played(prepare("SELECT CASE WHEN sc.tvg_name <> '' THEN sc.tvg_name ELSE sc.name END FROM stream_channel sc"
                             " JOIN source s ON s.id = sc.source ORDER BY coalesce(s.rank, 1000000 + s.id), sc.position"
                             " LIMIT ?1"));
    for (auto [rows, into] : {std::pair{&mine, &names.mine}, std::pair{&played, &names.played}}) {
        if (!*rows)
            continue;
        rows->bindAt(1, qint64(limit));
        while (rows->nextRow())
            if (const QString name = rows->textAt(0).section(u'\n', 0, 0).trimmed(); !name.isEmpty())
                *into << name;
    }
    return names;
}

// Returns 0 when the query cannot run.
int ListingsStore::channelCount() const
{
    Statement row(prepare("SELECT count(*) FROM channel"));
    return row && row.nextRow() ? int(row.integerAt(0)) : 0;
}

// Counts every row, hidden (shown = 0) ones included.
qint64 ListingsStore::programmeCount() const
{
    Statement row(prepare("SELECT count(*) FROM programme"));
    return row && row.nextRow() ? row.integerAt(0) : 0;
}

// Row layout: 0 is the channel id and 1 its name. Column 2 flags the on-air programme, whose
// columns are 3..12. Column 13 (3 + Width) flags the next programme, whose columns are 14..23. A
// programme with a NULL stop is never on air, because NULL > ?1 is not true.
QList<ListingsStore::NowAndNext> ListingsStore::nowAndNext(qint64 now) const
{
    QList<NowAndNext> list;
    // One statement for every channel: each finds its two rows by the (guide_channel, shown, start) index.
    // The page shows a title and its times: the texts after the title are not read, so a long
    // description's overflow pages are never touched.
#define NOW_COLUMNS(p) #p ".id, " #p ".guide_channel, " #p ".start, " #p ".stop, " #p ".title, NULL, NULL, NULL, NULL, c.name"
    Statement rows(prepare(
        "SELECT c.id, c.name, a.id IS NOT NULL, " NOW_COLUMNS(a) ", b.id IS NOT NULL, " NOW_COLUMNS(b) " FROM channel c"
        " LEFT JOIN programme a ON a.id = (SELECT p.id FROM programme p WHERE p.guide_channel = c.id AND p.shown = 1"
        "  AND p.start <= ?1 AND p.start > ?1 - 86400 AND p.stop > ?1 ORDER BY p.start DESC LIMIT 1)"
        " LEFT JOIN programme b ON b.id = (SELECT p.id FROM programme p WHERE p.guide_channel = c.id AND p.shown = 1"
        "  AND p.start > ?1 ORDER BY p.start LIMIT 1)"
        " ORDER BY c.name, c.id"));
#undef NOW_COLUMNS
    if (!rows)
        return list;
    rows.bindAt(1, now);
    constexpr int Width = 10; // the columns of one programme, as programmeFrom reads them
    while (rows.nextRow()) {
        // Each channel gets an entry, even with neither programme.
        NowAndNext &row = list.emplaceBack(NowAndNext{rows.textAt(0), rows.textAt(1), std::nullopt, std::nullopt});
        if (rows.integerAt(2))
            row.onAir = programmeFrom(rows, 3);
        if (rows.integerAt(3 + Width))
            row.next = programmeFrom(rows, 4 + Width);
    }
    return list;
}

// Made on first use. Returns null while the store is not open.
ReminderTable *ListingsStore::reminders()
{
    if (!m_reminders && m_db)
        m_reminders.reset(new ReminderTable(m_db));
    return m_reminders.get();
}

// Many sources, one guide: changes the user makes to it, each in one transaction.

bool ListingsStore::setSourceOrder(const QStringList &addresses)
{
    // `addresses` is the whole new order. A source missing from it is cleared from the guide, and
    // its stream channels and its row are deleted. Every other source takes its index as rank. A
    // NULL old rank never equals the place, so such a source is always ranked. Example: A (rank
    // 0), B (rank 1), C and [B, A] gives C removed, B at 0, A at 1. A reorder also settles every
    // channel that sources share.
    StoreTransaction order(m_db, StoreTransaction::File::Guide);
    if (!order)
        return false;
    GuideMerge merge(m_db, nullptr);
    QSet<QString> touched;
    bool reordered = false;
    bool ok = true;
    {
        QList<std::tuple<qint64, QString, std::optional<qint64>>> sources;
        Statement rows(prepare("SELECT id, address, rank FROM source"));
        ok = bool(rows);
        while (ok && rows.nextRow())
            sources.append({rows.integerAt(0), rows.textAt(1), rows.optionalIntegerAt(2)});
        Statement drop(prepare("DELETE FROM source WHERE id = ?1"));
        Statement dropStreams(prepare("DELETE FROM stream_channel WHERE source = ?1"));
        Statement rank(prepare("UPDATE source SET rank = ?2 WHERE id = ?1"));
        ok = ok && drop && dropStreams && rank;
        for (const auto &[id, address, oldRank] : sources) {
            if (!ok)
                break;
            // indexOf gives -1 for an address that is not listed.
            const qint64 place = addresses.indexOf(address);
            if (place < 0) {
                drop.bindAt(1, id);
                dropStreams.bindAt(1, id);
                ok = merge.clearSource(id, touched) && dropStreams.execute() && drop.execute();
            } else if (oldRank != place) {
                rank.bindAt(1, id);
                rank.bindAt(2, place);
                ok = rank.execute();
                reordered = true;
            }
        }
    }
    if (ok && reordered)
        touched.unite(merge.sharedChannels());
    return ok && merge.settle(touched) && StreamMatch::rematch(m_db) && exec(GuideChanged) && order.commit();
}

// Within each guide channel, feeds follow source rank with unranked sources last. The first feed
// is therefore the highest source's, which joinChannels relies on.
QHash<QString, QList<ListingsStore::Feed>> ListingsStore::feeds() const
{
    QHash<QString, QList<Feed>> all;
    Statement rows(prepare("SELECT sc.guide_channel, s.address, sc.id, sc.name FROM source_channel sc"
                           " JOIN source s ON s.id = sc.source ORDER BY coalesce(s.rank, 1000000 + s.id)"));
    while (rows && rows.nextRow())
        all[rows.textAt(0)].append({rows.textAt(1), rows.textAt(2), rows.textAt(3)});
    return all;
}

namespace {
// Matches the pair in either order, so a choice is found however it was stored.
const char *const ForgetChoice = "DELETE FROM channel_choice WHERE (a_source = ?1 AND a_id = ?2 AND b_source = ?3 AND b_id = ?4)"
                                 " OR (a_source = ?3 AND a_id = ?4 AND b_source = ?1 AND b_id = ?2)";
const char *const KeepChoice = "INSERT INTO channel_choice(joined, a_source, a_id, b_source, b_id) VALUES(?5, ?1, ?2, ?3, ?4)";

// Forgets the user's choice between two sources' channels, and keeps a new one when asked.
bool rechoose(const ListingsStore::Feed &a, const ListingsStore::Feed &b, std::optional<bool> joined, SqlStatement &forget,
              SqlStatement &choose)
{
    for (SqlStatement *s : {&forget, &choose}) {
        s->bindAt(1, a.source);
        s->bindAt(2, a.id);
        s->bindAt(3, b.source);
        s->bindAt(4, b.id);
    }
    if (!forget.execute())
        return false;
    if (!joined)
        return true;
    choose.bindAt(5, qint64(*joined));
    return choose.execute();
}
} // namespace

// Runs in two steps. First, a user-file transaction forgets every choice between the two channels'
// feeds and keeps "joined" between their top feeds. Second, the guide is moved. The choice is
// committed first, so a busy guide gives Later while the choice is already kept. Example: A has
// feeds from s1 and s3, B from s2; the pairs (s1, s2) and (s3, s2) are forgotten, then (s1, s2) is
// kept as joined.
GuideEdit ListingsStore::joinChannels(const QString &channel, const QString &other)
{
    const QHash<QString, QList<Feed>> all = feeds();
    const QList<Feed> one = all.value(channel), two = all.value(other);
    if (channel == other || one.isEmpty() || two.isEmpty())
        return GuideEdit::Failed;
    {
        // Kept between the two highest sources' channels; the re-import of either finds the other.
        StoreTransaction choice(m_db, StoreTransaction::File::User);
        Statement forget(prepare(ForgetChoice)), choose(prepare(KeepChoice));
        bool ok = choice && forget && choose;
        for (const Feed &a : one)
            for (const Feed &b : two)
                ok = ok && rechoose(a, b, std::nullopt, forget, choose);
        if (!ok || !rechoose(one[0], two[0], true, forget, choose) || !choice.commit())
            return GuideEdit::Failed;
    }
    // Waits only briefly for the guide's write lock.
    StoreTransaction join(m_db, StoreTransaction::File::Guide, StoreTransaction::BriefWaitMs);
    if (!join)
        return join.wasBusy() ? GuideEdit::Later : GuideEdit::Failed;
    GuideMerge merge(m_db, nullptr);
    bool ok = true;
    // Everything under `other` is moved to `channel` before settle merges the two.
    for (const char *sql : {"UPDATE source_channel SET guide_channel = ?1 WHERE guide_channel = ?2",
                            "UPDATE channel_key SET guide_channel = ?1 WHERE guide_channel = ?2",
                            "UPDATE programme SET guide_channel = ?1 WHERE guide_channel = ?2"}) {
        Statement move(prepare(sql));
        ok = ok && move;
        if (!ok)
            break;
        move.bindAt(1, channel);
        move.bindAt(2, other);
        ok = move.execute();
    }
    ok = ok && merge.settle({channel, other}) && StreamMatch::rematch(m_db) && exec(GuideChanged) && join.commit();
    return ok ? GuideEdit::Done : GuideEdit::Failed;
}

// Requires a channel with at least two feeds, one of which is `feed`. That feed is kept as "not
// joined" with each other member, then moved to a fresh guide channel of its own, and both
// channels are settled.
GuideEdit ListingsStore::splitChannel(const QString &channel, const Feed &feed)
{
    const QList<Feed> members = feeds().value(channel);
    const bool member = std::any_of(members.cbegin(), members.cend(),
                                    [&](const Feed &f) { return f.source == feed.source && f.id == feed.id; });
    if (members.size() < 2 || !member)
        return GuideEdit::Failed;
    {
        StoreTransaction choice(m_db, StoreTransaction::File::User);
        Statement forget(prepare(ForgetChoice)), choose(prepare(KeepChoice));
        bool ok = choice && forget && choose;
        for (const Feed &other : members)
            if (other.source != feed.source || other.id != feed.id)
                ok = ok && rechoose(feed, other, false, forget, choose);
        if (!ok || !choice.commit())
            return GuideEdit::Failed;
    }
    StoreTransaction split(m_db, StoreTransaction::File::Guide, StoreTransaction::BriefWaitMs);
    if (!split)
        return split.wasBusy() ? GuideEdit::Later : GuideEdit::Failed;
    GuideMerge merge(m_db, nullptr);
    Statement sourceId(prepare("SELECT id FROM source WHERE address = ?1"));
    bool ok = bool(sourceId);
    if (ok) {
        // A Feed names its source by address, so the row id is looked up here.
        sourceId.bindAt(1, feed.source);
        ok = sourceId.nextRow();
    }
    if (ok) {
        const qint64 source = sourceId.integerAt(0);
        const QString own = merge.freshChannel(source, feed.id);
        ok = merge.ok() && merge.moveChannel(source, feed.id, own) && merge.settle({channel, own});
    }
    ok = ok && StreamMatch::rematch(m_db) && exec(GuideChanged) && split.commit();
    return ok ? GuideEdit::Done : GuideEdit::Failed;
}

// The one-second window returns the programmes that overlap `start`, and only an exact start is
// kept.
std::optional<ListingsStore::Programme> ListingsStore::programmeAt(const QString &channel, qint64 start) const
{
    for (const Programme &p : programmes(channel, start, start + 1))
        if (p.start == start)
            return p;
    return std::nullopt;
}

// Besides id and channel name, only columns held by programme_airing are read, so the index can
// serve the search. Results are in time order and limited to `limit`.
QList<ListingsStore::Programme> ListingsStore::airings(const QString &title, int limit) const
{
    QList<Programme> list;
    // The columns the index holds: a listed airing has no description, category or episode.
    Statement rows(prepare("SELECT p.id, p.guide_channel, p.start, p.stop, p.title, p.sub_title, NULL, NULL, NULL, c.name"
                           " FROM programme p LEFT JOIN channel c ON c.id = p.guide_channel"
                           " WHERE p.title = ?1 AND p.shown = 1 ORDER BY p.start, p.guide_channel LIMIT ?2"));
    if (!rows)
        return list;
    rows.bindAt(1, title);
    rows.bindAt(2, qint64(limit));
    while (rows.nextRow())
        list.append(programmeFrom(rows));
    return list;
}

// Resolves the stored favourites to current guide ids in position order and drops duplicates. A
// favourite not found by id or by name is left out. The name lookup is built only when at least
// one favourite is missing by id.
QStringList ListingsStore::favourites() const
{
    QStringList ids;
    // Most are found by their id; only one the guide lacks by id is looked for by its names.
    Statement rows(prepare("SELECT f.channel, f.names, c.id IS NOT NULL FROM favourite f"
                           " LEFT JOIN channel c ON c.id = f.channel ORDER BY f.position"));
    if (!rows)
        return ids;
    struct Kept
    {
        QString id;
        bool known;
        QStringList names;
    };
    QList<Kept> kept;
    bool lost = false;
    while (rows.nextRow()) {
        const bool known = rows.integerAt(2) != 0;
        kept.append({rows.textAt(0), known, known ? QStringList() : rows.textAt(1).split(u'\n', Qt::SkipEmptyParts)});
        lost = lost || !known;
    }
    // The source gave a channel another id: its names find it, the first channel by name that has one.
    QList<Channel> guide;
    QHash<QString, qsizetype> byName;
    if (lost) {
        guide = channels(false);
        // Filled from last to first, so an earlier channel in name order overwrites a later one.
        // For example, "News" on guide[5] and guide[2] maps to 2.
        for (qsizetype i = guide.size() - 1; i >= 0; --i)
            for (const QString &name : guide[i].names)
                byName.insert(name, i);
    }
    for (const Kept &each : kept) {
        QString found = each.known ? each.id : QString();
        qsizetype first = guide.size();
        // Takes the smallest index over all of this favourite's names.
        for (const QString &name : each.names)
            first = std::min(first, byName.value(name, guide.size()));
        if (first < guide.size())
            found = guide[first].id;
        if (!found.isEmpty() && !ids.contains(found))
            ids << found;
    }
    return ids;
}

// Turning off deletes by id. When nothing matched, rows are deleted whose stored names share any
// name with the channel's current names. Turning on needs a channel the guide knows: it returns
// false for an unknown one, and true without change when the channel is already a favourite. A new
// favourite goes last, at max(position) + 1, which is 1 on an empty table.
bool ListingsStore::setFavourite(const QString &channel, bool on)
{
    if (!on) {
        Statement remove(prepare("DELETE FROM favourite WHERE channel = ?1"));
        if (!remove)
            return false;
        remove.bindAt(1, channel);
        if (!remove.execute())
            return false;
        if (remove.changes() > 0)
            return true;
        // Kept under the id it had before: removed by its names.
        const std::optional<Channel> known = this->channel(channel);
        if (!known)
            return true;
        Statement byName(prepare("SELECT channel, names FROM favourite"));
        QStringList gone;
        while (byName && byName.nextRow())
            for (const QString &name : byName.textAt(1).split(u'\n', Qt::SkipEmptyParts))
                if (known->names.contains(name))
                    gone << byName.textAt(0);
        for (const QString &id : gone) {
            Statement drop(prepare("DELETE FROM favourite WHERE channel = ?1"));
            drop.bindAt(1, id);
            drop.execute();
        }
        return true;
    }
    const std::optional<Channel> known = this->channel(channel);
    if (!known || favourites().contains(channel))
        return known.has_value();
    Statement add(prepare("INSERT OR REPLACE INTO favourite(channel, names, position)"
                          " VALUES(?1, ?2, (SELECT coalesce(max(position), 0) + 1 FROM favourite))"));
    if (!add)
        return false;
    add.bindAt(1, channel);
    add.bindAt(2, known->names.join(u'\n'));
    return add.execute();
}

// Only the sign of `by` counts, and 0 moves one step down. Example: [a, b, c] with b and -1 gives
// [b, a, c]. Moving past either end returns false. The rows are then written again: every row
// whose id is in the order, or that shares a name with a listed channel, is deleted. The listed
// channels are inserted at positions 1..n under their current ids.
bool ListingsStore::moveFavourite(const QString &channel, int by)
{
    QStringList order = favourites();
    const qsizetype at = order.indexOf(channel);
    const qsizetype to = at + (by < 0 ? -1 : 1);
    if (at < 0 || to < 0 || to >= order.size())
        return false;
    order.swapItemsAt(at, to);
    StoreTransaction move(m_db, StoreTransaction::File::User);
    if (!move)
        return false;
    // Written again under the ids of now: rows kept under an old id go, their channels stay.
    QList<Channel> listed;
    QStringList listedNames;
    // A channel that channel() cannot find is left out of the rewrite.
    for (const QString &id : order)
        if (const std::optional<Channel> known = this->channel(id)) {
            listed << *known;
            listedNames << known->names;
        }
    QStringList stale;
    Statement rows(prepare("SELECT channel, names FROM favourite"));
    while (rows && rows.nextRow()) {
        bool found = order.contains(rows.textAt(0));
        for (const QString &name : rows.textAt(1).split(u'\n', Qt::SkipEmptyParts))
            found = found || listedNames.contains(name);
        if (found)
            stale << rows.textAt(0);
    }
    for (const QString &id : stale) {
        Statement drop(prepare("DELETE FROM favourite WHERE channel = ?1"));
        drop.bindAt(1, id);
        drop.execute();
    }
    for (qsizetype i = 0; i < listed.size(); ++i) {
        Statement insert(prepare("INSERT OR REPLACE INTO favourite(channel, names, position) VALUES(?1, ?2, ?3)"));
        insert.bindAt(1, listed[i].id);
        insert.bindAt(2, listed[i].names.join(u'\n'));
        insert.bindAt(3, qint64(i + 1));
        if (!insert.execute())
            return false;
    }
    return move.commit();
}
