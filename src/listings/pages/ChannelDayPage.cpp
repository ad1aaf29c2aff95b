/*
 * Builds a channel's page for one local day. It resolves the channel and the day, a heading linked
 * to the station's page, and a watch cell listing the playlist lines. It then writes a table of
 * the day's programmes, each with reminder and replay cells, and on today's page an anchor #now.
 * channelDayAddress points at that anchor, which exists only on today's page.
 */
#include "listings/pages/ChannelDayPage.h"

#include "listings/pages/LocalTime.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/ReminderCells.h"
#include "listings/pages/StreamCells.h"
#include "listings/store/StreamLines.h"
#include "listings/store/ListingsStore.h"

#include <QDateTime>

using namespace pagepart;

QString channelDayPage(const ListingsStore &store, const ChannelDayRequest &request, const QDate &guideDay, qint64 now,
                       const ReminderCells &reminders, const ChannelLogoLookup &logos)
{
    const auto channel = store.channel(request.channel);
    if (!channel)
        return page(QStringLiteral("节目单"), menu() + QStringLiteral("<h1>没有这个频道</h1><p>%1</p>").arg(esc(request.channel)));
    // Local midnight to the next local midnight, taken from startOfDay, so a day with a clock
    // change spans 23 or 25 hours.
    const QDate day = request.day.isValid() ? request.day : guideDay;
    const qint64 from = day.startOfDay().toSecsSinceEpoch();
    const qint64 to = day.addDays(1).startOfDay().toSecsSinceEpoch();
    // The heading links to the station's own page: the one the panel's entry opens, else the guide file's.
    QString heading = esc(channel->name);
    // The panel's address comes before the guide file's. The first one with an http or https
    // scheme wins; an empty or other address leaves the heading as plain escaped text.
    for (const QString &address : {request.station, channel->url}) {
        const QUrl url(address);
        if (url.scheme() == u"http" || url.scheme() == u"https") {
            heading = link(url, channel->name);
            break;
        }
    }
    // The other days keep the station address, so the heading keeps its link.
    auto otherDay = [&](int days) { return ChannelDayRequest{request.channel, day.addDays(days), request.station}; };
    const StreamCells streams(store, now, {request.channel});
    // 换一个源 where the playlists give the channel more than one address, and its lines in the
    // order 观看 tries them.
    QString watch = streams.watch(request.channel, channel->name);
    // Lines are looked up only when the channel can be watched and the store holds stream lines.
    const QList<StreamLines::Line> lines = !watch.isEmpty() && store.lines() ? store.lines()->linesOf(request.channel)
                                                                             : QList<StreamLines::Line>();
    if (lines.size() > 1) {
        watch += u' ' + link(WatchAction{request.channel, 2}, QStringLiteral("换一个源"));
        QStringList names;
        for (const StreamLines::Line &line : lines) {
            QString name = esc(line.name());
            // Last played takes precedence over the check's result. An unchecked line gets no
            // note.
            if (line.playedLast)
                name += QStringLiteral("（上次播放）");
            else if (line.check == LineOrder::Check::Answered)
                name += QStringLiteral("（能连通）");
            else if (line.check == LineOrder::Check::Dead)
                name += QStringLiteral("（连不上）");
            names << name;
        }
        watch += QStringLiteral(" <span class=\"note\">线路：%1</span>").arg(names.join(QStringLiteral(" · ")));
    }
    QString body = menu() + QStringLiteral("<h1>%1</h1>%2<h2>%3</h2><p>%4 %5</p>")
                                .arg(withLogo(logos, channel->id, channel->name, heading), watch.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(watch),
                                     esc(dayText(day)), link(otherDay(-1), QStringLiteral("« 前一天")),
                                     link(otherDay(1), QStringLiteral("后一天 »")));
    const auto programmes = store.programmes(request.channel, from, to);
    if (programmes.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">这一天没有节目。</p>");
    } else {
        body += QStringLiteral("<table>");
        // Starts as already anchored on any day but today, so only today's page gets #now.
        bool anchored = localclock::dateOf(now) != day;
        for (const auto &p : programmes) {
            // A programme without a stop time gets an empty interval, so it is never highlighted
            // as on air.
            QString row = programmeRow(p, p.start <= now && now < p.stop.value_or(p.start), reminders.cellFor(p.channel, p.start, p.title)
                                                  + streams.replay(p.channel, p.start, p.title));
            // The first programme still running or yet to start gets the anchor. Without a stop
            // time, start + 1 > now means it starts at now or later.
            if (!anchored && p.stop.value_or(p.start + 1) > now) {
                // On the title's cell, after the time's: the row's own markup stays as on other pages.
                row.replace(row.indexOf(QStringLiteral("</td><td>")), 9, QStringLiteral("</td><td id=\"now\">"));
                anchored = true;
            }
            body += row;
        }
        body += QStringLiteral("</table>");
    }
    return page(channel->name + QStringLiteral(" ") + dayText(day), body);
}

QUrl channelDayAddress(const ChannelDayRequest &request)
{
    QUrl url = OwnAddress::of(request);
    url.setFragment(QStringLiteral("now"));
    return url;
}
