#pragma once
#include "listings/names/ChannelMatchRule.h"
#include "listings/reading/ListingsCounts.h"
#include "listings/reading/XmltvRecords.h"
#include "listings/store/StoreTransaction.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ReminderTable;
class SqlStatement;
class StreamLines;
class StreamTable;
struct sqlite3;

// The guide in SQLite (guide.sqlite in the user's data folder), many sources made one. One
// connection per thread; WAL, so readers keep seeing the committed guide while an import writes.
// Schema (stable, for other tools too; README "The guide's tables"): channel(id, name, names, icon,
// url, source) is the merged guide channel, named by its highest source; source_channel(source,
// id, name, names, icon, url, guide_channel) each source's own; channel_key(key, source,
// guide_channel) the ids and name keys channels join by; channel_choice(joined, a_source, a_id,
// b_source, b_id) the user's joins and splits by source address and channel id;
// programme(id, channel = the source's id, start, stop, title, sub_title, description, category,
// episode_num, icon, source, guide_channel, shown) with times as Unix seconds (UTC), shown = 0 for
// one a higher source overlaps; source(id, address, etag, last_modified, checked, imported,
// channels, programmes, skipped, rank = its place in the user's order); source columns hold
// source.id. The connection stays inside: a source's new guide goes in through StoreImport, the
// user's reminders through reminders().
class ListingsStore
{
public:
    explicit ListingsStore(QString path);
    ~ListingsStore();
    ListingsStore(const ListingsStore &) = delete;
    ListingsStore &operator=(const ListingsStore &) = delete;

    // Opens (and creates) the file; false with a reason when it cannot.
    bool open(QString *error = nullptr);
    bool isOpen() const { return m_db != nullptr; }
    // How long the connection waits for a file another connection holds.
    static constexpr int BusyTimeoutMs = StoreTransaction::DefaultWaitMs;
    QString path() const { return m_path; }

    struct Channel
    {
        QString id;
        QString name;
        QStringList names;
        QString url;
        int programmes = 0;
    };
    // A stored programme: its row and its channel's name beside what the guide file gave.
    struct Programme : XmltvProgramme
    {
        qint64 id = 0;
        QString channelName;
    };
    struct Source
    {
        QString address;
        QString etag;
        QString lastModified;
        qint64 checked = 0;   // last time it was fetched or found unchanged
        qint64 imported = 0;
        ListingsCounts counts; // of the file last imported
        qint64 offset = 0;     // seconds added to the file's times (not stored)
    };

    // Every channel by name; with the number of its programmes when asked (a scan of the index).
    QList<Channel> channels(bool countProgrammes = true) const;
    std::optional<Channel> channel(const QString &id) const;
    // The guide channel an id key and names' keys (listings/names/ChannelMatchRule.h) mean.
    ChannelMatch matchChannel(const QString &idKey, const QList<QStringList> &nameKeys) const;
    // The logo address (`icon`) of each channel that has one, and the address of the source it
    // came with (a web address or a path).
    struct ChannelIcon
    {
        QString address;
        QString origin;
    };
    QHash<QString, ChannelIcon> channelIcons() const;
    // The number of programmes of each of these channels (a page's worth, not the whole guide).
    QHash<QString, int> programmeCounts(const QStringList &channels) const;
    // The programmes of a channel that run at any time in [from, to), by start.
    QList<Programme> programmes(const QString &channel, qint64 from, qint64 to) const;
    // The same for many channels at once (one query), by channel id, as the grid shows them: times,
    // title and category (no sub-title, description or episode). A channel with none is absent.
    QHash<QString, QList<Programme>> programmes(const QStringList &channels, qint64 from, qint64 to) const;
    // The programme on air at `now` (if any) and the one after it, of every channel.
    struct NowAndNext
    {
        QString channel;
        QString name;
        std::optional<Programme> onAir;
        std::optional<Programme> next;
    };
    QList<NowAndNext> nowAndNext(qint64 now) const;

    // Programmes whose title, sub-title or description holds the query (case, width and
    // punctuation aside), starting at `from` or later, by start; at most `limit`.
    QList<Programme> search(const QString &query, qint64 from, int limit) const;
    // The same with the search page's limits: those still to come or those ended, of one genre,
    // a page of them; and how many there are in all (counted up to `cap`).
    struct SearchQuery
    {
        QString text;
        qint64 from = 0;
        std::optional<qint64> endsAfter = {}; // only those that end after this moment
        std::optional<qint64> endedBy = {};   // only those that ended by this moment
        QString genre = {};                   // a Genre id; empty for all
        int offset = 0;
        int limit = 300;
    };
    QList<Programme> search(const SearchQuery &query) const;
    int searchCount(const SearchQuery &query, int cap) const;
    // The search index matches the guide (it is rebuilt after each import).
    bool searchReady() const;
    // `stop`, when given, is asked now and then; true abandons the rebuild, the old index stays.
    bool rebuildSearchIndex(const std::function<bool()> &stop = {});
    // Syncs the log and copies it into the database file as far as open readers allow: in WAL
    // mode with synchronous=NORMAL a commit is on the disk for sure only after this.
    bool checkpoint();

    std::optional<Source> source(const QString &address) const;
    bool markChecked(const QString &address, qint64 when);
    // The names a guide asked per channel is asked for: my channels' (their guide name, else the
    // first they were kept with) and the playlists' channels' (tvg-name, else the name) in the
    // sources' order, at most `limit` of each, with repeats (the caller folds them by its rules).
    struct AskedNames
    {
        QStringList mine;
        QStringList played;
    };
    AskedNames askedChannelNames(int limit) const;
    int channelCount() const;
    // Every source's programmes kept, the ones a higher source hides too.
    qint64 programmeCount() const;

    // The user's reminders, in a table of this file; null while it cannot be made there.
    ReminderTable *reminders();
    // The playlists' channels and their matches to the guide; null while the file is not open.
    StreamTable *streams() const { return m_streams.get(); }
    // The channels' lines in the order 观看 tries them; null while the file is not open.
    StreamLines *lines() const { return m_lines.get(); }

    // Many sources, one guide.
    // The user's order of the sources, highest first; a source not in it leaves the guide.
    bool setSourceOrder(const QStringList &addresses);
    // A source of a guide channel: its address and the id and name its file gives the channel.
    struct Feed
    {
        QString source;
        QString id;
        QString name;
    };
    // Every guide channel's sources, highest first.
    QHash<QString, QList<Feed>> feeds() const;
    // The user joins guide channel `other` into `channel`, or splits one source's channel off its
    // guide channel; kept by source addresses and channel ids across imports. The choice is kept in
    // the user's file at once; the guide follows it at once too, or, while an import holds the
    // guide's file, Later: the same call after the import makes it follow.
    GuideEdit joinChannels(const QString &channel, const QString &other);
    GuideEdit splitChannel(const QString &channel, const Feed &feed);
    // The programme of a channel that starts at `start`, if the guide has it.
    std::optional<Programme> programmeAt(const QString &channel, qint64 start) const;
    // Every airing of a title in the guide, on any channel, by start; at most `limit`. Each holds its
    // times, titles and channel (not its description, category or episode).
    QList<Programme> airings(const QString &title, int limit) const;

    // My channels, in favourite(channel, names, position): kept by the channel's id and its names
    // (one a line), so that a channel keeps its place through re-imports and when its source
    // drops it for a while or comes back with another id. The ids of the guide's channels now,
    // in the user's order; a favourite the guide lacks is kept but not listed.
    QStringList favourites() const;
    // Adds a channel of the guide at the end, or removes it.
    bool setFavourite(const QString &channel, bool on);
    // Moves a favourite one place up (-1) or down (+1).
    bool moveFavourite(const QString &channel, int by);

private:
    friend class StoreImport;
    // Pages read the file through a mapping rather than a system call a page; a bulk job going
    // through the whole file turns it off for its length, as every page it touched would stay in
    // the process's memory.
    static constexpr const char *MapForReading = "PRAGMA mmap_size = 1073741824";
    static constexpr const char *NoMapping = "PRAGMA mmap_size = 0";
    // The file unmapped for a bulk job's scope, mapped again when it ends however it ends.
    class UnmappedForWriting
    {
    public:
        explicit UnmappedForWriting(const ListingsStore &store) : m_store(store), m_ok(store.m_db && store.exec(NoMapping)) {}
        ~UnmappedForWriting()
        {
            if (m_store.m_db)
                m_store.exec(MapForReading);
        }
        UnmappedForWriting(const UnmappedForWriting &) = delete;
        UnmappedForWriting &operator=(const UnmappedForWriting &) = delete;
        explicit operator bool() const { return m_ok; }

    private:
        const ListingsStore &m_store;
        bool m_ok;
    };
    // A big import leaves the airings index out: its keys come in no order, and keeping it row by
    // row cost more than the rows themselves. The search index's rebuild makes it again.
    static constexpr const char *DropAiringsIndex = "DROP INDEX IF EXISTS programme_airing";
    static constexpr qint64 BigImport = 100000;
    friend class StreamImport;
    // An import's outcome in the source's row, inside the import's transaction.
    bool saveImported(qint64 sourceId, const Source &record, qint64 programmes) const;
    bool createTables();
    bool exec(const char *sql) const;
    SqlStatement prepare(const char *sql) const;
    qint64 generation(const char *key) const;
    QString lastError() const;

    QString m_path;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<ReminderTable> m_reminders;
    std::unique_ptr<StreamTable> m_streams;
    std::unique_ptr<StreamLines> m_lines;
};
