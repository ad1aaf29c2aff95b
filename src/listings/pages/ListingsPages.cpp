#include "listings/pages/ListingsPages.h"

#include "listings/store/ListingsStore.h"
#include "listings/store/ReminderTable.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QUrlQuery>

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString link(const QUrl &url, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(esc(QString::fromUtf8(url.toEncoded())), esc(text));
}

QString dayText(const QDate &day)
{
    static const char16_t *const weekdays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    return QStringLiteral("%1年%2月%3日 星期%4")
        .arg(day.year()).arg(day.month()).arg(day.day())
        .arg(QString::fromUtf16(weekdays[day.dayOfWeek() - 1]));
}

QString clock(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("HH:mm"));
}

QString page(const QString &title, const QString &body)
{
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
               "form-action orvinta:\">"
               "<title>%1</title><style>"
               "body{font-family:'Noto Sans CJK SC','WenQuanYi Zen Hei',sans-serif;margin:1em 2em;color:#222}"
               "h1{font-size:1.4em} h2{font-size:1.15em;margin-top:1.2em} nav a{margin-right:1em}"
               "table{border-collapse:collapse;width:100%} td{padding:.25em .5em;vertical-align:top;border-bottom:1px solid #ddd}"
               "td.time{white-space:nowrap;width:6em;color:#555} tr.now{background:#fff3c4;font-weight:bold}"
               ".cat{color:#777;font-size:.9em} .desc{color:#444;font-size:.9em} .note{color:#777}"
               "td.remind{white-space:nowrap;width:7em;text-align:right} .set{color:#a60}"
               "</style></head><body>%2</body></html>")
        .arg(esc(title), body);
}

QString menu()
{
    return QStringLiteral("<nav>%1 %2 %3 %4</nav>")
        .arg(link(ListingsPages::nowUrl(), QStringLiteral("现在播出")), link(ListingsPages::channelsUrl(), QStringLiteral("全部频道")),
             link(ListingsPages::searchUrl({}), QStringLiteral("搜索节目")), link(ListingsPages::remindersUrl(), QStringLiteral("我的提醒")));
}

QString dayAndClock(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("M月d日 HH:mm"));
}

QString searchForm(const QString &action, const QString &value, const QString &button)
{
    return QStringLiteral("<form action=\"%1\" method=\"get\"><input name=\"q\" value=\"%2\" size=\"30\"> "
                          "<button type=\"submit\">%3</button></form>")
        .arg(action, esc(value), button);
}

QString programmeRow(const ListingsStore::Programme &p, bool onAir, const QString &reminder)
{
    QString title = esc(p.title);
    if (!p.subTitle.isEmpty())
        title += QStringLiteral(" · ") + esc(p.subTitle);
    QString extra;
    if (!p.category.isEmpty())
        extra += QStringLiteral(" <span class=\"cat\">%1</span>").arg(esc(p.category));
    if (!p.desc.isEmpty())
        extra += QStringLiteral("<div class=\"desc\">%1</div>").arg(esc(p.desc));
    const QString time = p.stop ? clock(p.start) + QStringLiteral("–") + clock(*p.stop) : clock(p.start);
    return QStringLiteral("<tr%1><td class=\"time\">%2</td><td>%3%4</td><td class=\"remind\">%5</td></tr>")
        .arg(onAir ? QStringLiteral(" class=\"now\"") : QString(), time, title, extra, reminder);
}

} // namespace

ListingsPages::ListingsPages(Context context) : m_context(std::move(context)) {}

QUrl ListingsPages::channelsUrl(const QString &filter)
{
    QUrl url(QStringLiteral("orvinta:channels"));
    if (!filter.isEmpty())
        url.setQuery(QUrlQuery{{QStringLiteral("q"), filter}});
    return url;
}

QUrl ListingsPages::channelUrl(const QString &channel, const QDate &day, const QString &station)
{
    QUrl url(QStringLiteral("orvinta:channel"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString(channel).replace(u'+', QStringLiteral("%2B")));
    if (day.isValid())
        query.addQueryItem(QStringLiteral("day"), day.toString(Qt::ISODate));
    if (!station.isEmpty())
        query.addQueryItem(QStringLiteral("station"),
                           QString::fromLatin1(QUrl::toPercentEncoding(station)));
    url.setQuery(query);
    return url;
}

QUrl ListingsPages::searchUrl(const QString &text)
{
    QUrl url(QStringLiteral("orvinta:search"));
    if (!text.isEmpty())
        url.setQuery(QUrlQuery{{QStringLiteral("q"), QString(text).replace(u'+', QStringLiteral("%2B"))}});
    return url;
}

QUrl ListingsPages::nowUrl()
{
    return QUrl(QStringLiteral("orvinta:now"));
}

QUrl ListingsPages::remindersUrl()
{
    return QUrl(QStringLiteral("orvinta:reminders"));
}

QStringList ListingsPages::actions()
{
    return {QStringLiteral("remind"), QStringLiteral("cancel-reminder")};
}

QUrl ListingsPages::remindUrl(const QString &channel, qint64 start, const QString &title)
{
    QUrl url(QStringLiteral("orvinta:remind"));
    url.setQuery(QStringLiteral("channel=%1&start=%2&title=%3")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(channel)))
                     .arg(start)
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(title))));
    return url;
}

QUrl ListingsPages::cancelReminderUrl(qint64 id)
{
    return QUrl(QStringLiteral("orvinta:cancel-reminder?id=%1").arg(id));
}

QString ListingsPages::queryValue(const QUrl &url, const char *name)
{
    // A form sends spaces as "+"; the program's own addresses write "+" as %2B.
    const QUrlQuery query(url.query(QUrl::FullyEncoded).replace(u'+', QStringLiteral("%20")));
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

std::optional<qint64> ListingsPages::nowPageExpiry() const
{
    ListingsStore *store = m_context.store ? m_context.store() : nullptr;
    if (!store)
        return std::nullopt;
    std::optional<qint64> first;
    for (const auto &row : store->nowAndNext(m_context.now())) {
        const std::optional<qint64> change = row.onAir ? row.onAir->stop : row.next ? std::optional(row.next->start) : std::nullopt;
        if (change && (!first || *change < *first))
            first = change;
    }
    return first;
}

QByteArray ListingsPages::render(const QUrl &url) const
{
    auto item = [&](const char *name) { return queryValue(url, name); };
    ListingsStore *store = m_context.store ? m_context.store() : nullptr;
    m_reminders = allReminders();
    const QString name = url.path();
    // An action's address does nothing as a page: only a click that the program sees acts.
    if (actions().contains(name))
        return page(QStringLiteral("节目单"), menu() + QStringLiteral("<p class=\"note\">请在节目单页面上点击“提醒我”或“取消”。</p>"))
            .toUtf8();
    if (!store)
        return page(QStringLiteral("节目单"),
                    QStringLiteral("<h1>节目单</h1><p>无法打开节目单数据库。</p>")).toUtf8();
    if (name == u"channels")
        return channelsPage(*store, item("q")).toUtf8();
    if (name == u"channel")
        return channelPage(*store, item("id"), QDate::fromString(item("day"), Qt::ISODate), item("station")).toUtf8();
    if (name == u"search")
        return searchPage(*store, item("q")).toUtf8();
    if (name == u"now")
        return nowPage(*store).toUtf8();
    if (name == u"reminders")
        return remindersPage().toUtf8();
    return page(QStringLiteral("找不到网页"), menu() + QStringLiteral("<h1>找不到网页</h1><p>%1</p>")
                                                    .arg(esc(url.toDisplayString()))).toUtf8();
}

QString ListingsPages::channelsPage(ListingsStore &store, const QString &filter) const
{
    const QList<ListingsStore::Channel> channels = store.channels();
    QString body = menu() + QStringLiteral("<h1>全部频道</h1>")
        + searchForm(QStringLiteral("orvinta:channels"), filter, QStringLiteral("查找频道"));
    if (channels.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">还没有节目单。请在菜单 节目单 › 节目单来源… 中添加 XMLTV 节目单的网址或文件。</p>");
        return page(QStringLiteral("全部频道"), body);
    }
    const QDate day = m_context.guideDay();
    QString list;
    int shown = 0;
    for (const auto &channel : channels) {
        if (!filter.isEmpty()) {
            bool match = false;
            for (const QString &n : channel.names)
                match = match || n.contains(filter, Qt::CaseInsensitive);
            if (!match)
                continue;
        }
        ++shown;
        list += QStringLiteral("<li>%1 <span class=\"note\">%2 个节目</span></li>")
                    .arg(link(channelUrl(channel.id, day), channel.name))
                    .arg(channel.programmes);
    }
    body += QStringLiteral("<p class=\"note\">%1 个频道</p><ul>%2</ul>").arg(shown).arg(list);
    return page(QStringLiteral("全部频道"), body);
}

QString ListingsPages::channelPage(ListingsStore &store, const QString &id, QDate day, const QString &station) const
{
    const auto channel = store.channel(id);
    if (!channel)
        return page(QStringLiteral("节目单"), menu() + QStringLiteral("<h1>没有这个频道</h1><p>%1</p>").arg(esc(id)));
    if (!day.isValid())
        day = m_context.guideDay();
    const qint64 from = day.startOfDay().toSecsSinceEpoch();
    const qint64 to = day.addDays(1).startOfDay().toSecsSinceEpoch();
    const qint64 now = m_context.now();
    // The heading links to the station's own page: the one the panel's entry opens, else the guide file's.
    QString heading = esc(channel->name);
    for (const QString &address : {station, channel->url}) {
        const QUrl url(address);
        if (url.scheme() == u"http" || url.scheme() == u"https") {
            heading = link(url, channel->name);
            break;
        }
    }
    QString body = menu() + QStringLiteral("<h1>%1</h1><h2>%2</h2><p>%3 %4</p>")
                                .arg(heading, esc(dayText(day)),
                                     link(channelUrl(id, day.addDays(-1), station), QStringLiteral("« 前一天")),
                                     link(channelUrl(id, day.addDays(1), station), QStringLiteral("后一天 »")));
    const auto programmes = store.programmes(id, from, to);
    if (programmes.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">这一天没有节目。</p>");
    } else {
        body += QStringLiteral("<table>");
        for (const auto &p : programmes)
            body += programmeRow(p, p.start <= now && now < p.stop.value_or(p.start), reminderCell(p.channel, p.start, p.title));
        body += QStringLiteral("</table>");
    }
    return page(channel->name + QStringLiteral(" ") + dayText(day), body);
}

QString ListingsPages::searchPage(ListingsStore &store, const QString &text) const
{
    QString body = menu() + QStringLiteral("<h1>搜索节目</h1>")
        + searchForm(QStringLiteral("orvinta:search"), text, QStringLiteral("搜索"));
    if (text.trimmed().isEmpty())
        return page(QStringLiteral("搜索节目"), body);
    if (!store.searchReady())
        body += QStringLiteral("<p class=\"note\">正在建立搜索索引，结果可能不全……</p>");
    // From the guide day on, as every page of ours follows the day of the status bar's menu.
    const qint64 from = m_context.guideDay().startOfDay().toSecsSinceEpoch();
    const auto found = store.search(text, from, SearchLimit);
    if (found.isEmpty()) {
        body += QStringLiteral("<p>没有找到“%1”。</p>").arg(esc(text));
        return page(QStringLiteral("搜索节目"), body);
    }
    body += QStringLiteral("<p class=\"note\">找到 %1 个节目%2。</p>")
                .arg(found.size())
                .arg(found.size() >= SearchLimit ? QStringLiteral("（只列出最早的 %1 个）").arg(SearchLimit) : QString());
    // Grouped by day, then by channel within the day (channels in the order they first come on).
    const qint64 now = m_context.now();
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
                                      .arg(link(channelUrl(p.channel, day), p.channelName.isEmpty() ? p.channel : p.channelName));
            }
            rows[p.channel] += programmeRow(p, p.start <= now && now < p.stop.value_or(p.start),
                                            reminderCell(p.channel, p.start, p.title));
        }
        for (const QString &channel : order)
            body += rows[channel] + QStringLiteral("</table>");
        i = end;
    }
    return page(QStringLiteral("搜索节目：") + text, body);
}

QString ListingsPages::nowPage(ListingsStore &store) const
{
    const qint64 now = m_context.now();
    QList<ListingsStore::NowAndNext> rows = store.nowAndNext(now);
    QString body = menu() + QStringLiteral("<h1>现在播出</h1><p class=\"note\">%1</p>")
                                .arg(esc(QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("M月d日 HH:mm"))));
    if (rows.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">还没有节目单。请在菜单 节目单 › 节目单来源… 中添加 XMLTV 节目单的网址或文件。</p>");
        return page(QStringLiteral("现在播出"), body);
    }
    // The panel's channels first, in its order; the rest by name as they come.
    if (m_context.knownChannels) {
        const QStringList known = m_context.knownChannels(store);
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) {
            const qsizetype ia = known.indexOf(a.channel), ib = known.indexOf(b.channel);
            return (ia < 0 ? known.size() : ia) < (ib < 0 ? known.size() : ib);
        });
    }
    const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
    body += QStringLiteral("<table>");
    for (const auto &row : rows) {
        QString onAir = QStringLiteral("<span class=\"note\">—</span>");
        if (row.onAir) {
            const qint64 stop = row.onAir->stop.value_or(now);
            const int percent = stop > row.onAir->start ? int((now - row.onAir->start) * 100 / (stop - row.onAir->start)) : 0;
            onAir = QStringLiteral("%1 <span class=\"note\">%2–%3</span><br><progress max=\"100\" value=\"%4\">%4%</progress>")
                        .arg(esc(row.onAir->title), clock(row.onAir->start), clock(stop)).arg(percent);
        }
        const QString next = row.next ? QStringLiteral("<span class=\"note\">%1</span> %2 %3")
                                                .arg(clock(row.next->start), esc(row.next->title),
                                                     reminderCell(row.channel, row.next->start, row.next->title))
                                      : QString();
        body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(link(channelUrl(row.channel, today), row.name), onAir, next);
    }
    body += QStringLiteral("</table>");
    return page(QStringLiteral("现在播出"), body);
}

QList<Reminder> ListingsPages::allReminders() const
{
    ReminderBook *book = m_context.reminders ? m_context.reminders() : nullptr;
    return book ? book->all() : QList<Reminder>();
}

QString ListingsPages::reminderCell(const QString &channel, qint64 start, const QString &title) const
{
    if (!m_context.reminders || start <= m_context.now())
        return {};
    for (const Reminder &r : m_reminders) {
        if (r.channel == channel && r.start == start && r.title == title)
            return QStringLiteral("<span class=\"set\">已设提醒</span> %1").arg(link(cancelReminderUrl(r.id), QStringLiteral("取消")));
    }
    return link(remindUrl(channel, start, title), QStringLiteral("提醒我"));
}

QString ListingsPages::remindersPage() const
{
    ReminderBook *book = m_context.reminders ? m_context.reminders() : nullptr;
    QString body = menu() + QStringLiteral("<h1>我的提醒</h1>");
    const QList<Reminder> reminders = book ? book->all() : QList<Reminder>();
    if (reminders.isEmpty()) {
        body += QStringLiteral("<p class=\"note\">还没有提醒。在节目单页面上点击节目旁的“提醒我”，节目开始前会提醒您。</p>");
        return page(QStringLiteral("我的提醒"), body);
    }
    const qint64 now = m_context.now();
    body += QStringLiteral("<table>");
    for (const Reminder &r : reminders) {
        QString note;
        if (r.movedFrom)
            note += QStringLiteral(" <span class=\"set\">（时间已改，原定 %1）</span>").arg(esc(dayAndClock(*r.movedFrom)));
        const bool past = r.start <= now;
        if (past || r.alerted)
            note += QStringLiteral(" <span class=\"note\">%1</span>").arg(past ? QStringLiteral("已开始") : QStringLiteral("已提醒"));
        const QDate day = QDateTime::fromSecsSinceEpoch(r.start).date();
        body += QStringLiteral("<tr><td class=\"time\">%1</td><td>%2</td><td>%3%4</td><td class=\"remind\">%5</td></tr>")
                    .arg(esc(dayAndClock(r.start)), link(channelUrl(r.channel, day), r.channelName), esc(r.title), note,
                         link(cancelReminderUrl(r.id), QStringLiteral("取消")));
    }
    body += QStringLiteral("</table>");
    return page(QStringLiteral("我的提醒"), body);
}
