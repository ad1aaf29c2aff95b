/*
 * Joins the guide's parts around one store that store() opens lazily: the pages, the logo lookup
 * and the alarm reach it through lambdas that call store() or reminders() each time they run.
 * act() parses one of the program's own addresses and dispatches it with std::visit to channel
 * edits, reminders or playback. An edit that an import holds back (GuideEdit::Later) is queued in
 * m_laterEdits and replayed when the updater finishes or the search index is ready.
 * updateIfStale() restarts its own single-shot timer, so nothing is checked until it is first
 * called.
 */
#include "listings/Listings.h"

#include "listings/pages/ChannelDayPage.h"
#include "listings/pages/NowPage.h"
#include "listings/pages/OwnAddress.h"
#include "listings/reminders/ReminderActions.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/ReminderTable.h"
#include "listings/store/StreamLines.h"
#include "listings/store/StreamTable.h"
#include "listings/playlists/CatchupAddress.h"
#include "platform/MediaPlayer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {
// How often the program looks whether a source is due; never later than just past midnight,
// when a guide asked per day has a new day to ask for.
constexpr int CheckEveryMs = 30 * 60 * 1000;
// Serves twice: as the margin past midnight and as the shortest interval the timer is given.
constexpr int PastMidnightMs = 60 * 1000;
} // namespace

// Members are built in the header's declaration order, which puts m_settings first, so later
// members can read its moved-in fields.
Listings::Listings(Settings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_sources(m_settings.programDir),
      m_channels(m_settings.programDir, m_settings.panelEntries),
      m_logos(m_settings.cacheDir.isEmpty() ? QString() : m_settings.cacheDir + QStringLiteral("/logos"), m_settings.now),
      m_pages(ListingsPages::Context{[this] { return store(); }, m_settings.guideDay, m_settings.now,
                                     [this](const ListingsStore &store) { return m_channels.knownChannels(store); },
                                     [this] { return reminders(); },
                                     [this](const QString &channel) {
                                         // With no open store the logo is an empty string.
                                         ListingsStore *guide = store();
                                         return guide ? m_logos.logoOf(*guide, channel) : QString();
                                     }}),
      m_updater(ListingsUpdater::Settings{m_settings.storePath, m_settings.cacheDir, m_settings.now, m_settings.programDir}),
      // No guide file, no reminder: the alarm does not make one.
      m_alarm(ReminderAlarm::Settings{[this] { return QFileInfo::exists(m_settings.storePath) ? reminders() : nullptr; },
                                      m_settings.now,
                                      [this] { return m_sources.reminderLeadMinutes(); }}),
      m_nextCheck(new QTimer(this)),
      m_lineChecks(m_settings.storePath, m_settings.now)
{
    // Single-shot, because updateIfStale() works out a fresh interval each time and restarts the
    // timer itself.
    m_nextCheck->setSingleShot(true);
    connect(m_nextCheck, &QTimer::timeout, this, &Listings::updateIfStale);
    // A new guide may have moved a programme that a reminder waits for.
    connect(&m_updater, &ListingsUpdater::finished, this, [this](const QString &, bool imported) {
        // Reminders are moved only after an import; a run that imported nothing leaves the
        // programmes where they were.
        if (imported)
            followMovedProgrammes();
        // The channels' logos follow the new guide, fetched in the background.
        if (ListingsStore *guide = imported ? store() : nullptr)
            m_logos.guideChanged(*guide);
        // Queued edits are retried after every run, imported or not, since the import that held
        // the guide is over either way.
        applyLaterEdits();
        // Lines not checked for a while are, whether or not anything changed.
        m_lineChecks.start();
    });
    // The search index's build holds the file; what could not follow then follows after it.
    connect(&m_updater, &ListingsUpdater::searchIndexReady, this, [this] {
        followMovedProgrammes();
        applyLaterEdits();
    });
}

// Defaulted here rather than in the header because m_store is a unique_ptr to ListingsStore, which
// the header only forward-declares.
Listings::~Listings() = default;

// The first call opens the file. A failed open sets m_storeFailed, so every later call returns
// null without trying again for this object's life. The store stays owned by m_store.
ListingsStore *Listings::store()
{
    if (!m_store && !m_storeFailed) {
        auto store = std::make_unique<ListingsStore>(m_settings.storePath);
        if (store->open())
            m_store = std::move(store);
        else
            m_storeFailed = true;
    }
    return m_store.get();
}

QByteArray Listings::page(const QUrl &url)
{
    return m_pages.render(url);
}

// Anything that is not a logo request, including an address OwnAddress cannot parse, goes to
// page().
OwnReply Listings::reply(const QUrl &url)
{
    const std::optional<OwnRequest> request = OwnAddress::parse(url);
    if (const auto *logo = request ? std::get_if<LogoRequest>(&*request) : nullptr) {
        // Only what the cache wrote itself, as a PNG; nothing at all without it.
        const std::optional<QByteArray> png = m_logos.png(logo->id);
        // A missing logo still answers as image/png, with an empty body.
        return png ? OwnReply(*png, "image/png") : OwnReply(QByteArray(), "image/png");
    }
    return page(url);
}

void Listings::updateIfStale()
{
    // The hours are widened to qint64 before being turned into seconds.
    m_updater.updateStale(m_sources.list(), qint64(m_sources.updateHours()) * 3600);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(m_settings.now());
    // Example: at 23:45, toMidnight is 15 min + 1 min = 960000 ms, which is under the 30-minute
    // cap, so the next check falls at 00:01. At 10:00 it is about 14 h, clamped to 30 min. The
    // clamp keeps the value within int.
    const qint64 toMidnight = now.msecsTo(now.date().addDays(1).startOfDay()) + PastMidnightMs;
    m_nextCheck->start(int(std::clamp<qint64>(toMidnight, PastMidnightMs, CheckEveryMs)));
}

void Listings::updateNow()
{
    m_updater.update(m_sources.list());
}

void Listings::sourcesChanged()
{
    m_updater.applySourceList(m_sources.list());
}

QUrl Listings::localPageFor(const QString &entry, const QString &stationAddress)
{
    // The result is empty when there is no source, the entry names no channel, the store cannot
    // open, or the guide matches none of the entry's names.
    if (m_sources.list().isEmpty() || !m_channels.entries().contains(entry))
        return {};
    ListingsStore *guide = store();
    const QString channel = guide ? m_channels.channelOf(entry, *guide) : QString();
    if (channel.isEmpty())
        return {};
    // Remembered so that pageForStation() can find this channel from the station's address later.
    // A repeated address replaces the earlier channel.
    if (!stationAddress.isEmpty())
        m_stationChannels.insert(stationAddress, channel);
    return channelDayAddress(ChannelDayRequest{.channel = channel, .station = stationAddress});
}

std::optional<std::pair<QUrl, QString>> Listings::pageForStation(const QString &address)
{
    // With no source the store is not even opened.
    ListingsStore *guide = m_sources.list().isEmpty() ? nullptr : store();
    if (!guide || address.isEmpty())
        return std::nullopt;
    // The same address, a trailing slash aside.
    auto withPath = [](const QString &text) {
        QUrl url(text);
        if (url.path().isEmpty())
            url.setPath(QStringLiteral("/"));
        return url;
    };
    const QUrl failed = withPath(address);
    auto same = [&](const QString &station) {
        return !station.isEmpty() && withPath(station).matches(failed, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    };
    QString channel;
    // Stops at the first match in QHash's iteration order, which is unspecified when two
    // remembered stations match.
    for (auto it = m_stationChannels.cbegin(); it != m_stationChannels.cend() && channel.isEmpty(); ++it) {
        if (same(it.key()))
            channel = it.value();
    }
    std::optional<ListingsStore::Channel> known = channel.isEmpty() ? std::nullopt : guide->channel(channel);
    // Also reached when the remembered channel is no longer in the guide; the channels the guide
    // file lists are then searched by their url.
    if (!known) {
        for (const ListingsStore::Channel &c : guide->channels(false)) {
            if (same(c.url)) {
                known = c;
                break;
            }
        }
    }
    if (!known)
        return std::nullopt;
    // The page's station link keeps the address as the caller gave it, not the normalised form.
    return std::pair(channelDayAddress(ChannelDayRequest{.channel = known->id, .station = address}), known->name);
}

std::optional<qint64> Listings::nowPageExpiry()
{
    ListingsStore *guide = store();
    return guide ? ::nowPageExpiry(guide->nowAndNext(m_settings.now())) : std::nullopt;
}

void Listings::applyLaterEdits()
{
    // Each made again; one that must still wait is kept again.
    const QList<QUrl> edits = std::exchange(m_laterEdits, {});
    for (const QUrl &edit : edits)
        act(edit);
}

ReminderTable *Listings::reminders()
{
    ListingsStore *guide = store();
    return guide ? guide->reminders() : nullptr;
}

QUrl Listings::pageOf(const Reminder &reminder)
{
    // The day comes from the start time in local time.
    const QDate day = QDateTime::fromSecsSinceEpoch(reminder.start).date();
    return OwnAddress::of(ChannelDayRequest{.channel = reminder.channel, .day = day});
}

// Checks run in order: an unparsable address, then a store that will not open, then the visit.
// Page addresses, and a favourite move that fails, return an empty string.
QString Listings::act(const QUrl &url)
{
    const std::optional<OwnRequest> request = OwnAddress::parse(url);
    // Only chooses the wording of the two early errors below.
    const bool reminder = url.path() == u"remind" || url.path() == u"cancel-reminder";
    if (!request)
        return reminder ? QStringLiteral("无法设提醒：地址不完整。") : QStringLiteral("无法执行：地址不完整。");
    ListingsStore *guide = store();
    if (!guide)
        return reminder ? QStringLiteral("无法设提醒：节目单数据库打不开。") : QStringLiteral("节目单数据库打不开。");
    // The user's joins and splits: the search index follows the channels' new programmes. While
    // an import holds the guide, the choice is kept and the guide follows it after the import.
    auto regrouped = [this, &url](GuideEdit edit, const QString &yes, const QString &no) {
        if (edit == GuideEdit::Failed)
            return no;
        // Later means an import holds the guide. The address is queued so that applyLaterEdits()
        // carries it out afterwards.
        if (edit == GuideEdit::Later) {
            m_laterEdits.append(url);
            return QStringLiteral("已记下，节目单更新完后生效。");
        }
        // Once the channels change, the source list is applied again so the search index follows
        // them.
        m_updater.applySourceList(m_sources.list());
        return yes;
    };
    auto reminded = [this](const ReminderOutcome &outcome) {
        // The alarm is checked again only when the reminder table actually changed.
        if (outcome.changed)
            m_alarm.check();
        return outcome.said;
    };
    return std::visit(
        OwnRequestCases{
            [&](const JoinChannelsAction &a) {
                return regrouped(guide->joinChannels(a.channel, a.other), QStringLiteral("频道已合并。"),
                                 QStringLiteral("无法合并频道。"));
            },
            [&](const SplitChannelAction &a) {
                return regrouped(guide->splitChannel(a.channel, {a.source, a.id, {}}), QStringLiteral("频道已拆开。"),
                                 QStringLiteral("无法拆开频道。"));
            },
            [&](const FavouriteAction &a) {
                const std::optional<ListingsStore::Channel> channel = guide->channel(a.channel);
                // The channel is looked up first to get its name for the message; an unknown
                // channel fails before setFavourite() is called.
                if (!channel || !guide->setFavourite(a.channel, a.on))
                    return QStringLiteral("无法改动我的频道。");
                return (a.on ? QStringLiteral("已把“%1”加入我的频道。") : QStringLiteral("已把“%1”移出我的频道。")).arg(channel->name);
            },
            [&](const MoveFavouriteAction &a) {
                return guide->moveFavourite(a.channel, a.by) ? QStringLiteral("已调整我的频道的顺序。") : QString();
            },
            [&](const RemindAction &a) {
                ReminderTable *table = reminders();
                return table ? reminded(setReminder(*table, a, m_settings.now(), m_sources.reminderLeadMinutes()))
                             : QStringLiteral("无法设提醒：节目单数据库打不开。");
            },
            [&](const CancelReminderAction &a) {
                ReminderTable *table = reminders();
                return table ? reminded(cancelReminder(*table, a)) : QStringLiteral("无法设提醒：节目单数据库打不开。");
            },
            [&](const WatchAction &a) { return watch(a); },
            [&](const ReplayAction &a) { return replay(a); },
            [&](const MatchStreamAction &a) {
                StreamTable *streams = guide->streams();
                // A store without a stream table counts as a failed edit.
                const GuideEdit edit = streams ? streams->choose(a.source, a.name, a.tvgId, a.channel) : GuideEdit::Failed;
                if (edit == GuideEdit::Failed)
                    return QStringLiteral("无法改动“%1”的匹配。").arg(a.name);
                // Queued like a join or split. Unlike them, a match that is done does not apply
                // the source list again.
                if (edit == GuideEdit::Later) {
                    m_laterEdits.append(url);
                    return QStringLiteral("已记下“%1”的匹配，节目单更新完后生效。").arg(a.name);
                }
                if (a.channel.isEmpty())
                    return QStringLiteral("“%1”不再匹配节目单的频道。").arg(a.name);
                const std::optional<ListingsStore::Channel> channel = guide->channel(a.channel);
                // Falls back to the raw channel id when the guide has no channel of that id.
                return QStringLiteral("“%1”已匹配“%2”。").arg(a.name, channel ? channel->name : a.channel);
            },
            [&](const MarkGroupAction &a) {
                const QString name = a.group.isEmpty() ? QStringLiteral("未分组") : a.group;
                if (!guide->streams() || !guide->streams()->groups().mark(a.source, a.group, a.radio))
                    return QStringLiteral("无法改动分组“%1”。").arg(name);
                return (a.radio ? QStringLiteral("分组“%1”已设为广播。") : QStringLiteral("分组“%1”已设为电视。")).arg(name);
            },
            // A page's address is no action.
            [](const auto &) { return QString(); },
        },
        *request);
}

// Example with lines A, B, C: n 0 resets the round and plays A. Then n 1 gives at = max(0+1, 0) =
// 1, playing B, and again 2, playing C. Next, 3 wraps to 0, playing A. From at 0, n 3 gives max(1,
// 2) = 2, playing C.
QString Listings::watch(const WatchAction &action)
{
    ListingsStore *guide = store();
    StreamLines *lines = guide ? guide->lines() : nullptr;
    const QList<StreamLines::Line> ordered = lines ? lines->linesOf(action.channel) : QList<StreamLines::Line>();
    if (ordered.isEmpty())
        return QStringLiteral("没有这个频道的播放地址。");
    if (!m_settings.player)
        return QStringLiteral("没有可用的播放器。");
    QStringList addresses;
    for (const StreamLines::Line &line : ordered)
        addresses << line.stream.address;
    // 观看 takes the order as it stands; 换一个源 the line after the one played last in that order,
    // at least the one asked for, round again after the last.
    WatchRound &round = m_watchRounds[action.channel];
    // Compared as sets of the same size, so a reordering (played() moves a line forward) keeps the
    // round, while a line added or removed starts it over.
    const bool sameLines = round.addresses.size() == addresses.size()
        && QSet<QString>(round.addresses.cbegin(), round.addresses.cend()) == QSet<QString>(addresses.cbegin(), addresses.cend());
    if (action.n < 1 || !sameLines)
        round = {addresses, 0};
    if (action.n >= 1) {
        round.at = std::max(round.at + 1, action.n - 1);
        if (round.at >= round.addresses.size())
            round.at = 0;
    }
    const QString &address = round.addresses[round.at];
    // Always found: the round is rebuilt from the current lines unless it holds the same set of
    // addresses.
    const StreamLines::Line &line = *std::find_if(ordered.cbegin(), ordered.cend(),
                                                  [&](const StreamLines::Line &l) { return l.stream.address == address; });
    // lines is non-null here, because ordered can only be non-empty when it came from lines.
    const MediaPlayer::Result result = m_settings.player->play(line.stream.address, line.stream.headers);
    // The line 观看 starts next time, unless a check finds it dead.
    if (result.started())
        lines->played(action.channel, line.stream.address, m_settings.now());
    // A lone line without a label gives just the player's message.
    if (ordered.size() == 1 && line.stream.label.isEmpty())
        return result.message;
    QString which = line.name();
    // The number shown is the position in the round's order, which can differ from the current
    // order of the lines.
    if (ordered.size() > 1)
        which += QStringLiteral("（第 %1 个源，共 %2 个）").arg(round.at + 1).arg(ordered.size());
    if (result.started())
        return QStringLiteral("正在播放 %1。%2").arg(which, result.message);
    return QStringLiteral("%1\r线路：%2").arg(result.message, which);
}

QString Listings::replay(const ReplayAction &action)
{
    ListingsStore *guide = store();
    const std::optional<ListingsStore::Programme> programme = guide ? guide->programmeAt(action.channel, action.start)
                                                                    : std::nullopt;
    if (!programme)
        return QStringLiteral("节目单里没有这个节目。");
    const QList<StreamTable::Entry> entries = guide->streams() ? guide->streams()->streamsOf(action.channel)
                                                               : QList<StreamTable::Entry>();
    const auto replayable = std::find_if(entries.cbegin(), entries.cend(), [](const StreamTable::Entry &e) {
        return e.catchup.isEnabled() && !e.streams.isEmpty();
    });
    if (replayable == entries.cend())
        return QStringLiteral("这个频道不能回看。");
    const PlaylistStream &stream = replayable->streams.first();
    const CatchupAddress::Result address = CatchupAddress(QTimeZone::systemTimeZone())
                                               .build(replayable->catchup, stream.address, programme->start,
                                                      programme->stop.value_or(programme->start), m_settings.now());
    if (!address.ok())
        return QStringLiteral("无法回看“%1”：%2").arg(programme->title, address.error);
    if (!m_settings.player)
        return QStringLiteral("没有可用的播放器。");
    return m_settings.player->play(address.address, stream.headers).message;
}

void Listings::followMovedProgrammes()
{
    // Without a reminder table, neither the reminders nor the alarm are touched.
    if (ReminderTable *table = reminders()) {
        table->followGuide(m_settings.now());
        m_alarm.check();
    }
}
