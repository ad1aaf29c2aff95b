#include "listings/pages/SearchPage.h"

#include "listings/pages/PageParts.h"
#include "listings/pages/ReminderCells.h"
#include "listings/store/ListingsStore.h"

#include <QDateTime>
#include <QHash>

using namespace pagepart;

QString searchPage(const ListingsStore &store, const SearchRequest &request, const QDate &guideDay, qint64 now,
                   const ReminderCells &reminders)
{
    const QString &text = request.query;
    QString body = menu() + QStringLiteral("<h1>搜索节目</h1>") + searchForm(SearchRequest{}, text, QStringLiteral("搜索"));
    if (text.trimmed().isEmpty())
        return page(QStringLiteral("搜索节目"), body);
    if (!store.searchReady())
        body += QStringLiteral("<p class=\"note\">正在建立搜索索引，结果可能不全……</p>");
    // From the guide day on, as every page of ours follows the day of the status bar's menu.
    const auto found = store.search(text, guideDay.startOfDay().toSecsSinceEpoch(), SearchLimit);
    if (found.isEmpty()) {
        body += QStringLiteral("<p>没有找到“%1”。</p>").arg(esc(text));
        return page(QStringLiteral("搜索节目"), body);
    }
    body += QStringLiteral("<p class=\"note\">找到 %1 个节目%2。</p>")
                .arg(QString::number(found.size()),
                     found.size() >= SearchLimit ? QStringLiteral("（只列出最早的 %1 个）").arg(SearchLimit) : QString());
    for (qsizetype i = 0; i < found.size();) {
        const QDate day = QDateTime::fromSecsSinceEpoch(found[i].start).date();
        qsizetype end = i;
        while (end < found.size() && QDateTime::fromSecsSinceEpoch(found[end].start).date() == day)
            ++end;
        body += QStringLiteral("<h2>%1</h2>").arg(esc(dayText(day)));
        QStringList order;
        QHash<QString, QString> rows;
        for (qsizetype k = i; k < end; ++k) {
            const auto &p = found[k];
            if (!rows.contains(p.channel)) {
                order << p.channel;
                rows[p.channel] = QStringLiteral("<h3>%1</h3><table>")
                                      .arg(link(ChannelDayRequest{.channel = p.channel, .day = day},
                                                p.channelName.isEmpty() ? p.channel : p.channelName));
            }
            rows[p.channel] += programmeRow(p, p.start <= now && now < p.stop.value_or(p.start),
                                            reminders.cellFor(p.channel, p.start, p.title));
        }
        for (const QString &channel : order)
            body += rows[channel] + QStringLiteral("</table>");
        i = end;
    }
    return page(QStringLiteral("搜索节目：") + text, body);
}
