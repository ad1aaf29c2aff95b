#pragma once
#include "listings/store/ReminderTable.h"

#include <QList>
#include <QString>

// 我的提醒: every reminder by start with 取消, saying which have begun or been told, and when the
// guide moved a programme, its first start.
QString remindersPage(const QList<Reminder> &reminders, qint64 now);
