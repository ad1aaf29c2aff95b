/*
 * Renders a programme's page: it finds the programme by channel and start, lays out its details as
 * a table of named rows, then lists the other airings of its title that store.airings gives, each
 * with its reminder cell. The guide's texts are escaped where they enter a row; field() and the
 * tables take HTML as given. episodeText turns an xmltv_ns episode number into words, reading each
 * dot-separated component through countedFromOne.
 */
#include "listings/pages/ProgrammePage.h"

#include "listings/names/Genres.h"
#include "listings/pages/GridPage.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/ReminderCells.h"
#include "listings/store/ListingsStore.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace pagepart;

namespace {

// "1/3" counted from 0 → "2/3".
QString countedFromOne(const QString &part)
{
    // Without a slash, the whole part is the number: " 4 " gives "5"; "4/10" gives "5/10", with
    // the total after the slash kept as written.
    const qsizetype slash = part.indexOf(u'/');
    bool ok = false;
    const int value = part.left(slash < 0 ? part.size() : slash).trimmed().toInt(&ok);
    // An empty or non-numeric part, such as "" or "/3", gives nothing, and episodeText then leaves
    // that component out.
    if (!ok)
        return {};
    QString text = QString::number(value + 1);
    if (slash >= 0)
        text += u'/' + part.mid(slash + 1).trimmed();
    return text;
}

QString field(const QString &name, const QString &html)
{
    return QStringLiteral("<tr><th scope=\"row\">%1</th><td>%2</td></tr>").arg(name, html);
}

QString lengthText(qint64 seconds)
{
    // Seconds are cut down to whole minutes: 5400 gives "1 小时 30 分钟", 7200 gives "2 小时", and 59
    // gives "0 分钟".
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 分钟").arg(minutes);
    return minutes % 60 ? QStringLiteral("%1 小时 %2 分钟").arg(minutes / 60).arg(minutes % 60)
                        : QStringLiteral("%1 小时").arg(minutes / 60);
}

} // namespace

QString episodeText(const QString &episodeNum)
{
    static const QRegularExpression xmltvNs(QStringLiteral("^\\s*([0-9/ ]*)\\.\\s*([0-9/ ]*)\\.\\s*([0-9/ ]*)\\s*$"));
    const QRegularExpressionMatch match = xmltvNs.match(episodeNum);
    if (!match.hasMatch())
        return episodeNum.trimmed();
    const QString season = countedFromOne(match.captured(1)), episode = countedFromOne(match.captured(2)),
                  part = countedFromOne(match.captured(3));
    QStringList parts;
    if (!season.isEmpty())
        parts << QStringLiteral("第 %1 季").arg(season);
    if (!episode.isEmpty())
        parts << QStringLiteral("第 %1 集").arg(episode);
    if (!part.isEmpty())
        parts << QStringLiteral("第 %1 部分").arg(part);
    // When all three components are empty, as in "..", the trimmed original is kept rather than
    // leaving the row blank.
    return parts.isEmpty() ? episodeNum.trimmed() : parts.join(u' ');
}

QString programmePage(const ListingsStore &store, const ProgrammeRequest &request, qint64 now,
                      const ReminderCells &reminders)
{
    const std::optional<ListingsStore::Programme> found = store.programmeAt(request.channel, request.start);
    if (!found)
        return page(QStringLiteral("节目单"), menu() + QStringLiteral("<h1>节目单里没有这个节目</h1><p class=\"note\">节目单更新后，它可能已改时间或取消。</p>"));
    const ListingsStore::Programme &p = *found;
    const QString channelName = p.channelName.isEmpty() ? p.channel : p.channelName;
    // fromSecsSinceEpoch works in local time, so both links below use the local day on which the
    // programme starts.
    const QDate day = QDateTime::fromSecsSinceEpoch(p.start).date();
    QString body = menu() + QStringLiteral("<h1>%1</h1>").arg(esc(p.title));
    QString fields = field(QStringLiteral("频道"), link(ChannelDayRequest{.channel = p.channel, .day = day}, channelName))
        + field(QStringLiteral("日期"), link(gridAddress(GridRequest{.day = day}, day, now), dayText(day)));
    QString time = clock(p.start);
    // A stop that is not after the start is treated as no stop: there is no range, no on-air mark
    // and no length row.
    if (p.stop && *p.stop > p.start) {
        time += QStringLiteral("–") + clock(*p.stop);
        if (p.start <= now && now < *p.stop)
            time += QStringLiteral(" <span class=\"set\">正在播出</span>");
    }
    fields += field(QStringLiteral("时间"), time);
    if (p.stop && *p.stop > p.start)
        fields += field(QStringLiteral("时长"), lengthText(*p.stop - p.start));
    if (!p.subTitle.isEmpty())
        fields += field(QStringLiteral("副标题"), esc(p.subTitle));
    if (!p.episodeNum.isEmpty())
        fields += field(QStringLiteral("集数"), esc(episodeText(p.episodeNum)));
    if (!p.category.isEmpty()) {
        // The category appears as the guide wrote it, escaped, followed by the name of the genre
        // that genreOf maps it to.
        const Genre &genre = genreOf(p.category);
        fields += field(QStringLiteral("类别"), QStringLiteral("%1 <span class=\"note\">（%2）</span>").arg(esc(p.category), genre.name));
    }
    if (!p.desc.isEmpty())
        fields += field(QStringLiteral("简介"), esc(p.desc));
    // cellFor is empty for a programme that has begun, or when reminders are not offered, and the
    // row is then left out.
    if (const QString remind = reminders.cellFor(p.channel, p.start, p.title); !remind.isEmpty())
        fields += field(QStringLiteral("提醒"), remind);
    body += QStringLiteral("<table class=\"fields\">%1</table>").arg(fields);

    body += QStringLiteral("<h2>“%1”的其他播出时间</h2>").arg(esc(p.title));
    QString others;
    int count = 0;
    // One more than the limit is asked for, as the programme itself can be among the results and
    // is skipped: of 201 results that include it, 200 others are listed.
    const QList<ListingsStore::Programme> airings = store.airings(p.title, AiringsLimit + 1);
    for (const ListingsStore::Programme &other : airings) {
        if (other.channel == p.channel && other.start == p.start)
            continue;
        if (++count > AiringsLimit)
            break;
        // Without a stop, value_or gives the start, so the interval is empty and such an airing is
        // never marked as on air.
        const bool onAir = other.start <= now && now < other.stop.value_or(other.start);
        others += QStringLiteral("<tr%1><td class=\"time\">%2</td><td>%3</td><td>%4</td><td class=\"remind\">%5</td></tr>")
                      .arg(onAir ? QStringLiteral(" class=\"now\"") : QString(), esc(dayAndClock(other.start)),
                           link(ProgrammeRequest{other.channel, other.start},
                                other.subTitle.isEmpty() ? other.title : other.title + QStringLiteral(" · ") + other.subTitle),
                           esc(other.channelName.isEmpty() ? other.channel : other.channelName),
                           reminders.cellFor(other.channel, other.start, other.title));
    }
    body += others.isEmpty() ? QStringLiteral("<p class=\"note\">节目单里没有其他播出时间。</p>")
                             : QStringLiteral("<table>%1</table>").arg(others);
    return page(p.title + QStringLiteral(" ") + dayAndClock(p.start), body,
                QStringLiteral("table.fields{width:auto} table.fields th{text-align:left;padding:.25em 1em .25em 0;"
                               "vertical-align:top;white-space:nowrap;color:#555;font-weight:normal}"));
}
