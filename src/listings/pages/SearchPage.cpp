#include "listings/pages/SearchPage.h"

#include "listings/names/Genres.h"
#include "listings/pages/LocalTime.h"
#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/pages/ReminderCells.h"
#include "listings/store/ListingsStore.h"

#include <QHash>

using namespace pagepart;

namespace {

// Programmes longer than this that are on air are not listed as on air by a search.
constexpr qint64 LongestOnAir = 6 * 3600;

// The query's field and the genre's choice, sent to this page.
QString form(const SearchRequest &request)
{
    QString options = QStringLiteral("<option value=\"\">全部类别</option>");
    for (const Genre &genre : genres())
        options += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                       .arg(genre.id, genre.id == request.genre ? QStringLiteral(" selected") : QString(), genre.name);
    return QStringLiteral("<form action=\"%1\" method=\"get\"><input name=\"q\" value=\"%2\" size=\"30\" aria-label=\"节目名称\"> "
                          "<select name=\"genre\" aria-label=\"类别\">%3</select> <button type=\"submit\">搜索</button></form>")
        .arg(esc(QString::fromUtf8(OwnAddress::of(SearchRequest{}).toEncoded())), esc(request.query), options);
}

QString pageLink(const SearchRequest &request, const QString &key, const QString &text)
{
    return QStringLiteral("<a href=\"%1\"%2>%3</a>")
        .arg(esc(QString::fromUtf8(OwnAddress::of(request).toEncoded())),
             key.isEmpty() ? QString() : QStringLiteral(" accesskey=\"%1\"").arg(key), esc(text));
}

} // namespace

QString searchPage(const ListingsStore &store, const SearchRequest &request, const QDate &guideDay, qint64 now,
                   const ReminderCells &reminders)
{
    const QString &text = request.query;
    QString body = menu() + QStringLiteral("<h1>搜索节目</h1>") + form(request);
    if (text.trimmed().isEmpty())
        return page(QStringLiteral("搜索节目"), body);
    if (!store.searchReady())
        body += QStringLiteral("<p class=\"note\">正在建立搜索索引，结果可能不全……</p>");
    // From the guide day on, as every page of ours follows the day of the status bar's menu; what
    // has ended is listed apart, from today's start.
    const QDate today = localclock::dateOf(now);
    ListingsStore::SearchQuery query{.text = text, .genre = request.genre};
    if (request.past) {
        query.from = std::min(guideDay, today).startOfDay().toSecsSinceEpoch();
        query.endedBy = now;
    } else {
        // Not read from the day's start: a programme on air began at most a few hours ago, and the
        // ended ones before it would each be read only to be left out.
        query.from = std::max(guideDay.startOfDay().toSecsSinceEpoch(), now - LongestOnAir);
        query.endsAfter = now;
    }
    // Counted only a little past the page asked for: a count of every match of a common word costs
    // more than the page.
    const int cap = (std::min(request.page, 100000) - 1) * SearchLimit + SearchCountCap;
    const int total = store.searchCount(query, cap);
    const bool exact = total < cap;
    const int pages = std::max(1, (total + SearchLimit - 1) / SearchLimit);
    const int pageNumber = exact ? std::min(request.page, pages) : request.page;
    query.offset = (pageNumber - 1) * SearchLimit;
    query.limit = SearchLimit;
    const auto found = store.search(query);
    SearchRequest other = request;
    other.page = 1;
    other.past = !request.past;
    const QString switchTo = pageLink(other, QString(), request.past ? QStringLiteral("还没播完的节目") : QStringLiteral("已播出的节目"));
    const Genre *genre = genreById(request.genre);
    const QString what = QStringLiteral("“%1”").arg(esc(text)) + (genre ? QStringLiteral("（%1）").arg(genre->name) : QString());
    if (found.isEmpty()) {
        body += QStringLiteral("<p>%1没有找到%2。 %3</p>")
                    .arg(request.past ? QStringLiteral("已播出的节目中") : QString(), what, switchTo);
        return page(QStringLiteral("搜索节目"), body);
    }
    QString pager;
    if (pageNumber > 1)
        pager += pageLink(SearchRequest{text, request.genre, pageNumber - 1, request.past}, QStringLiteral("u"), QStringLiteral("‹ 上一页"));
    if (exact ? pageNumber < pages : found.size() == SearchLimit)
        pager += pageLink(SearchRequest{text, request.genre, pageNumber + 1, request.past}, QStringLiteral("d"), QStringLiteral("下一页 ›"));
    body += QStringLiteral("<p class=\"note pager\">%1找到 %2 个节目%3。 %4 %5</p>")
                .arg(request.past ? QStringLiteral("已播出的节目中") : QString(),
                     exact ? QString::number(total) : QStringLiteral("超过 %1").arg(cap),
                     !exact ? QStringLiteral("，第 %1 页").arg(pageNumber)
                     : pages > 1 ? QStringLiteral("，第 %1/%2 页").arg(pageNumber).arg(pages) : QString(), pager, switchTo);
    for (qsizetype i = 0; i < found.size();) {
        const QDate day = localclock::dateOf(found[i].start);
        qsizetype end = i;
        while (end < found.size() && localclock::dateOf(found[end].start) == day)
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
    return page(QStringLiteral("搜索节目：") + text, body, QStringLiteral(".pager a{margin-left:1em}"));
}
