#pragma once
#include <QDate>
#include <QString>

#include <variant>

// What an address of the program's own scheme asks for: one of the guide's pages, or an action
// of the program (the user's click on 提醒我 or 取消). OwnAddress builds each one's address and
// reads an address back into it. Every member has a default, so that a request names only the
// values it has: ChannelDayRequest{.channel = id}.

// 全部频道, with a name filter (orvinta:channels?q=…); with `joinTo`, each other channel offers to
// be joined into that one (orvinta:channels?join=…); pages of channels counted from 1 (&page=n);
// limited to the channels of a playlist group (&group=…) or to radio (&radio=1), as the grid is;
// the playlists' entries that play no guide channel alone (&unmatched=1).
struct AllChannelsRequest
{
    QString filter{};
    QString joinTo{};
    int page = 1;
    QString group{};
    bool radio = false;
    bool unmatched = false;
    bool operator==(const AllChannelsRequest &) const = default;
};

// A channel's day (orvinta:channel?id=…&day=yyyy-mm-dd&station=…): no day is the guide day; the
// station's page, when the panel gave one, heads the page.
struct ChannelDayRequest
{
    QString channel{};
    QDate day{};
    QString station{};
    bool operator==(const ChannelDayRequest &) const = default;
};

// 搜索节目 (orvinta:search?q=…&genre=…&page=n&past=1); no query is the empty form. What is still
// to come (or on air) by default, those that ended with `past`; `genre` a Genre id, empty for all.
struct SearchRequest
{
    QString query{};
    QString genre{};
    int page = 1;
    bool past = false;
    bool operator==(const SearchRequest &) const = default;
};

// 现在播出 (orvinta:now).
struct NowRequest
{
    bool operator==(const NowRequest &) const = default;
};

// 我的提醒 (orvinta:reminders).
struct RemindersRequest
{
    bool operator==(const RemindersRequest &) const = default;
};

// 提醒我 beside a programme (orvinta:remind?channel=…&start=…&title=…), as the guide has it.
struct RemindAction
{
    QString channel{};
    qint64 start = 0; // Unix seconds
    QString title{};
    bool operator==(const RemindAction &) const = default;
};

// 取消 beside a reminder (orvinta:cancel-reminder?id=…).
struct CancelReminderAction
{
    qint64 id = 0;
    bool operator==(const CancelReminderAction &) const = default;
};

// 并入 on 全部频道: guide channel `other` joins `channel` (orvinta:join-channels?channel=…&other=…).
struct JoinChannelsAction
{
    QString channel{};
    QString other{};
    bool operator==(const JoinChannelsAction &) const = default;
};

// 拆开 beside one source of a channel: that source's channel leaves it
// (orvinta:split-channel?channel=…&source=…&id=…).
struct SplitChannelAction
{
    QString channel{};
    QString source{};
    QString id{};
    bool operator==(const SplitChannelAction &) const = default;
};

// 节目表 (orvinta:grid?day=yyyy-mm-dd&page=n&group=…&radio=1): channels down, the day across; no day
// is the guide day, pages of GridPageSize channels counted from 1. No group: the TV channels;
// `group`, the channels a playlist group plays; `radio`, the channels only radio entries play.
struct GridRequest
{
    QDate day{};
    int page = 1;
    QString group{};
    bool radio = false;
    bool operator==(const GridRequest &) const = default;
};

// A programme's page (orvinta:programme?channel=…&start=…): a channel and a start stay the same
// programme across imports, where a row's number does not.
struct ProgrammeRequest
{
    QString channel{};
    qint64 start = 0; // Unix seconds
    bool operator==(const ProgrammeRequest &) const = default;
};

// 我的频道 (orvinta:my-channels).
struct MyChannelsRequest
{
    bool operator==(const MyChannelsRequest &) const = default;
};

// ☆ or ★ beside a channel (orvinta:favourite?channel=…&on=1|0): adds it to my channels or
// takes it off.
struct FavouriteAction
{
    QString channel{};
    bool on = true;
    bool operator==(const FavouriteAction &) const = default;
};

// 上移 or 下移 on 我的频道 (orvinta:move-favourite?channel=…&by=-1|1).
struct MoveFavouriteAction
{
    QString channel{};
    int by = 1;
    bool operator==(const MoveFavouriteAction &) const = default;
};

// A channel's logo from the cache (orvinta:logo?id=…), by the id the cache gave it.
struct LogoRequest
{
    QString id{};
    bool operator==(const LogoRequest &) const = default;
};

// 观看 beside a channel with a stream (orvinta:watch?channel=…): its first address in the user's
// player. 换一个源 (orvinta:watch?channel=…&n=k) plays another: the one after the address last
// played for the channel, and at least the k-th (from 1), going round to the first after the last.
struct WatchAction
{
    QString channel{};
    int n = 0; // 0: the first
    bool operator==(const WatchAction &) const = default;
};

// 回看 beside a past programme of a channel whose stream can replay it
// (orvinta:replay?channel=…&start=…).
struct ReplayAction
{
    QString channel{};
    qint64 start = 0; // Unix seconds
    bool operator==(const ReplayAction &) const = default;
};

// A playlist channel's match, to be changed (orvinta:stream-match?source=…&name=…&tvg=…&q=…): the
// guide channels whose name holds the filter, each offered.
struct StreamMatchRequest
{
    QString source{};
    QString name{};
    QString tvgId{};
    QString filter{};
    bool operator==(const StreamMatchRequest &) const = default;
};

// The user matches a playlist channel (by playlist address, name and tvg-id) to a guide channel,
// or to none when `channel` is empty (orvinta:match-stream?source=…&name=…&tvg=…&channel=…).
struct MatchStreamAction
{
    QString source{};
    QString name{};
    QString tvgId{};
    QString channel{};
    bool operator==(const MatchStreamAction &) const = default;
};

// 设为广播 or 设为电视 beside a playlist group on 全部频道
// (orvinta:mark-group?source=…&group=…&radio=1|0); the group's name may be empty.
struct MarkGroupAction
{
    QString source{};
    QString group{};
    bool radio = true;
    bool operator==(const MarkGroupAction &) const = default;
};

using OwnRequest = std::variant<AllChannelsRequest, ChannelDayRequest, SearchRequest, NowRequest, RemindersRequest,
                                RemindAction, CancelReminderAction, JoinChannelsAction, SplitChannelAction, GridRequest,
                                ProgrammeRequest, MyChannelsRequest, FavouriteAction, MoveFavouriteAction,
                                LogoRequest, WatchAction, ReplayAction, StreamMatchRequest, MatchStreamAction,
                                MarkGroupAction>;

// One case for each kind of request, for std::visit: the compiler sees that none is missing.
template <class... Cases>
struct OwnRequestCases : Cases...
{
    using Cases::operator()...;
};
template <class... Cases>
OwnRequestCases(Cases...) -> OwnRequestCases<Cases...>;
