/*
 * Chooses each row's reminder cell by scanning the reminders given at construction: 提醒我, a note
 * with 取消, or nothing.
 */
#include "listings/pages/ReminderCells.h"

#include "listings/pages/PageParts.h"

ReminderCells::ReminderCells(QList<Reminder> reminders, qint64 now)
    : m_offered(true), m_reminders(std::move(reminders)), m_now(now)
{
}

QString ReminderCells::cellFor(const QString &channel, qint64 start, const QString &title) const
{
    if (!m_offered || start <= m_now)
        return {};
    for (const Reminder &r : m_reminders) {
        // Channel, start and title must all match; if the title differs, 提醒我 is offered again.
        if (r.channel == channel && r.start == start && r.title == title)
            return QStringLiteral("<span class=\"set\">已设提醒</span> %1")
                .arg(pagepart::link(CancelReminderAction{r.id}, QStringLiteral("取消")));
    }
    return pagepart::link(RemindAction{channel, start, title}, QStringLiteral("提醒我"));
}
