#include "listings/Listings.h"

#include "listings/pages/ChannelDayPage.h"
#include "listings/pages/NowPage.h"
#include "listings/pages/OwnAddress.h"
#include "listings/reminders/ReminderActions.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/ReminderTable.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
constexpr qint64 StaleAfterSeconds = 12 * 3600;
} // namespace

Listings::Listings(Settings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_sources(m_settings.programDir),
      m_channels(m_settings.programDir, m_settings.panelEntries),
      m_pages(ListingsPages::Context{[this] { return store(); }, m_settings.guideDay, m_settings.now,
                                     [this](const ListingsStore &store) { return m_channels.knownChannels(store); },
                                     [this] { return reminders(); }}),
      m_updater(ListingsUpdater::Settings{m_settings.storePath, m_settings.cacheDir, m_settings.now, m_settings.programDir}),
      // No guide file, no reminder: the alarm does not make one.
      m_alarm(ReminderAlarm::Settings{[this] { return QFileInfo::exists(m_settings.storePath) ? reminders() : nullptr; },
                                      m_settings.now,
                                      [this] { return m_sources.reminderLeadMinutes(); }})
{
    // A new guide may have moved a programme that a reminder waits for.
    connect(&m_updater, &ListingsUpdater::finished, this, [this](const QString &, bool imported) {
        if (imported)
            followMovedProgrammes();
    });
    // The search index's build holds the file; what could not follow then follows after it.
    connect(&m_updater, &ListingsUpdater::searchIndexReady, this, &Listings::followMovedProgrammes);
}

Listings::~Listings() = default;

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

void Listings::updateIfStale()
{
    m_updater.updateStale(m_sources.list(), StaleAfterSeconds);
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
    if (m_sources.list().isEmpty() || !m_channels.entries().contains(entry))
        return {};
    ListingsStore *guide = store();
    const QString channel = guide ? m_channels.channelOf(entry, *guide) : QString();
    if (channel.isEmpty())
        return {};
    if (!stationAddress.isEmpty())
        m_stationChannels.insert(stationAddress, channel);
    return channelDayAddress(ChannelDayRequest{.channel = channel, .station = stationAddress});
}

std::optional<std::pair<QUrl, QString>> Listings::pageForStation(const QString &address)
{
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
    for (auto it = m_stationChannels.cbegin(); it != m_stationChannels.cend() && channel.isEmpty(); ++it) {
        if (same(it.key()))
            channel = it.value();
    }
    std::optional<ListingsStore::Channel> known = channel.isEmpty() ? std::nullopt : guide->channel(channel);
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
    return std::pair(channelDayAddress(ChannelDayRequest{.channel = known->id, .station = address}), known->name);
}

std::optional<qint64> Listings::nowPageExpiry()
{
    ListingsStore *guide = store();
    return guide ? ::nowPageExpiry(guide->nowAndNext(m_settings.now())) : std::nullopt;
}

ReminderTable *Listings::reminders()
{
    ListingsStore *guide = store();
    return guide ? guide->reminders() : nullptr;
}

QUrl Listings::pageOf(const Reminder &reminder)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(reminder.start).date();
    return OwnAddress::of(ChannelDayRequest{.channel = reminder.channel, .day = day});
}

QString Listings::act(const QUrl &url)
{
    // The user's joins and splits of channels.
    const std::optional<OwnRequest> choice = OwnAddress::parse(url);
    const auto *join = choice ? std::get_if<JoinChannelsAction>(&*choice) : nullptr;
    const auto *split = choice ? std::get_if<SplitChannelAction>(&*choice) : nullptr;
    if (join || split) {
        ListingsStore *guide = store();
        const bool done = guide
            && (join ? guide->joinChannels(join->channel, join->other)
                     : guide->splitChannel(split->channel, {split->source, split->id, {}}));
        if (!done)
            return join ? QStringLiteral("无法合并频道。") : QStringLiteral("无法拆开频道。");
        // The search index follows the channels' new programmes.
        m_updater.applySourceList(m_sources.list());
        return join ? QStringLiteral("频道已合并。") : QStringLiteral("频道已拆开。");
    }
    const std::optional<OwnRequest> asked = OwnAddress::parse(url);
    if (asked && (std::holds_alternative<FavouriteAction>(*asked) || std::holds_alternative<MoveFavouriteAction>(*asked))) {
        ListingsStore *guide = store();
        if (!guide)
            return QStringLiteral("无法改动我的频道：节目单数据库打不开。");
        if (const auto *favourite = std::get_if<FavouriteAction>(&*asked)) {
            const std::optional<ListingsStore::Channel> channel = guide->channel(favourite->channel);
            if (!channel || !guide->setFavourite(favourite->channel, favourite->on))
                return QStringLiteral("无法改动我的频道。");
            return (favourite->on ? QStringLiteral("已把“%1”加入我的频道。") : QStringLiteral("已把“%1”移出我的频道。"))
                .arg(channel->name);
        }
        const auto &move = std::get<MoveFavouriteAction>(*asked);
        return guide->moveFavourite(move.channel, move.by) ? QStringLiteral("已调整我的频道的顺序。") : QString();
    }
    ReminderTable *table = reminders();
    if (!table)
        return QStringLiteral("无法设提醒：节目单数据库打不开。");
    const std::optional<OwnRequest> request = OwnAddress::parse(url);
    if (!request)
        return QStringLiteral("无法设提醒：地址不完整。");
    const ReminderOutcome outcome = std::visit(
        OwnRequestCases{
            [&](const RemindAction &action) {
                return setReminder(*table, action, m_settings.now(), m_sources.reminderLeadMinutes());
            },
            [&](const CancelReminderAction &action) { return cancelReminder(*table, action); },
            // A page's address is no action; joins and splits were done above.
            [](const auto &) { return ReminderOutcome{}; },
        },
        *request);
    if (outcome.changed)
        m_alarm.check();
    return outcome.said;
}

void Listings::followMovedProgrammes()
{
    if (ReminderTable *table = reminders()) {
        table->followGuide(m_settings.now());
        m_alarm.check();
    }
}
