/*
 * Keeps the user's reminders in the reminder table on the store's connection and looks programme
 * details up in the guide's programme and channel tables. add and cancel read first and then write
 * under a BriefWait. Each write clears m_busy and sets it again only when the statement failed
 * because another connection held the file. followGuide runs inside one transaction on the user's
 * file: it forgets old reminders, then moves each waiting reminder to where its programme now
 * airs. all(), add and cancel read rows through REMINDER_COLUMNS and reminderFrom, which must keep
 * the same column order.
 */
#include "listings/store/ReminderTable.h"

#include "listings/store/ListingsStore.h"
#include "listings/store/SqlStatement.h"
#include "listings/store/StoreTransaction.h"

namespace {

// One day in seconds, the unit of every stored time.
constexpr qint64 Day = 24 * 3600;

// reminderFrom reads these columns by position, so a change here needs the same change there.
#define REMINDER_COLUMNS "id, channel, channel_name, start, stop, title, moved_from, alerted"

// A NULL stop or moved_from becomes an empty optional, and any nonzero alerted value reads as
// true.
Reminder reminderFrom(const SqlStatement &row)
{
    Reminder r;
    r.id = row.integerAt(0);
    r.channel = row.textAt(1);
    r.channelName = row.textAt(2);
    r.start = row.integerAt(3);
    r.stop = row.optionalIntegerAt(4);
    r.title = row.textAt(5);
    r.movedFrom = row.optionalIntegerAt(6);
    r.alerted = row.integerAt(7) != 0;
    return r;
}

QList<Reminder> reminders(SqlStatement &query)
{
    QList<Reminder> list;
    while (query.nextRow())
        list << reminderFrom(query);
    return list;
}

// A write of the user's waits briefly for the user's file (it reads the guide's, which an import
// may hold for minutes, without waiting): the user-interface thread must not stand still.
class BriefWait
{
public:
    // The shorter timeout covers every statement on the connection while this object lives, and
    // the destructor sets it back to the store's BusyTimeoutMs.
    explicit BriefWait(sqlite3 *db) : m_db(db) { sqlite3_busy_timeout(m_db, StoreTransaction::BriefWaitMs); }
    ~BriefWait() { sqlite3_busy_timeout(m_db, ListingsStore::BusyTimeoutMs); }

private:
    sqlite3 *m_db;
};

} // namespace

std::optional<Reminder> ReminderTable::add(const QString &channel, qint64 start, const QString &title)
{
    // The programme must match channel, start and title exactly; the LEFT JOIN falls back to the
    // programme's own channel id as the name when no channel row has that id.
    SqlStatement programme(m_db, "SELECT p.stop, coalesce(c.name, p.channel) FROM programme p LEFT JOIN channel c "
                                 "ON c.id = p.channel WHERE p.channel = ? AND p.start = ? AND p.title = ? LIMIT 1");
    if (!programme)
        return std::nullopt;
    programme.bindAt(1, channel);
    programme.bindAt(2, start);
    programme.bindAt(3, title);
    // With no such programme nothing is written, m_busy is left as it was, and the result is
    // empty.
    if (!programme.nextRow())
        return std::nullopt;
    const BriefWait wait(m_db);
    // The ON CONFLICT target needs a unique key on (channel, start, title), so setting a reminder
    // twice refreshes only its stop and keeps its id, alerted flag and moved_from.
    SqlStatement insert(m_db, "INSERT INTO reminder(channel, channel_name, start, stop, title) VALUES(?, ?, ?, ?, ?) "
                              "ON CONFLICT(channel, start, title) DO UPDATE SET stop = excluded.stop");
    insert.bindAt(1, channel);
    insert.bindAt(2, programme.textAt(1));
    insert.bindAt(3, start);
    insert.bindAt(4, programme.optionalIntegerAt(0));
    insert.bindAt(5, title);
    // Cleared before the write so that busy() speaks of this write alone.
    m_busy = false;
    if (!insert.execute()) {
        m_busy = insert.wasBusy();
        return std::nullopt;
    }
    // Read back to return the row's id and its stored flags, which an existing reminder keeps.
    SqlStatement stored(m_db, "SELECT " REMINDER_COLUMNS " FROM reminder WHERE channel = ? AND start = ? AND title = ?");
    stored.bindAt(1, channel);
    stored.bindAt(2, start);
    stored.bindAt(3, title);
    if (!stored.nextRow())
        return std::nullopt;
    return reminderFrom(stored);
}

// Returns the reminder as it was before deletion; an unknown id gives nothing and leaves m_busy as
// it was.
std::optional<Reminder> ReminderTable::cancel(qint64 id)
{
    SqlStatement found(m_db, "SELECT " REMINDER_COLUMNS " FROM reminder WHERE id = ?");
    found.bindAt(1, id);
    if (!found.nextRow())
        return std::nullopt;
    const Reminder reminder = reminderFrom(found);
    const BriefWait wait(m_db);
    SqlStatement erase(m_db, "DELETE FROM reminder WHERE id = ?");
    erase.bindAt(1, id);
    m_busy = false;
    if (!erase.execute()) {
        m_busy = erase.wasBusy();
        return std::nullopt;
    }
    return reminder;
}

QList<Reminder> ReminderTable::all(bool waitingOnly) const
{
    SqlStatement query(m_db, waitingOnly ? "SELECT " REMINDER_COLUMNS " FROM reminder WHERE alerted = 0 ORDER BY start, id"
                                         : "SELECT " REMINDER_COLUMNS " FROM reminder ORDER BY start, id");
    return reminders(query);
}

// One statement is bound again for each reminder, which works because execute resets it. The
// result is false if the statement failed to prepare or any update failed.
bool ReminderTable::markAlerted(const QList<Reminder> &told)
{
    const BriefWait wait(m_db);
    SqlStatement mark(m_db, "UPDATE reminder SET alerted = 1 WHERE id = ?");
    bool ok = bool(mark);
    for (const Reminder &r : told) {
        mark.bindAt(1, r.id);
        const bool done = mark.execute();
        m_busy = !done && mark.wasBusy();
        ok = done && ok;
    }
    return ok;
}

// For example, a reminder for 20:00 whose programme now starts at 20:15 fails the exact lookup.
// The nearest lookup searches starts within 86400 seconds either way and picks the one closest to
// 20:00, so the reminder moves to 20:15 with movedFrom 20:00.
QList<Reminder> ReminderTable::followGuide(qint64 now)
{
    QList<Reminder> moved;
    // When the transaction cannot begin within the brief wait, the result is empty and busy() is
    // true.
    StoreTransaction follow(m_db, StoreTransaction::File::User, StoreTransaction::BriefWaitMs);
    m_busy = follow.wasBusy();
    if (!follow)
        return moved;
    SqlStatement forget(m_db, "DELETE FROM reminder WHERE coalesce(stop, start) < ?");
    // The cutoff is seven days (604800 seconds) before now; a reminder without a stop is judged by
    // its start.
    forget.bindAt(1, now - 7 * Day);
    forget.execute();
    SqlStatement same(m_db, "SELECT stop FROM programme WHERE channel = ? AND start = ? AND title = ? LIMIT 1");
    SqlStatement nearest(m_db, "SELECT start, stop FROM programme WHERE channel = ? AND title = ? AND start BETWEEN ? AND ? "
                               "ORDER BY abs(start - ?) LIMIT 1");
    // OR IGNORE leaves a row alone when the new start would collide with another reminder of the
    // same channel and title. In that case changes() is 0 and the reminder is not reported.
    SqlStatement update(m_db, "UPDATE OR IGNORE reminder SET start = ?, stop = ?, moved_from = coalesce(moved_from, ?) WHERE id = ?");
    if (!same || !nearest || !update)
        return moved;
    // Runs on the same connection inside the transaction, so it does not see the reminders just
    // forgotten.
    for (Reminder r : all(true)) {
        same.reset();
        same.bindAt(1, r.channel);
        same.bindAt(2, r.start);
        same.bindAt(3, r.title);
        if (same.nextRow())
            continue;
        nearest.reset();
        nearest.bindAt(1, r.channel);
        nearest.bindAt(2, r.title);
        nearest.bindAt(3, r.start - Day);
        nearest.bindAt(4, r.start + Day);
        nearest.bindAt(5, r.start);
        if (!nearest.nextRow())
            continue; // gone from the guide: the reminder keeps its time
        const qint64 oldStart = r.start;
        r.start = nearest.integerAt(0);
        r.stop = nearest.optionalIntegerAt(1);
        // Keeps the first start across repeated moves, as coalesce does in the UPDATE.
        r.movedFrom = r.movedFrom.value_or(oldStart);
        update.bindAt(1, r.start);
        update.bindAt(2, r.stop);
        update.bindAt(3, oldStart);
        update.bindAt(4, r.id);
        if (update.execute() && update.changes() == 1)
            moved << r;
    }
    // When the commit fails, nothing is reported even though rows were updated inside the
    // transaction.
    return follow.commit() ? moved : QList<Reminder>();
}
