/*
 * Lists a guide channel's lines, each distinct stream address once, numbered in the playlists'
 * order, then reordered by LineOrder from stored checks and the last played line. played() and
 * record() write those records, and due() picks addresses of channels with more than one line to
 * check. A query that fails leaves its data out: linesOf still returns lines, and due returns what
 * it found so far.
 */
#include "listings/store/StreamLines.h"

#include "listings/playlists/LineLabel.h"
#include "listings/store/SqlStatement.h"
#include "listings/store/StoreTransaction.h"
#include "listings/store/StreamTable.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

QString StreamLines::Line::name() const
{
    return LineLabel::shown(stream.label, number);
}

QList<StreamLines::Line> StreamLines::linesOf(const QString &channel) const
{
    QList<Line> lines;
    QSet<QString> seen;
    for (const StreamTable::Entry &entry : StreamTable(m_db).streamsOf(channel))
        for (const PlaylistStream &stream : entry.streams)
            if (!seen.contains(stream.address)) {
                seen.insert(stream.address);
                lines.append({stream, int(lines.size()) + 1});
            }
    if (lines.isEmpty())
        return lines;

    QList<LineOrder::Line> known;
    QStringList addresses;
    for (const Line &line : std::as_const(lines)) {
        known.append({line.stream.address});
        addresses << line.stream.address;
    }
    // The addresses go in as one JSON array bound to a single parameter, and json_each turns it
    // back into rows, so any count of lines fits one statement.
    SqlStatement checks(m_db, "SELECT address, answered, checked FROM stream_check WHERE address IN (SELECT value FROM json_each(?1))");
    if (checks) {
        checks.bindAt(1, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(addresses)).toJson(QJsonDocument::Compact)));
        QHash<QString, std::pair<bool, qint64>> found;
        while (checks.nextRow())
            found.insert(checks.textAt(0), {checks.integerAt(1) != 0, checks.integerAt(2)});
        for (LineOrder::Line &line : known)
            if (const auto it = found.constFind(line.address); it != found.cend()) {
                // An address without a stored check keeps the check it was built with.
                line.check = it->first ? LineOrder::Check::Answered : LineOrder::Check::Dead;
                line.checkedAt = it->second;
            }
    }
    LineOrder::Played played;
    SqlStatement last(m_db, "SELECT address, played FROM stream_played WHERE channel = ?1");
    if (last) {
        last.bindAt(1, channel);
        // Only the first row counts as the last played line.
        if (last.nextRow())
            played = {last.textAt(0), last.integerAt(1)};
    }
    QList<Line> ordered;
    // The order holds indices into known, and so into lines, since both were filled in the same
    // order.
    const QList<int> order = LineOrder::of(known, played);
    for (int i : order) {
        Line line = lines[i];
        line.check = known[i].check;
        // Only the line LineOrder puts first can be marked played last, and only when some line
        // was recorded as played.
        line.playedLast = ordered.isEmpty() && !played.address.isEmpty() && line.stream.address == played.address;
        ordered.append(line);
    }
    return ordered;
}

bool StreamLines::played(const QString &channel, const QString &address, qint64 now)
{
    SqlStatement put(m_db, "INSERT OR REPLACE INTO stream_played(channel, address, played) VALUES(?1, ?2, ?3)");
    if (!put)
        return false;
    put.bindAt(1, channel);
    put.bindAt(2, address);
    put.bindAt(3, now);
    return put.execute();
}

QList<StreamLines::Due> StreamLines::due(qint64 checkedSince, int limit) const
{
    QList<Due> found;
    QSet<QString> recent;
    SqlStatement checked(m_db, "SELECT address FROM stream_check WHERE checked >= ?1");
    if (!checked)
        return found;
    checked.bindAt(1, checkedSince);
    while (checked.nextRow())
        recent.insert(checked.textAt(0));

    // Only channels with a choice need an order: one line is played whatever a check says.
    SqlStatement rows(m_db, "SELECT sc.guide_channel, s.address, sc.streams FROM stream_channel sc JOIN source s ON s.id = sc.source"
                            " WHERE sc.guide_channel IN (SELECT guide_channel FROM stream_channel WHERE guide_channel IS NOT NULL"
                            "   GROUP BY guide_channel HAVING count(*) > 1 OR max(json_array_length(streams)) > 1)"
                            " ORDER BY coalesce(s.rank, 1000000 + s.id), sc.position");
    if (!rows)
        return found;
    QStringList channels;
    QHash<QString, QList<Due>> byChannel;
    while (rows.nextRow()) {
        const QString channel = rows.textAt(0);
        auto it = byChannel.find(channel);
        if (it == byChannel.end()) {
            channels << channel;
            it = byChannel.insert(channel, {});
        }
        // A channel's lines follow the playlists' order of rows, each address once per channel;
        // its origin is the playlist of its first entry.
        for (const PlaylistStream &stream : StreamTable::streamsFrom(rows.textAt(2).toUtf8()))
            if (std::none_of(it->cbegin(), it->cend(), [&](const Due &d) { return d.stream.address == stream.address; }))
                it->append({stream, rows.textAt(1)});
    }
    QSet<QString> taken;
    for (const QString &channel : std::as_const(channels)) {
        const QList<Due> &lines = byChannel[channel];
        // A channel whose entries all carry one address has a single line here and is skipped,
        // though the query selected it.
        if (lines.size() < 2)
            continue;
        for (const Due &line : lines) {
            // taken keeps an address shared by two channels from being picked twice.
            if (recent.contains(line.stream.address) || taken.contains(line.stream.address))
                continue;
            // Tested before adding, so the list never exceeds limit, and a limit of 0 returns
            // nothing.
            if (found.size() >= limit)
                return found;
            taken.insert(line.stream.address);
            found.append(line);
        }
    }
    return found;
}

bool StreamLines::record(const QList<Checked> &checks, qint64 now)
{
    // All the checks and the pruning go in one transaction on the user's file; any failure returns
    // false and the destructor rolls it all back.
    StoreTransaction write(m_db, StoreTransaction::File::User);
    SqlStatement put(m_db, "INSERT OR REPLACE INTO stream_check(address, answered, checked) VALUES(?1, ?2, ?3)");
    SqlStatement forget(m_db, "DELETE FROM stream_check WHERE checked < ?1");
    if (!write || !put || !forget)
        return false;
    for (const Checked &check : checks) {
        put.bindAt(1, check.address);
        put.bindAt(2, qint64(check.answered));
        put.bindAt(3, now);
        if (!put.execute())
            return false;
    }
    // A check recorded at now is removed by the first record() more than 14 days later; the rows
    // just written are never removed.
    forget.bindAt(1, now - ForgetAfterSeconds);
    return forget.execute() && write.commit();
}
