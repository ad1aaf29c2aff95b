/*
 * Turns a click on a page's remind or cancel action into a change in the reminder table plus a
 * status-bar line. `changed` is set only when the table returned a reminder, and a busy table gets
 * the shared busy line.
 */
#include "listings/reminders/ReminderActions.h"

#include "listings/store/ReminderTable.h"

#include <QDateTime>

namespace {
const QString Busy = QStringLiteral("正在更新节目单，请稍后再试。");

QString describe(const Reminder &r)
{
    return QStringLiteral("%1 %2 %3").arg(r.channelName, QDateTime::fromSecsSinceEpoch(r.start).toString(QStringLiteral("M月d日 HH:mm")),
                                          r.title);
}
} // namespace

ReminderOutcome setReminder(ReminderTable &table, const RemindAction &action, qint64 now, int leadMinutes)
{
    // A programme starting at or before now is refused before the table is touched.
    if (action.start <= now)
        return {QStringLiteral("这个节目已经开始了。")};
    const auto reminder = table.add(action.channel, action.start, action.title);
    // An empty result is read as busy only if the table says so; any other empty result gets the
    // function's own line.
    if (!reminder)
        return {table.busy() ? Busy : QStringLiteral("无法设提醒：节目单里没有这个节目。")};
    return {QStringLiteral("已设提醒：%1（开播前 %2 分钟）").arg(describe(*reminder), QString::number(leadMinutes)), true};
}

ReminderOutcome cancelReminder(ReminderTable &table, const CancelReminderAction &action)
{
    const auto reminder = table.cancel(action.id);
    if (!reminder)
        return {table.busy() ? Busy : QStringLiteral("这个提醒已经取消了。")};
    return {QStringLiteral("已取消提醒：%1").arg(describe(*reminder)), true};
}
