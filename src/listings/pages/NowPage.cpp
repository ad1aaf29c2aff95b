/*
 * Renders 现在播出 and works out when that page goes stale. nowPage sorts the store's now-and-next
 * rows by the given channel order, then writes one table row per channel. Each row holds the
 * channel link to today's day page with its logo, the ☆ or ★ toggle and, given streams, 观看; then
 * the programme on air with its times and a progress bar; then the next programme with its
 * reminder cell. nowPageExpiry reads the same rows for the earliest moment one of them changes.
 */
#include "listings/pages/NowPage.h"

#include "listings/pages/ChannelDayPage.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/ReminderCells.h"
#include "listings/pages/StreamCells.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

using namespace pagepart;

QString nowPage(QList<ListingsStore::NowAndNext> rows, const QStringList &channelOrder, qint64 now,
                const ReminderCells &reminders, const QStringList &favourites, const ChannelLogoLookup &logos,
                const StreamCells *streams)
{
    QString body = menu() + QStringLiteral("<h1>现在播出</h1><p class=\"note\">%1</p>").arg(esc(dayAndClock(now)));
    if (rows.isEmpty())
        return page(QStringLiteral("现在播出"), body + noListingsYet());
    // Each channel's place looked up once, not at every comparison; a channel named twice keeps its first.
    QHash<QString, qsizetype> place;
    place.reserve(channelOrder.size());
    // Walking from the end lets an earlier index overwrite a later one: for ["b", "a", "b"] the
    // hash holds b at 0 and a at 1.
    for (qsizetype i = channelOrder.size() - 1; i >= 0; --i)
        place.insert(channelOrder[i], i);
    // Every channel missing from channelOrder gets channelOrder.size(), so all of them tie behind
    // the listed ones and stable_sort leaves them in the order the store gave.
    const auto placeOf = [&](const QString &channel) { return place.value(channel, channelOrder.size()); };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return placeOf(a.channel) < placeOf(b.channel); });
    // Day links point at the local date of `now`, not at a guide day.
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    body.reserve(body.size() + rows.size() * 640);
    body += QStringLiteral("<table>");
    for (const auto &row : rows) {
        QString onAir = QStringLiteral("<span class=\"note\">—</span>");
        if (row.onAir) {
            // With no stop, the span ends at now, so the bar reads 100 once the programme has
            // begun.
            const qint64 stop = row.onAir->stop.value_or(now);
            // For start 1000, stop 1600 and now 1300 this gives 300 × 100 / 600 = 50; an empty or
            // inverted span gives 0 instead of dividing by zero.
            const int percent = stop > row.onAir->start ? int((now - row.onAir->start) * 100 / (stop - row.onAir->start)) : 0;
            onAir = QStringLiteral("%1 <span class=\"note\">%2–%3</span><br><progress max=\"100\" value=\"%4\">%4%</progress>")
                        .arg(link(ProgrammeRequest{row.onAir->channel, row.onAir->start}, row.onAir->title), clock(row.onAir->start), clock(stop), QString::number(percent));
        }
        // A row with no next programme leaves the third cell empty.
        const QString next = row.next ? QStringLiteral("<span class=\"note\">%1</span> %2 %3")
                                            .arg(clock(row.next->start),
                                                 link(ProgrammeRequest{row.next->channel, row.next->start}, row.next->title),
                                                 reminders.cellFor(row.channel, row.next->start, row.next->title))
                                      : QString();
        body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(withLogo(logos, row.channel, row.name,
                                  link(channelDayAddress(ChannelDayRequest{.channel = row.channel, .day = today}), row.name))
                             + u' ' + favouriteToggle(row.channel, row.name, favourites.contains(row.channel))
                             + (streams ? u' ' + streams->watch(row.channel, row.name) : QString()),
                         onAir, next);
    }
    body += QStringLiteral("</table>");
    return page(QStringLiteral("现在播出"), body);
}

// For each row the change is the on-air programme's stop, or the next programme's start when
// nothing is on air. A programme on air without a stop gives that row no change, even with a next
// programme. For rows ending at 2000 and 1800, plus a row with only a next programme at 1900, the
// result is 1800. With no rows, or no change in any row, there is no expiry.
std::optional<qint64> nowPageExpiry(const QList<ListingsStore::NowAndNext> &rows)
{
    std::optional<qint64> first;
    for (const auto &row : rows) {
        const std::optional<qint64> change = row.onAir ? row.onAir->stop : row.next ? std::optional(row.next->start) : std::nullopt;
        if (change && (!first || *change < *first))
            first = change;
    }
    return first;
}
