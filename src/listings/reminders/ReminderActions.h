#pragma once
#include "listings/pages/OwnRequests.h"

#include <QString>

class ReminderTable;

// What the user's click on 提醒我 or 取消 in a page does to the reminders, and the line for the
// status bar that says what came of it.
struct ReminderOutcome
{
    QString said{};
    bool changed = false; // a reminder was set or cancelled
};

ReminderOutcome setReminder(ReminderTable &table, const RemindAction &action, qint64 now, int leadMinutes);
ReminderOutcome cancelReminder(ReminderTable &table, const CancelReminderAction &action);
