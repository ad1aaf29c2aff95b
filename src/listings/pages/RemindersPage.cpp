/*
 * Renders the reminders in the order they are given, one row each with its time, a link to its
 * channel's day, its programme link, its notes and 取消, or a hint when there are none.
 */
#include "listings/pages/RemindersPage.h"

#include "listings/pages/PageParts.h"

#include <QDateTime>

using namespace pagepart;

QString remindersPage(const QList<Reminder> &reminders, qint64 now)
{
    QString body = menu() + QStringLiteral("<h1>我的提醒</h1>");
    if (reminders.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">还没有提醒。在节目单页面上点击节目旁的“提醒我”，节目开始前会提醒您。</p>");
        return page(QStringLiteral("我的提醒"), body);
    }
    body += QStringLiteral("<table>");
    for (const Reminder &r : reminders) {
        QString note;
        if (r.movedFrom)
            note += QStringLiteral(" <span class=\"set\">（时间已改，原定 %1）</span>").arg(esc(dayAndClock(*r.movedFrom)));
        const bool past = r.start <= now;
        // A reminder that has begun shows 已开始 even if it has been alerted, so 已提醒 shows only for
        // one still to come.
        if (past || r.alerted)
            note += QStringLiteral(" <span class=\"note\">%1</span>").arg(past ? QStringLiteral("已开始") : QStringLiteral("已提醒"));
        // This is the local day of the start, so the channel link opens the day on which the
        // programme airs.
        const QDate day = QDateTime::fromSecsSinceEpoch(r.start).date();
        body += QStringLiteral("<tr><td class=\"time\">%1</td><td>%2</td><td>%3%4</td><td class=\"remind\">%5</td></tr>")
                    .arg(esc(dayAndClock(r.start)), link(ChannelDayRequest{.channel = r.channel, .day = day}, r.channelName),
                         link(ProgrammeRequest{r.channel, r.start}, r.title),
                         note, link(CancelReminderAction{r.id}, QStringLiteral("取消")));
    }
    body += QStringLiteral("</table>");
    return page(QStringLiteral("我的提醒"), body);
}
