/*
 * Turns each OwnRequest into an address of the program's own scheme and reads such addresses back.
 * `of` visits the request and lists its query items, leaving out defaults such as empty text, page
 * 1 and false flags; address() then encodes them. `parse` checks the scheme and the empty
 * authority, chooses the case by path, and takes each value out of a Values. Values remembers
 * whether every value was present as needed, well formed and given once. done() yields the request
 * only when nothing is left unread, so an unknown or repeated key spoils the address.
 */
#include "listings/pages/OwnAddress.h"

#include "listings/logos/LogoCache.h"
#include "listings/names/Genres.h"
#include "listings/pages/OwnScheme.h"

#include <QHash>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Both `of` and `parse` compare against these paths, so changing one here changes both directions.
const QString ChannelsPath = u"channels"_s;
const QString ChannelPath = u"channel"_s;
const QString SearchPath = u"search"_s;
const QString NowPath = u"now"_s;
const QString RemindersPath = u"reminders"_s;
const QString RemindPath = u"remind"_s;
const QString CancelReminderPath = u"cancel-reminder"_s;
const QString JoinChannelsPath = u"join-channels"_s;
const QString SplitChannelPath = u"split-channel"_s;
const QString GridPath = u"grid"_s;
const QString ProgrammePath = u"programme"_s;
const QString MyChannelsPath = u"my-channels"_s;
const QString FavouritePath = u"favourite"_s;
const QString MoveFavouritePath = u"move-favourite"_s;
const QString LogoPath = u"logo"_s;
const QString WatchPath = u"watch"_s;
const QString ReplayPath = u"replay"_s;
const QString StreamMatchPath = u"stream-match"_s;
const QString MatchStreamPath = u"match-stream"_s;
const QString MarkGroupPath = u"mark-group"_s;

using Items = QList<std::pair<QString, QString>>;

// With no items the address has no query at all, only the scheme and path.
QUrl address(const QString &path, const Items &items = {})
{
    QUrl url;
    url.setScheme(OwnScheme);
    url.setPath(path);
    if (items.isEmpty())
        return url;
    // Encoded here, so that QUrlQuery keeps "+", "&" and "=" of a value as escapes.
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}

// The values of an address, each taken once; what is left over, or given twice, spoils it.
class Values
{
public:
    // Reads the query once into a hash of decoded values that the typed getters then take out one
    // by one.
    explicit Values(const QUrl &url)
    {
        // A form sends spaces as "+"; the program's own addresses write "+" as %2B.
        const QUrlQuery query(url.query(QUrl::FullyEncoded).replace(u'+', u"%20"_s));
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // A key seen before clears m_whole; the hash keeps the later value, but the address is
            // already spoilt.
            m_whole = m_whole && !m_values.contains(key);
            m_values.insert(key, value);
        }
    }
    // Empty when not given.
    QString optional(const QString &key) { return m_values.take(key); }
    // Given and not empty, else the address is spoilt.
    QString required(const QString &key)
    {
        // A missing key takes as empty, so absence and emptiness both spoil.
        const QString value = m_values.take(key);
        m_whole = m_whole && !value.isEmpty();
        return value;
    }
    qint64 number(const QString &key)
    {
        bool ok = false;
        // A missing key takes as "", which fails to convert, so a number is always required; any
        // sign is accepted, for example "-5".
        const qint64 value = m_values.take(key).toLongLong(&ok);
        m_whole = m_whole && ok;
        return value;
    }
    // Not given: `absent`; given, a whole number of at least 1.
    int count(const QString &key, int absent)
    {
        // A key given with an empty value fails toInt and spoils, and page=0 spoils too, while
        // page=3 reads as 3.
        if (!m_values.contains(key))
            return absent;
        bool ok = false;
        const int value = m_values.take(key).toInt(&ok);
        m_whole = m_whole && ok && value >= 1;
        return value;
    }
    // Not given: false; given, "1".
    bool flag(const QString &key)
    {
        if (!m_values.contains(key))
            return false;
        // "0" or any value other than "1" spoils; an off flag is written by leaving the key out.
        const bool on = m_values.take(key) == u"1";
        m_whole = m_whole && on;
        return on;
    }
    // Not given: an invalid date.
    QDate date(const QString &key)
    {
        if (!m_values.contains(key))
            return {};
        // Only an ISO date string is accepted; any other text spoils.
        const QDate value = QDate::fromString(m_values.take(key), Qt::ISODate);
        m_whole = m_whole && value.isValid();
        return value;
    }
    // The request, when every value was as it should be and none is left.
    std::optional<OwnRequest> done(OwnRequest request) const
    {
        // Taking values out means an empty hash proves that every key was wanted by this path.
        return m_whole && m_values.isEmpty() ? std::optional(std::move(request)) : std::nullopt;
    }

private:
    // Values not yet taken by a getter.
    QHash<QString, QString> m_values;
    // False from the first missing, malformed or repeated value onward, and never set back to
    // true.
    bool m_whole = true;
};

// Group comes before radio; parse refuses an address that holds both.
void appendGroup(Items &items, const QString &group, bool radio)
{
    if (!group.isEmpty())
        items.append({u"group"_s, group});
    if (radio)
        items.append({u"radio"_s, u"1"_s});
}

} // namespace

QUrl OwnAddress::of(const OwnRequest &request)
{
    return std::visit(
        OwnRequestCases{
            [](const AllChannelsRequest &r) {
                Items items;
                if (!r.filter.isEmpty())
                    items.append({u"q"_s, r.filter});
                if (!r.joinTo.isEmpty())
                    items.append({u"join"_s, r.joinTo});
                // Page 1 is left out because count() reads a missing page as 1, so a request read
                // back compares equal.
                if (r.page > 1)
                    items.append({u"page"_s, QString::number(r.page)});
                appendGroup(items, r.group, r.radio);
                if (r.unmatched)
                    items.append({u"unmatched"_s, u"1"_s});
                return address(ChannelsPath, items);
            },
            [](const ChannelDayRequest &r) {
                // The id is always written, even when empty; parse then refuses it through
                // required().
                Items items{{u"id"_s, r.channel}};
                // An invalid day is left out, and date() reads the missing key back as an invalid
                // date.
                if (r.day.isValid())
                    items.append({u"day"_s, r.day.toString(Qt::ISODate)});
                if (!r.station.isEmpty())
                    items.append({u"station"_s, r.station});
                return address(ChannelPath, items);
            },
            [](const SearchRequest &r) {
                Items items;
                if (!r.query.isEmpty())
                    items.append({u"q"_s, r.query});
                if (!r.genre.isEmpty())
                    items.append({u"genre"_s, r.genre});
                if (r.page > 1)
                    items.append({u"page"_s, QString::number(r.page)});
                if (r.past)
                    items.append({u"past"_s, u"1"_s});
                return address(SearchPath, items);
            },
            [](const NowRequest &) { return address(NowPath); },
            [](const RemindersRequest &) { return address(RemindersPath); },
            [](const RemindAction &r) {
                return address(RemindPath,
                               {{u"channel"_s, r.channel}, {u"start"_s, QString::number(r.start)}, {u"title"_s, r.title}});
            },
            [](const CancelReminderAction &r) { return address(CancelReminderPath, {{u"id"_s, QString::number(r.id)}}); },
            [](const JoinChannelsAction &r) { return address(JoinChannelsPath, {{u"channel"_s, r.channel}, {u"other"_s, r.other}}); },
            [](const SplitChannelAction &r) {
                return address(SplitChannelPath, {{u"channel"_s, r.channel}, {u"source"_s, r.source}, {u"id"_s, r.id}});
            },
            [](const GridRequest &r) {
                Items items;
                if (r.day.isValid())
                    items.append({u"day"_s, r.day.toString(Qt::ISODate)});
                if (r.page > 1)
                    items.append({u"page"_s, QString::number(r.page)});
                appendGroup(items, r.group, r.radio);
                return address(GridPath, items);
            },
            [](const ProgrammeRequest &r) {
                return address(ProgrammePath, {{u"channel"_s, r.channel}, {u"start"_s, QString::number(r.start)}});
            },
            [](const MyChannelsRequest &) { return address(MyChannelsPath); },
            [](const FavouriteAction &r) {
                // `on` is written as "1" or "0", the only two values parse accepts.
                return address(FavouritePath, {{u"channel"_s, r.channel}, {u"on"_s, r.on ? u"1"_s : u"0"_s}});
            },
            [](const MoveFavouriteAction &r) {
                // Any negative step is written as -1 and any other step, 0 included, as 1, so by =
                // -3 becomes -1.
                return address(MoveFavouritePath, {{u"channel"_s, r.channel}, {u"by"_s, r.by < 0 ? u"-1"_s : u"1"_s}});
            },
            [](const LogoRequest &r) { return address(LogoPath, {{u"id"_s, r.id}}); },
            [](const WatchAction &r) {
                Items items{{u"channel"_s, r.channel}};
                // n below 1 is left out and reads back as 0, the first address; a written n is
                // always at least 1, as count() demands.
                if (r.n >= 1)
                    items.append({u"n"_s, QString::number(r.n)});
                return address(WatchPath, items);
            },
            [](const ReplayAction &r) {
                return address(ReplayPath, {{u"channel"_s, r.channel}, {u"start"_s, QString::number(r.start)}});
            },
            [](const StreamMatchRequest &r) {
                Items items{{u"source"_s, r.source}, {u"name"_s, r.name}};
                if (!r.tvgId.isEmpty())
                    items.append({u"tvg"_s, r.tvgId});
                if (!r.filter.isEmpty())
                    items.append({u"q"_s, r.filter});
                return address(StreamMatchPath, items);
            },
            [](const MatchStreamAction &r) {
                Items items{{u"source"_s, r.source}, {u"name"_s, r.name}};
                if (!r.tvgId.isEmpty())
                    items.append({u"tvg"_s, r.tvgId});
                // The channel is written even when empty, because parse needs the key to be
                // present to tell "match to none" from a missing value.
                items.append({u"channel"_s, r.channel});
                return address(MatchStreamPath, items);
            },
            [](const MarkGroupAction &r) {
                // The group is written even when empty, for the playlist's entries without a
                // group.
                return address(MarkGroupPath,
                               {{u"source"_s, r.source}, {u"group"_s, r.group}, {u"radio"_s, r.radio ? u"1"_s : u"0"_s}});
            },
        },
        request);
}

std::optional<OwnRequest> OwnAddress::parse(const QUrl &url)
{
    // Only an address of this scheme with no host or user part is read.
    if (!url.isValid() || url.scheme() != OwnScheme || !url.authority().isEmpty())
        return std::nullopt;
    const QString path = url.path();
    // Values is built before the path is known; an unknown path still ends as nullopt below.
    Values values(url);
    if (path == ChannelsPath) {
        const QString filter = values.optional(u"q"_s), joinTo = values.optional(u"join"_s);
        const int page = values.count(u"page"_s, 1);
        const QString group = values.optional(u"group"_s);
        const bool radio = values.flag(u"radio"_s);
        const bool unmatched = values.flag(u"unmatched"_s);
        // A group is radio or TV by itself: both at once is no page.
        return group.isEmpty() || !radio ? values.done(AllChannelsRequest{filter, joinTo, page, group, radio, unmatched})
                                         : std::nullopt;
    }
    if (path == ChannelPath)
        return values.done(ChannelDayRequest{values.required(u"id"_s), values.date(u"day"_s), values.optional(u"station"_s)});
    if (path == SearchPath) {
        const QString query = values.optional(u"q"_s), genre = values.optional(u"genre"_s);
        const int page = values.count(u"page"_s, 1);
        const QString past = values.optional(u"past"_s);
        // A genre must be a known id; an unknown one gives nothing.
        if (!genre.isEmpty() && !genreById(genre))
            return std::nullopt;
        // "past" is read as text, so "past=0" gives nothing, just as flag() would refuse it.
        return past.isEmpty() || past == u"1" ? values.done(SearchRequest{query, genre, page, past == u"1"}) : std::nullopt;
    }
    if (path == NowPath)
        return values.done(NowRequest{});
    if (path == RemindersPath)
        return values.done(RemindersRequest{});
    if (path == RemindPath)
        return values.done(RemindAction{values.required(u"channel"_s), values.number(u"start"_s), values.required(u"title"_s)});
    if (path == GridPath) {
        const QDate day = values.date(u"day"_s);
        const int page = values.count(u"page"_s, 1);
        const QString group = values.optional(u"group"_s);
        const bool radio = values.flag(u"radio"_s);
        return group.isEmpty() || !radio ? values.done(GridRequest{day, page, group, radio}) : std::nullopt;
    }
    if (path == ProgrammePath) {
        const QString channel = values.required(u"channel"_s);
        return values.done(ProgrammeRequest{channel, values.number(u"start"_s)});
    }
    if (path == MyChannelsPath)
        return values.done(MyChannelsRequest{});
    if (path == FavouritePath) {
        const QString channel = values.required(u"channel"_s);
        const QString on = values.required(u"on"_s);
        return on == u"1" || on == u"0" ? values.done(FavouriteAction{channel, on == u"1"}) : std::nullopt;
    }
    if (path == MoveFavouritePath) {
        const QString channel = values.required(u"channel"_s);
        const QString by = values.required(u"by"_s);
        // by.toInt() turns the checked text into 1 or -1.
        return by == u"1" || by == u"-1" ? values.done(MoveFavouriteAction{channel, by.toInt()}) : std::nullopt;
    }
    if (path == LogoPath) {
        const QString id = values.required(u"id"_s);
        // The id must be one the logo cache would make.
        return LogoCache::isId(id) ? values.done(LogoRequest{id}) : std::nullopt;
    }
    if (path == WatchPath) {
        const QString channel = values.required(u"channel"_s);
        // A missing n reads as 0, the first address, while n=0 written out spoils.
        return values.done(WatchAction{channel, values.count(u"n"_s, 0)});
    }
    if (path == ReplayPath) {
        const QString channel = values.required(u"channel"_s);
        return values.done(ReplayAction{channel, values.number(u"start"_s)});
    }
    if (path == StreamMatchPath) {
        const QString source = values.required(u"source"_s);
        const QString name = values.required(u"name"_s);
        const QString tvgId = values.optional(u"tvg"_s);
        return values.done(StreamMatchRequest{source, name, tvgId, values.optional(u"q"_s)});
    }
    if (path == MatchStreamPath) {
        const QString source = values.required(u"source"_s);
        const QString name = values.required(u"name"_s);
        const QString tvgId = values.optional(u"tvg"_s);
        // Given, empty for none.
        const bool given = url.hasQuery() && QUrlQuery(url).hasQueryItem(u"channel"_s);
        const QString channel = values.optional(u"channel"_s);
        return given ? values.done(MatchStreamAction{source, name, tvgId, channel}) : std::nullopt;
    }
    if (path == MarkGroupPath) {
        const QString source = values.required(u"source"_s);
        // Given, empty for the playlist's entries without a group.
        const bool given = url.hasQuery() && QUrlQuery(url).hasQueryItem(u"group"_s);
        const QString group = values.optional(u"group"_s);
        const QString radio = values.required(u"radio"_s);
        return given && (radio == u"1" || radio == u"0") ? values.done(MarkGroupAction{source, group, radio == u"1"})
                                                         : std::nullopt;
    }
    if (path == CancelReminderPath) {
        // A missing id already spoils through number(); zero and negative ids give nothing as
        // well.
        const qint64 id = values.number(u"id"_s);
        return id > 0 ? values.done(CancelReminderAction{id}) : std::nullopt;
    }
    if (path == JoinChannelsPath)
        return values.done(JoinChannelsAction{values.required(u"channel"_s), values.required(u"other"_s)});
    if (path == SplitChannelPath)
        return values.done(SplitChannelAction{values.required(u"channel"_s), values.required(u"source"_s), values.required(u"id"_s)});
    // Any other path is not one of ours.
    return std::nullopt;
}

// Lists the same ten actions that isAction accepts, a path for each action type.
QStringList OwnAddress::actionPaths()
{
    return {RemindPath, CancelReminderPath, JoinChannelsPath, SplitChannelPath, FavouritePath, MoveFavouritePath,
            WatchPath, ReplayPath, MatchStreamPath, MarkGroupPath};
}

bool OwnAddress::isAction(const OwnRequest &request)
{
    // True for exactly the ten action types whose paths actionPaths lists; page requests and
    // LogoRequest are false.
    return std::holds_alternative<RemindAction>(request) || std::holds_alternative<CancelReminderAction>(request)
        || std::holds_alternative<JoinChannelsAction>(request) || std::holds_alternative<SplitChannelAction>(request)
        || std::holds_alternative<FavouriteAction>(request) || std::holds_alternative<MoveFavouriteAction>(request)
        || std::holds_alternative<WatchAction>(request) || std::holds_alternative<ReplayAction>(request)
        || std::holds_alternative<MatchStreamAction>(request) || std::holds_alternative<MarkGroupAction>(request);
}
