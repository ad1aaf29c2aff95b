#pragma once
#include "listings/store/ReminderTable.h"

#include <QList>
#include <QString>

// The cell of a programme's row that offers 提醒我, or says that a reminder is set and offers 取消;
// for programmes still to come. Made once for each page from the reminders as they are then.
class ReminderCells
{
public:
    // No reminders offered: every cell is empty.
    ReminderCells() = default;
    ReminderCells(QList<Reminder> reminders, qint64 now);

    QString cellFor(const QString &channel, qint64 start, const QString &title) const;

private:
    bool m_offered = false;
    QList<Reminder> m_reminders;
    qint64 m_now = 0;
};
