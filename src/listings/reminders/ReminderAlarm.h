#pragma once
#include "listings/store/ReminderTable.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

// Tells of each reminder once, when its programme is about to start: at the lead time before it.
// It wakes only when the next reminder is due (and every few minutes, so that a changed system
// clock or a sleep is noticed). The first check after start tells of the reminders whose
// programme began while the program was not running as missed.
class ReminderAlarm : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Soon, Missed };
    struct Settings
    {
        std::function<ReminderTable *()> reminders; // null when the guide cannot be opened
        std::function<qint64()> now;          // Unix seconds
        std::function<int()> leadMinutes;
    };
    explicit ReminderAlarm(Settings settings, QObject *parent = nullptr);

    // The first check, then the timer.
    void start();
    // Tells what is due and sets the timer for the next one; after any change of the reminders too.
    void check() { check(false); }
    bool started() const { return m_started; }
    // When the timer will check next (for tests), in milliseconds; -1 when it is off.
    int nextCheckIn() const { return m_timer.isActive() ? m_timer.interval() : -1; }

    static constexpr int LongestSleepMs = 5 * 60 * 1000;

signals:
    void alert(ReminderAlarm::Kind kind, const QList<Reminder> &reminders);

private:
    void check(bool first);

    Settings m_settings;
    QSet<qint64> m_told; // told in this run, even if the store could not take the mark
    QTimer m_timer;
    bool m_started = false;
};
