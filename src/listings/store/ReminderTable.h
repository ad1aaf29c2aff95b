#pragma once
#include <QList>
#include <QString>

#include <optional>

struct sqlite3;

// A programme the user asked to be reminded of, as the guide had it.
struct Reminder
{
    qint64 id = 0;
    QString channel;
    QString channelName;
    qint64 start = 0;
    std::optional<qint64> stop;
    QString title;
    std::optional<qint64> movedFrom; // the start it had when it was set, once the guide moved it
    bool alerted = false;            // the user has been told
};

// The user's reminders, kept in the guide's database (table reminder, on the store's connection;
// ListingsStore::reminders() hands it out) so that they survive restarts and re-imports: a
// reminder names its programme by channel, start and title, not by the row that a re-import
// replaces.
class ReminderTable
{
public:
    // Writes wait a tenth of a second at most for the guide's file (an import may hold it) and
    // fail after that.
    // Sets a reminder for the guide's programme of the channel with this start and title; none
    // when the guide has no such programme. Setting it twice keeps one.
    std::optional<Reminder> add(const QString &channel, qint64 start, const QString &title);
    std::optional<Reminder> cancel(qint64 id);

    // Every reminder by start; those not yet told alone when asked.
    QList<Reminder> all(bool waitingOnly = false) const;
    bool markAlerted(const QList<Reminder> &reminders);

    // After an import, every waiting reminder finds its programme again: the same channel, start
    // and title, else the same title on the channel nearest in time within a day (the programme
    // moved; the reminder keeps its first start to say so). Returns those that moved, or none
    // when the file was busy. Reminders whose programme ended more than a week ago are forgotten.
    QList<Reminder> followGuide(qint64 now);
    // The last write failed because another connection held the file.
    bool busy() const { return m_busy; }

private:
    friend class ListingsStore;
    explicit ReminderTable(sqlite3 *db) : m_db(db) {}

    sqlite3 *m_db;
    bool m_busy = false;
};
