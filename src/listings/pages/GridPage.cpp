#include "listings/pages/GridPage.h"

#include "listings/names/Genres.h"
#include "listings/pages/GroupLinks.h"
#include "listings/pages/OrderedChannels.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/StreamCells.h"
#include "listings/store/ListingsStore.h"

#include <QDateTime>

#include <functional>

using namespace pagepart;

namespace {

// Channels on one printed sheet, and the hours across it.
constexpr int SheetSize = 10;
constexpr int PrintedSpanHours = 4;
constexpr qint64 HalfHour = 1800;

// The day is wide enough for a half-hour programme's time and a few characters of its title.
QString gridStyle()
{
    QString style = QStringLiteral(
        // The grid scrolls in a box of its own, so that the menu and the day's links stay in view.
        "body{margin:.5em 1em} h1{margin:.2em 0} .scroll{overflow:auto;height:calc(100vh - 10em);min-height:12em;"
        "border:1px solid #999} table.grid{width:auto;border-collapse:separate;border-spacing:0}"
        "table.grid td,table.grid th{padding:0;border-bottom:1px solid #ccc}"
        ".day{position:relative;width:240em;height:2.8em}"
        "thead th{position:sticky;top:0;z-index:2;background:#f2f2f2;height:1.6em}"
        "thead .day{height:1.6em} tbody tr{scroll-margin-top:2em}"
        "th.ch{position:sticky;left:0;z-index:3;background:#fff;width:10em;min-width:10em;max-width:10em;"
        "text-align:left;font-weight:normal;padding:0 .4em;border-right:1px solid #999;overflow:hidden}"
        "thead th.ch{z-index:4;background:#f2f2f2}"
        ".h{position:absolute;top:.2em;padding-left:.2em;border-left:1px solid #999;font-size:.85em}"
        ".half{position:absolute;top:0;height:1.6em;border-left:1px dotted #bbb}"
        ".marks{position:relative;height:0;width:240em;margin-left:calc(10.8em + 1px)}"
        // WebKit scrolls a fragment's target sideways only when it is out of view, to the nearer
        // edge; a target written top to bottom is lined up with the left edge always (and by the
        // block start in Chromium), right of the channel column.
        ".marks span{position:absolute;top:0;height:1px;width:1px;writing-mode:vertical-lr;scroll-margin-left:11em}"
        // Focus scrolls an element out of view into the middle of the view (and one partly in view
        // not at all): a point half a view right of the opening time, less the channel column,
        // lines that time up right of the column. Where that point is in the first view already
        // (early in the day), the grid stays at its start. Clipped to the day, so that it adds no
        // width to the grid.
        ".opening{position:relative;height:0;width:240em;margin-left:calc(10.8em + 1px);overflow-x:clip}"
        ".opening span{position:absolute;top:0;height:1px;width:1px} .opening span:focus{outline:none}"
        // Not a scroll container (clip, not hidden), so that a cell's text can stay in view right of
        // the channel column while the cell's start is scrolled under it.
        "a.p{position:absolute;top:1px;bottom:1px;box-sizing:border-box;overflow:hidden;overflow:clip;border:1px solid #fff;"
        "padding:0 .2em;color:#111;text-decoration:none;font-size:.85em;line-height:1.3em;background:#eee}"
        "a.p .t{position:sticky;left:calc(11rem + 2px);display:inline-block;max-width:100%}"
        "a.p:focus{outline:3px solid #000;outline-offset:-3px;z-index:2}"
        "a.p.on{background-image:linear-gradient(rgba(0,0,0,.14),rgba(0,0,0,.14));font-weight:bold}"
        "a.p small{color:#333} .cue{font-style:normal;font-size:.8em;border:1px solid #666;border-radius:2px;"
        "padding:0 1px;margin-right:.2em}"
        ".nowline{position:absolute;top:0;bottom:0;width:2px;background:#d00;z-index:1}"
        ".pager a{margin-right:1em} .legend span{display:inline-block;padding:0 .4em;margin:0 .3em .2em 0;border:1px solid #aaa}"
        // On screen the grid's box takes the height the header leaves, however the header wraps.
        "@media screen{body{display:flex;flex-direction:column;height:100vh;box-sizing:border-box;margin:0;"
        "padding:.5em 1em} body>*{flex:none} .pager,.legend{margin:.4em 0} .scroll{flex:1 1 auto;height:auto}}"
        // A narrow or low window (200 % zoom): a compact header, so that the grid stays on the first screen.
        "@media screen and (max-width:50em),screen and (max-height:36em){body{padding:.2em .5em}"
        "nav,h1,.pager,.legend{margin:.1em 0} h1{font-size:1.2em} .pager a{margin-right:.6em}"
        ".legend{font-size:.75em;line-height:1.5} .legend span{padding:0 .2em;margin:0 .15em 0 0}}"
        "@media screen{.printed{display:none}}"
        // On paper: the sheets of printedSheets() instead of the scrolling day.
        "@media print{@page{margin:1cm} .scroll,nav,.pager{display:none}"
        "table.sheet{width:100%;border-collapse:separate;border-spacing:0;table-layout:fixed;break-inside:avoid}"
        "table.sheet+table.sheet{break-before:page} .sheet td,.sheet th{padding:0;border-bottom:1px solid #ccc}"
        ".sheet th.ch{width:6em;min-width:6em;max-width:6em;font-size:9pt;text-align:left;"
        "padding:0 .3em;border-right:1px solid #999;overflow:hidden} .sheet th.ch,.sheet thead th{position:static}"
        ".sheet .day{width:auto;height:44pt} .sheet thead .day{height:14pt}"
        ".sheet .p{position:absolute;top:1px;bottom:1px;box-sizing:border-box;overflow:hidden;border:1px solid #fff;"
        "padding:0 2px;font-size:8pt;line-height:1.2;color:#111;background:#eee}}");
    // As specific as a cell's own rule, which would otherwise grey every cell; printed too.
    for (const Genre &genre : genres())
        style += QStringLiteral(".g-%1,.p.g-%1{background-color:%2}").arg(genre.id, genre.colour);
    style += QStringLiteral(".p,.legend span{-webkit-print-color-adjust:exact;print-color-adjust:exact}");
    style += QStringLiteral(".groups a,.groups strong{margin-right:.6em} @media print{.groups{display:none}}");
    return style;
}

QString percent(qint64 part, qint64 whole)
{
    return QString::number(double(part) * 100.0 / double(whole), 'f', 3) + u'%';
}

// A programme's end as the grid draws it: a guide without stop times ends it at the next start.
qint64 endOf(const QList<ListingsStore::Programme> &programmes, qsizetype i)
{
    const ListingsStore::Programme &p = programmes[i];
    if (p.stop && *p.stop > p.start)
        return *p.stop;
    if (i + 1 < programmes.size() && programmes[i + 1].start > p.start)
        return std::min(programmes[i + 1].start, p.start + 4 * 3600);
    return p.start + 3600;
}

// Where a programme's link goes; none on paper, where the cell is text alone.
using ProgrammeAddress = std::function<QString(const ListingsStore::Programme &)>;

// The cells of a channel's programmes between from and to, each as wide as it runs there. The
// text of a cell cut by the left edge is held in view (on screen by style, where the channel
// column covers the edge).
QString programmeCells(const QString &channelName, const QList<ListingsStore::Programme> &programmes, qint64 from,
                       qint64 to, qint64 now, const ProgrammeAddress &addressOf)
{
    const qint64 length = to - from;
    QString cells;
    cells.reserve(programmes.size() * (addressOf ? 420 : 200));
    for (qsizetype i = 0; i < programmes.size(); ++i) {
        const ListingsStore::Programme &p = programmes[i];
        const qint64 end = endOf(programmes, i);
        const qint64 left = std::max(p.start, from), right = std::min(end, to);
        if (right <= left)
            continue;
        const Genre &genre = genreOf(p.category);
        const bool onAir = p.start <= now && now < end;
        const QString time = clock(p.start);
        const QString cue = genre.id == u"other" ? QString() : QStringLiteral("<i class=\"cue\">%1</i>").arg(genre.cue);
        const QString place = QStringLiteral("left:%1;width:%2").arg(percent(left - from, length), percent(right - left, length));
        if (!addressOf) {
            // As few elements as the sheet needs: the page carries these beside the screen's cells.
            cells += QStringLiteral("<span class=\"p g-%1\" style=\"%2\">%3%4<br>%5</span>").arg(genre.id, place, cue, time, esc(p.title));
            continue;
        }
        const QString text = QStringLiteral("<span class=\"t\">%1<small>%2</small><br>%3</span>").arg(cue, time, esc(p.title));
        const QString label = channelName + u' ' + time + QStringLiteral("–") + clock(end) + u' ' + p.title;
        cells += QStringLiteral("<a class=\"p g-%1%2\" style=\"%3\" href=\"%4\" aria-label=\"%5\">%6</a>")
                     .arg(genre.id, onAir ? QStringLiteral(" on") : QString(), place, addressOf(p), esc(label), text);
    }
    return cells;
}

QString row(const ListingsStore::Channel &channel, const QList<ListingsStore::Programme> &programmes, qint64 from,
            qint64 to, qint64 now, bool today, bool favourite, const ChannelLogoLookup &logos,
            const StreamCells &streams)
{
    ChannelDayRequest channelDay{.channel = channel.id, .day = QDateTime::fromSecsSinceEpoch(from).date()};
    QUrl channelPage = OwnAddress::of(channelDay);
    if (today)
        channelPage.setFragment(QStringLiteral("now"));
    // Every cell's address differs from the channel's first by its start alone, the last value.
    QString programmeBase = esc(QString::fromUtf8(OwnAddress::of(ProgrammeRequest{channel.id, 0}).toEncoded()));
    const bool baseFits = programmeBase.endsWith(u"start=0");
    programmeBase.chop(1);
    const ProgrammeAddress programmeAddress = [&](const ListingsStore::Programme &p) {
        return baseFits && p.channel == channel.id
            ? programmeBase + QString::number(p.start)
            : esc(QString::fromUtf8(OwnAddress::of(ProgrammeRequest{p.channel, p.start}).toEncoded()));
    };
    QString cells = programmeCells(channel.name, programmes, from, to, now, programmeAddress);
    if (from <= now && now < to)
        cells += QStringLiteral("<i class=\"nowline\" style=\"left:%1\" aria-hidden=\"true\"></i>").arg(percent(now - from, to - from));
    return QStringLiteral("<tr id=\"%1\"><th class=\"ch\" scope=\"row\">%2</th><td><div class=\"day\">%3</div></td></tr>")
        .arg(gridChannelAnchor(channel.id),
             favouriteToggle(channel.id, channel.name, favourite)
                 + withLogo(logos, channel.id, channel.name, link(channelPage, channel.name)) + u' '
                 + streams.watch(channel.id, channel.name),
             cells);
}

// The hour header, and the anchors every half hour in a line of their own above the table (when
// asked for): a target inside the sticky header scrolls the page by the header's place, not the
// time's.
QString hourHeader(const QDate &day, qint64 from, qint64 to, QString *anchors)
{
    QString marks;
    for (int half = 0; half < 48; ++half) {
        const QTime time(half / 2, half % 2 * 30);
        const qint64 at = QDateTime(day, time).toSecsSinceEpoch();
        if (at < from || at >= to)
            continue;
        const QString left = percent(at - from, to - from);
        if (anchors)
            *anchors += QStringLiteral("<span id=\"t%1\" style=\"left:%2\"></span>").arg(time.toString(QStringLiteral("HHmm")), left);
        marks += half % 2 ? QStringLiteral("<span class=\"half\" style=\"left:%1\"></span>").arg(left)
                          : QStringLiteral("<span class=\"h\" style=\"left:%1\">%2</span>").arg(left, time.toString(QStringLiteral("HH:mm")));
    }
    return QStringLiteral("<thead><tr><th class=\"ch\" scope=\"col\">频道</th><th scope=\"col\"><div class=\"day\">%1</div></th></tr></thead>")
        .arg(marks);
}

// The day on paper: a span of hours across a sheet, as wide as a half-hour programme's title
// needs, for each ten channels, spans in order; each sheet with its hour header and channel
// column. The whole day across one sheet's width leaves a character a column.
QString printedSheets(const QDate &day, const QList<ListingsStore::Channel> &channels,
                      const QHash<QString, QList<ListingsStore::Programme>> &programmes, qint64 now)
{
    QString sheets;
    sheets.reserve(channels.size() * 4096);
    for (int hour = 0; hour < 24; hour += PrintedSpanHours) {
        const qint64 from = QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch();
        const qint64 to = hour + PrintedSpanHours < 24 ? QDateTime(day, QTime(hour + PrintedSpanHours, 0)).toSecsSinceEpoch()
                                                        : day.addDays(1).startOfDay().toSecsSinceEpoch();
        const QString header = hourHeader(day, from, to, nullptr);
        for (qsizetype first = 0; first < channels.size(); first += SheetSize) {
            sheets += QStringLiteral("<table class=\"sheet\">") + header + QStringLiteral("<tbody>");
            for (qsizetype i = first; i < std::min<qsizetype>(first + SheetSize, channels.size()); ++i)
                sheets += QStringLiteral("<tr><th class=\"ch\" scope=\"row\">%1</th><td><div class=\"day\">%2</div></td></tr>")
                              .arg(esc(channels[i].name),
                                   programmeCells(channels[i].name, programmes.value(channels[i].id), from, to, now, {}));
            sheets += QStringLiteral("</tbody></table>");
        }
    }
    return QStringLiteral("<div class=\"printed\">%1</div>").arg(sheets);
}

// Half an hour before the present moment on today's grid, else the evening.
QTime openingTime(const QDate &day, qint64 now)
{
    if (QDateTime::fromSecsSinceEpoch(now).date() != day)
        return QTime(19, 0);
    const qint64 mark = std::max<qint64>(0, (now - day.startOfDay().toSecsSinceEpoch()) / HalfHour - 1);
    return QTime(int(mark / 2), int(mark % 2) * 30);
}

// Where an address without a time opens the grid: a point focused when the page loads (autofocus, which the page's own anchor, when the
// address names one, overrides), so that the engine scrolls it into view.
QString openingPlace(const QDate &day, qint64 from, qint64 to, qint64 now)
{
    const QTime time = openingTime(day, now);
    const qint64 at = std::clamp(QDateTime(day, time).toSecsSinceEpoch(), from, to);
    return QStringLiteral("<div class=\"opening\"><span tabindex=\"-1\" autofocus style=\"left:calc(%1 - 12.5em + 50vw)\" "
                          "aria-label=\"节目表从 %2 起\"></span></div>")
        .arg(percent(at - from, to - from), time.toString(QStringLiteral("HH:mm")));
}

QString legend()
{
    QString items;
    for (const Genre &genre : genres())
        items += QStringLiteral("<span class=\"g-%1\"><i class=\"cue\">%2</i>%3</span>").arg(genre.id, genre.cue, genre.name);
    return QStringLiteral("<p class=\"legend\">类别：%1</p>").arg(items);
}

QString accessLink(const QUrl &url, const QString &key, const QString &text)
{
    return QStringLiteral("<a href=\"%1\" accesskey=\"%2\">%3</a>")
        .arg(esc(QString::fromUtf8(url.toEncoded())), key, esc(text));
}

} // namespace

QString gridAnchor(const QDate &day, qint64 now)
{
    return QStringLiteral("t") + openingTime(day, now).toString(QStringLiteral("HHmm"));
}

QString gridChannelAnchor(const QString &channel)
{
    return QStringLiteral("c-") + QString::fromLatin1(channel.toUtf8().toHex());
}

QUrl gridChannelAddress(const QString &channel, qsizetype place, const QDate &day, const ChannelSelection &selection)
{
    QUrl url = OwnAddress::of(GridRequest{day, int(place / GridPageSize) + 1, selection.group, selection.radio});
    url.setFragment(gridChannelAnchor(channel));
    return url;
}

QUrl gridAddress(const GridRequest &request, const QDate &guideDay, qint64 now)
{
    QUrl url = OwnAddress::of(request);
    url.setFragment(gridAnchor(request.day.isValid() ? request.day : guideDay, now));
    return url;
}

QString gridPage(const ListingsStore &store, const GridRequest &request, const QDate &guideDay, qint64 now,
                 const QStringList &first, const ChannelLogoLookup &logos)
{
    const QDate day = request.day.isValid() ? request.day : guideDay;
    const qint64 from = day.startOfDay().toSecsSinceEpoch();
    const qint64 to = day.addDays(1).startOfDay().toSecsSinceEpoch();
    const QString title = QStringLiteral("节目表 ") + dayText(day);
    QString body = menu() + QStringLiteral("<h1>节目表 <small>%1</small></h1>").arg(esc(dayText(day)));
    const ChannelSelection selection{request.group, request.radio};
    const QString groups = groupLinks(store, selection, [&](const ChannelSelection &s) {
        return gridAddress(GridRequest{request.day, 1, s.group, s.radio}, guideDay, now);
    });
    const QList<ListingsStore::Channel> channels = orderedChannels(store, first, selection);
    if (channels.isEmpty()) {
        const bool limited = !selection.group.isEmpty() || selection.radio;
        return page(title, body + groups + (limited ? QStringLiteral("<p>这个分组没有节目单里的频道。</p>") : noListingsYet()), gridStyle());
    }

    const int pages = int((channels.size() + GridPageSize - 1) / GridPageSize);
    const int pageNumber = std::min(request.page, pages);
    const qsizetype begin = qsizetype(pageNumber - 1) * GridPageSize;
    const qsizetype end = std::min<qsizetype>(begin + GridPageSize, channels.size());
    auto address = [&](const QDate &d, int p) { return gridAddress(GridRequest{d, p, request.group, request.radio}, guideDay, now); };
    QString pager = accessLink(address(day.addDays(-1), pageNumber), QStringLiteral("p"), QStringLiteral("« 前一天"))
        + accessLink(address(day.addDays(1), pageNumber), QStringLiteral("n"), QStringLiteral("后一天 »"));
    if (pageNumber > 1)
        pager += accessLink(address(day, pageNumber - 1), QStringLiteral("u"), QStringLiteral("‹ 上一页频道"));
    if (pageNumber < pages)
        pager += accessLink(address(day, pageNumber + 1), QStringLiteral("d"), QStringLiteral("下一页频道 ›"));
    pager += QStringLiteral("<span class=\"note\">第 %1/%2 页，频道 %3–%4，共 %5 个</span>")
                 .arg(pageNumber).arg(pages).arg(begin + 1).arg(end).arg(channels.size());
    body += QStringLiteral("<p class=\"pager\">%1</p>").arg(pager) + groups + legend();

    const bool today = QDateTime::fromSecsSinceEpoch(now).date() == day;
    QString anchors;
    const QString header = hourHeader(day, from, to, &anchors);
    QString table;
    table.reserve(1 << 20);
    table += QStringLiteral("<div class=\"scroll\"><div class=\"marks\" aria-hidden=\"true\">%1</div>").arg(anchors)
        + openingPlace(day, from, to, now) + QStringLiteral("<table class=\"grid\">") + header;
    QStringList shown;
    for (qsizetype i = begin; i < end; ++i)
        shown << channels[i].id;
    const QHash<QString, QList<ListingsStore::Programme>> programmes = store.programmes(shown, from, to);
    const StreamCells streams(store, now, shown);
    table += QStringLiteral("<tbody>");
    for (qsizetype i = begin; i < end; ++i)
        table += row(channels[i], programmes.value(channels[i].id), from, to, now, today, first.contains(channels[i].id),
                     logos, streams);
    table += QStringLiteral("</tbody></table></div>");
    return page(title, body + table + printedSheets(day, channels.mid(begin, end - begin), programmes, now), gridStyle());
}
