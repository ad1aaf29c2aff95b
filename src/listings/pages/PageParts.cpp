/*
 * Builds the HTML pieces the guide's pages are made of, and escapes the plain text it is given, so
 * callers pass titles and names unescaped and pass only ready-made HTML, such as a reminder cell,
 * as is. Links and forms turn a request into an address of the program's own scheme through
 * OwnAddress, then into encoded text escaped for an attribute. Whole pages come from page(), which
 * puts the shared policy and style ahead of the body and hands them to pageShell.
 */
#include "listings/pages/PageParts.h"

#include "listings/pages/LocalTime.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/OwnScheme.h"
#include "listings/pages/PageShell.h"

#include <QDateTime>

namespace pagepart {

QString page(const QString &title, const QString &body)
{
    return page(title, body, QString());
}

QString page(const QString &title, const QString &body, const QString &ownStyle)
{
    // Built once: the policy blocks scripts and every other source, and allows only inline style,
    // and images and form submissions to the own scheme, so a page can neither load nor send
    // anything elsewhere.
    static const QString policy =
        QStringLiteral("default-src 'none'; style-src 'unsafe-inline'; img-src %1:; form-action %1:").arg(OwnScheme);
    static const QString style = QStringLiteral(
        "body{margin:1em 2em;color:#222}"
        "h1{font-size:1.4em} h2{font-size:1.15em;margin-top:1.2em} nav a{margin-right:1em}"
        "table{border-collapse:collapse;width:100%} td{padding:.25em .5em;vertical-align:top;border-bottom:1px solid #ddd}"
        "td.time{white-space:nowrap;width:6em;color:#555} tr.now{background:#fff3c4;font-weight:bold}"
        ".cat{color:#777;font-size:.9em} .desc{color:#444;font-size:.9em} .note{color:#777}"
        "td.remind{white-space:nowrap;width:7em;text-align:right} .set{color:#a60}"
        "a.fav{text-decoration:none;color:#c80;margin-right:.3em}");
    // The page's own rules come after the shared ones, so on equal selectors the page's rules win.
    return pageShell(title, policy, style + ownStyle, body);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString link(const QUrl &url, const QString &text)
{
    // The encoded address is escaped as well, as an & in its query must become &amp; inside the
    // attribute.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(esc(QString::fromUtf8(url.toEncoded())), esc(text));
}

QString link(const OwnRequest &request, const QString &text)
{
    return link(OwnAddress::of(request), text);
}

QString dayText(const QDate &day)
{
    // Qt numbers the weekdays 1 for Monday to 7 for Sunday, hence the index one lower: a Sunday,
    // 7, picks 日.
    static const char16_t *const weekdays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    return QStringLiteral("%1年%2月%3日 星期%4")
        .arg(day.year()).arg(day.month()).arg(day.day())
        .arg(QString::fromUtf16(weekdays[day.dayOfWeek() - 1]));
}

QString clock(qint64 seconds)
{
    return localclock::clockOf(seconds);
}

QString dayAndClock(qint64 seconds)
{
    return localclock::dayAndClockOf(seconds);
}

QString menu()
{
    return QStringLiteral("<nav>%1 %2 %3 %4 %5 %6</nav>")
        .arg(link(GridRequest{}, QStringLiteral("节目表")), link(NowRequest{}, QStringLiteral("现在播出")),
             link(MyChannelsRequest{}, QStringLiteral("我的频道")), link(AllChannelsRequest{}, QStringLiteral("全部频道")),
             link(SearchRequest{}, QStringLiteral("搜索节目")), link(RemindersRequest{}, QStringLiteral("我的提醒")));
}

QString searchForm(const OwnRequest &action, const QString &value, const QString &button,
                   const QList<std::pair<QString, QString>> &kept)
{
    QString hidden;
    for (const auto &[name, keptValue] : kept)
        hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">").arg(esc(name), esc(keptValue));
    // The multi-argument arg fills %1 to %4 by number in one pass, so the hidden fields (%4) come
    // before the q field, and a value that holds "%2" is not filled in again.
    return QStringLiteral("<form action=\"%1\" method=\"get\">%4<input name=\"q\" value=\"%2\" size=\"30\"> "
                          "<button type=\"submit\">%3</button></form>")
        .arg(esc(QString::fromUtf8(OwnAddress::of(action).toEncoded())), esc(value), esc(button), hidden);
}

QString programmeRow(const ListingsStore::Programme &p, bool onAir, const QString &reminderCell)
{
    QString title = link(ProgrammeRequest{p.channel, p.start}, p.title);
    if (!p.subTitle.isEmpty())
        title += QStringLiteral(" · ") + esc(p.subTitle);
    QString extra;
    if (!p.category.isEmpty())
        extra += QStringLiteral(" <span class=\"cat\">%1</span>").arg(esc(p.category));
    if (!p.desc.isEmpty())
        extra += QStringLiteral("<div class=\"desc\">%1</div>").arg(esc(p.desc));
    // A programme with a stop shows "20:00–21:00"; without one, only "20:00".
    const QString time = p.stop ? clock(p.start) + QStringLiteral("–") + clock(*p.stop) : clock(p.start);
    // reminderCell goes in unescaped, as it is already HTML.
    return QStringLiteral("<tr%1><td class=\"time\">%2</td><td>%3%4</td><td class=\"remind\">%5</td></tr>")
        .arg(onAir ? QStringLiteral(" class=\"now\"") : QString(), time, title, extra, reminderCell);
}

QString favouriteToggle(const QString &channel, const QString &name, bool on)
{
    const QString label = (on ? QStringLiteral("移出我的频道：") : QStringLiteral("加入我的频道：")) + name;
    // The link asks for the opposite of the present state: when on, it shows ★, its label offers
    // removal, and its address asks for off.
    return QStringLiteral("<a class=\"fav\" href=\"%1\" aria-label=\"%2\" title=\"%2\">%3</a>")
        .arg(esc(QString::fromUtf8(OwnAddress::of(FavouriteAction{channel, !on}).toEncoded())), esc(label),
             on ? QStringLiteral("★") : QStringLiteral("☆"));
}

QString noListingsYet()
{
    return QStringLiteral("<p class=\"note\">还没有节目单。请在菜单 节目单 › 节目单来源… 中添加 XMLTV 节目单的网址或文件。</p>");
}

} // namespace pagepart
