#include "listings/reminders/ReminderAlarm.h"

#include <algorithm>

ReminderAlarm::ReminderAlarm(Settings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(false); });
}

void ReminderAlarm::start()
{
    m_started = true;
    check(true);
}

void ReminderAlarm::check(bool first)
{
    if (!m_started)
        return;
    m_timer.stop();
    ReminderTable *table = m_settings.reminders();
    if (!table)
        return;
    const qint64 now = m_settings.now();
    const qint64 lead = m_settings.leadMinutes() * qint64(60);
    QList<Reminder> soon, missed;
    std::optional<qint64> next;
    for (const Reminder &r : table->all(true)) {
        if (m_told.contains(r.id))
            continue;
        if (r.start - lead > now) {
            next = next ? std::min(*next, r.start - lead) : r.start - lead;
            continue;
        }
        // At start, a programme that began while the program was not running was missed; later,
        // one that has ended (the computer slept through it).
        const bool wasMissed = first ? r.start <= now : r.stop.value_or(r.start) < now;
        (wasMissed ? missed : soon) << r;
        m_told.insert(r.id);
    }
    // Marked before they are shown: a reminder is never told twice, not after a restart either.
    table->markAlerted(missed + soon);
    if (!missed.isEmpty())
        emit alert(Kind::Missed, missed);
    if (!soon.isEmpty())
        emit alert(Kind::Soon, soon);
    if (next)
        m_timer.start(int(std::clamp<qint64>((*next - now) * 1000, 0, LongestSleepMs)));
}
