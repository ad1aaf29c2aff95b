/*
 * Keeps the channels of the user's playlists in stream_channel and reads them back as Entry
 * values, each joined with its playlist's address, the user's radio mark for its group, its guide
 * channel's name and whether the user chose its match. Reads share one column list, one join and
 * one order, so every query fills Entry through entryFrom the same way. choose() writes the user's
 * match to stream_choice first and then matches every playlist again inside a guide-file
 * transaction. The streams column holds compact JSON that streamsText writes and streamsFrom reads
 * back.
 */
#include "listings/store/StreamTable.h"

#include "listings/store/SqlStatement.h"
#include "listings/store/StoreTransaction.h"
#include "listings/store/StreamMatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// A NULL guide_channel means the row is unmatched; the two indexes serve the playlist-and-position
// order and the lookups by guide channel in streamsOf() and watchable().
const char *const StreamTable::Schema = R"sql(
CREATE TABLE IF NOT EXISTS stream_channel(
  source INTEGER NOT NULL, position INTEGER NOT NULL, name TEXT NOT NULL, tvg_id TEXT NOT NULL, tvg_name TEXT NOT NULL,
  logo TEXT NOT NULL, grp TEXT NOT NULL, chno TEXT NOT NULL, radio INTEGER NOT NULL, streams TEXT NOT NULL,
  catchup_style TEXT NOT NULL, catchup_source TEXT NOT NULL, catchup_days INTEGER NOT NULL,
  name_key TEXT NOT NULL, tvg_name_key TEXT NOT NULL, guide_channel TEXT);
CREATE INDEX IF NOT EXISTS stream_channel_source ON stream_channel(source, position);
CREATE INDEX IF NOT EXISTS stream_channel_guide ON stream_channel(guide_channel);
)sql";

namespace {

// The order of these columns is the order entryFrom reads them in, 0 to 17, so both must change
// together. A user's mark in stream_group for the row's playlist and group overrides the row's own
// radio flag. The EXISTS test sets `chosen` whenever stream_choice holds the same address, name
// and tvg-id, including a choice of none.
#define ENTRY_COLUMNS                                                                                              \
    "s.address, sc.position, sc.name, sc.tvg_id, sc.tvg_name, sc.logo, sc.grp, sc.chno,"                          \
    " coalesce((SELECT m.radio FROM stream_group m WHERE m.source = s.address AND m.grp = sc.grp), sc.radio), sc.streams,"    \
    " sc.catchup_style, sc.catchup_source, sc.catchup_days, coalesce(sc.guide_channel, ''), coalesce(g.name, ''),"  \
    " EXISTS(SELECT 1 FROM stream_choice c WHERE c.source = s.address AND c.name = sc.name AND c.tvg_id = sc.tvg_id),"  \
    " sc.name_key, sc.tvg_name_key"
// LEFT JOIN keeps unmatched rows and rows whose guide channel is gone; their guide name reads as
// ''.
#define ENTRY_FROM \
    " FROM stream_channel sc JOIN source s ON s.id = sc.source LEFT JOIN channel g ON g.id = sc.guide_channel"
// Ranked sources sort by rank and unranked ones after them by id: rank 3 sorts as 3, an unranked
// source with id 7 as 1000007.
#define ENTRY_ORDER " ORDER BY coalesce(s.rank, 1000000 + s.id), sc.position"

StreamTable::Entry entryFrom(const SqlStatement &row)
{
    StreamTable::Entry e;
    e.source = row.textAt(0);
    e.position = int(row.integerAt(1));
    e.name = row.textAt(2);
    e.tvgId = row.textAt(3);
    e.tvgName = row.textAt(4);
    e.logo = row.textAt(5);
    e.group = row.textAt(6);
    e.chno = row.textAt(7);
    e.radio = row.integerAt(8) != 0;
    // Text that is not a JSON array gives an empty list of streams.
    e.streams = StreamTable::streamsFrom(row.textAt(9).toUtf8());
    e.catchup = {row.textAt(10), row.textAt(11), int(row.integerAt(12))};
    e.guideChannel = row.textAt(13);
    e.guideName = row.textAt(14);
    e.chosen = row.integerAt(15) != 0;
    e.nameKeys = row.textAt(16);
    e.tvgNameKeys = row.textAt(17);
    return e;
}

} // namespace

QList<StreamTable::Entry> StreamTable::streamsOf(const QString &guideChannel) const
{
    QList<Entry> list;
    SqlStatement rows(m_db, "SELECT " ENTRY_COLUMNS ENTRY_FROM " WHERE sc.guide_channel = ?1" ENTRY_ORDER);
    if (!rows)
        return list;
    rows.bindAt(1, guideChannel);
    while (rows.nextRow())
        list.append(entryFrom(rows));
    return list;
}

namespace {
// The bare columns come from the row of min(): the first entry with catch-up, else the first.
QHash<QString, CatchupSettings> watchableWhere(sqlite3 *db, const char *where, const QStringList *channels)
{
    QHash<QString, CatchupSettings> found;
    // One score per entry picks, per guide channel, the row whose bare columns SQLite returns for
    // min(). Lacking catch-up adds 1e15, so any entry with catch-up beats any without; then source
    // order times 1e8, then position. Example: rank 2, position 5, no catch-up scores 1e15 + 2e8 +
    // 5, while rank 3, position 0, with catch-up scores 3e8 and is chosen.
    const QByteArray sql = QByteArray("SELECT sc.guide_channel, min((sc.catchup_style = '') * 1e15"
                                      " + coalesce(s.rank, 1000000 + s.id) * 1e8 + sc.position), sc.catchup_style,"
                                      " sc.catchup_source, sc.catchup_days"
                                      " FROM stream_channel sc JOIN source s ON s.id = sc.source WHERE ")
        + where + " GROUP BY sc.guide_channel";
    SqlStatement rows(db, sql.constData());
    // The channels go in as one JSON array bound to ?1, which json_each splits, so a single
    // statement serves any number of them.
    if (rows && channels)
        rows.bindAt(1, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*channels)).toJson(QJsonDocument::Compact)));
    // When the statement cannot be prepared the result is simply empty.
    while (rows && rows.nextRow())
        found.insert(rows.textAt(0), {rows.textAt(2), rows.textAt(3), int(rows.integerAt(4))});
    return found;
}
} // namespace

QHash<QString, CatchupSettings> StreamTable::watchable() const
{
    return watchableWhere(m_db, "sc.guide_channel IS NOT NULL", nullptr);
}

QHash<QString, CatchupSettings> StreamTable::watchable(const QStringList &channels) const
{
    return watchableWhere(m_db, "sc.guide_channel IN (SELECT value FROM json_each(?1))", &channels);
}

QList<StreamTable::Entry> StreamTable::entries(const QString &filter, int limit, int *total, bool unmatchedOnly) const
{
    QList<Entry> list;
    // An empty filter (?1) matches every row; otherwise it is a case-folded substring test on
    // name, tvg-name or group. ?3 non-zero keeps only unmatched rows.
    const char *where = " WHERE (?1 = '' OR instr(lower(sc.name), lower(?1)) OR instr(lower(sc.tvg_name), lower(?1))"
                        " OR instr(lower(sc.grp), lower(?1))) AND (?3 = 0 OR sc.guide_channel IS NULL)";
    const QByteArray select = QByteArray("SELECT " ENTRY_COLUMNS ENTRY_FROM) + where + ENTRY_ORDER " LIMIT ?2";
    SqlStatement rows(m_db, select.constData());
    if (!rows)
        return list;
    rows.bindAt(1, filter);
    rows.bindAt(2, qint64(limit));
    rows.bindAt(3, qint64(unmatchedOnly));
    while (rows.nextRow())
        list.append(entryFrom(rows));
    if (total) {
        // The filter names only stream_channel columns, so the count needs no joins; ?2 does not
        // occur in it and stays unbound.
        const QByteArray count = QByteArray("SELECT count(*) FROM stream_channel sc") + where;
        SqlStatement counted(m_db, count.constData());
        if (counted) {
            counted.bindAt(1, filter);
            counted.bindAt(3, qint64(unmatchedOnly));
            *total = counted.nextRow() ? int(counted.integerAt(0)) : 0;
        }
    }
    return list;
}

std::optional<StreamTable::Entry> StreamTable::entry(const QString &source, const QString &name, const QString &tvgId) const
{
    // If a playlist holds several rows with the same name and tvg-id, the order and LIMIT 1 return
    // the first by position.
    SqlStatement row(m_db, "SELECT " ENTRY_COLUMNS ENTRY_FROM " WHERE s.address = ?1 AND sc.name = ?2 AND sc.tvg_id = ?3"
                           ENTRY_ORDER " LIMIT 1");
    if (!row)
        return std::nullopt;
    row.bindAt(1, source);
    row.bindAt(2, name);
    row.bindAt(3, tvgId);
    return row.nextRow() ? std::optional(entryFrom(row)) : std::nullopt;
}

GuideEdit StreamTable::choose(const QString &source, const QString &name, const QString &tvgId, const QString &guideChannel)
{
    // The playlist channel must exist, and a non-empty guide channel must be in the channel table;
    // an empty one records a choice of none.
    if (!entry(source, name, tvgId))
        return GuideEdit::Failed;
    if (!guideChannel.isEmpty()) {
        SqlStatement known(m_db, "SELECT 1 FROM channel WHERE id = ?1");
        if (!known)
            return GuideEdit::Failed;
        known.bindAt(1, guideChannel);
        if (!known.nextRow())
            return GuideEdit::Failed;
    }
    // The user's choice in the user's file at once; the guide's entries follow it when the guide's
    // file is free.
    SqlStatement put(m_db, "INSERT OR REPLACE INTO stream_choice(source, name, tvg_id, guide_channel) VALUES(?1, ?2, ?3, ?4)");
    if (!put)
        return GuideEdit::Failed;
    put.bindAt(1, source);
    put.bindAt(2, name);
    put.bindAt(3, tvgId);
    put.bindAt(4, guideChannel);
    if (!put.execute())
        return GuideEdit::Failed;
    // The choice is already written when the guide's file turns out busy; Later tells the caller
    // that StreamMatch, which reads stream_choice, has yet to apply it.
    StoreTransaction follow(m_db, StoreTransaction::File::Guide, StoreTransaction::BriefWaitMs);
    if (!follow)
        return follow.wasBusy() ? GuideEdit::Later : GuideEdit::Failed;
    // Every playlist is matched again (source 0), and the guide transaction is committed only when
    // that succeeds.
    return StreamMatch::rematch(m_db) && follow.commit() ? GuideEdit::Done : GuideEdit::Failed;
}

namespace {
// A JSON string of the text: written here, as building Qt's JSON objects for each of a big
// playlist's entries cost a sixth of its import.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    const auto plain = [](QChar c) { return c.unicode() >= 0x20 && c != u'"' && c != u'\\'; };
    // The scan for anything to escape lets the usual case append the whole text at once.
    if (std::all_of(text.cbegin(), text.cend(), plain)) {
        out += text;
    } else {
        for (const QChar c : text) {
            if (plain(c))
                out += c;
            else if (c == u'"' || c == u'\\')
                (out += u'\\') += c;
            else
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    out += u'"';
}
} // namespace

// Each stream becomes an object with "a" for its address and, only when not empty, "ua", "ref",
// "l" and "h", the last a list of [name, value] pairs. For one stream with just a label the text
// is [{"a":…,"l":…}].
QString StreamTable::streamsText(const QList<PlaylistStream> &streams)
{
    QString out;
    out.reserve(64);
    out += u'[';
    for (const PlaylistStream &stream : streams) {
        // A size above 1 means something follows the opening bracket, so a comma is due.
        if (out.size() > 1)
            out += u',';
        out += QStringLiteral("{\"a\":");
        appendJsonString(out, stream.address);
        if (!stream.headers.userAgent.isEmpty()) {
            out += QStringLiteral(",\"ua\":");
            appendJsonString(out, stream.headers.userAgent);
        }
        if (!stream.headers.referrer.isEmpty()) {
            out += QStringLiteral(",\"ref\":");
            appendJsonString(out, stream.headers.referrer);
        }
        if (!stream.label.isEmpty()) {
            out += QStringLiteral(",\"l\":");
            appendJsonString(out, stream.label);
        }
        if (!stream.headers.others.isEmpty()) {
            out += QStringLiteral(",\"h\":[");
            for (qsizetype i = 0; i < stream.headers.others.size(); ++i) {
                out += i ? QStringLiteral(",[") : QStringLiteral("[");
                appendJsonString(out, stream.headers.others[i].first);
                out += u',';
                appendJsonString(out, stream.headers.others[i].second);
                out += u']';
            }
            out += u']';
        }
        out += u'}';
    }
    out += u']';
    return out;
}

QList<PlaylistStream> StreamTable::streamsFrom(const QByteArray &text)
{
    QList<PlaylistStream> streams;
    // Keys that are absent read as empty strings, so the fields streamsText leaves out come back
    // empty; a header pair with a missing half reads that half as empty.
    for (const QJsonValue &value : QJsonDocument::fromJson(text).array()) {
        const QJsonObject one = value.toObject();
        PlaylistStream stream;
        stream.address = one.value(QStringLiteral("a")).toString();
        stream.headers.userAgent = one.value(QStringLiteral("ua")).toString();
        stream.headers.referrer = one.value(QStringLiteral("ref")).toString();
        stream.label = one.value(QStringLiteral("l")).toString();
        for (const QJsonValue &header : one.value(QStringLiteral("h")).toArray())
            stream.headers.others.append({header.toArray().at(0).toString(), header.toArray().at(1).toString()});
        streams.append(stream);
    }
    return streams;
}
