#include "listings/Listings.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
constexpr qint64 StaleAfterSeconds = 12 * 3600;
const QString Busy = QStringLiteral("正在更新节目单，请稍后再试。");
}

Listings::Listings(Settings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_sources(m_settings.programDir),
      m_channels(m_settings.programDir, m_settings.panelEntries),
      m_pages(ListingsPages::Context{[this] { return store(); }, m_settings.guideDay, m_settings.now,
                                     [this](const ListingsStore &store) { return m_channels.knownChannels(store); },
                                     [this] { return reminders(); }}),
      m_updater(ListingsUpdater::Settings{m_settings.storePath, m_settings.cacheDir, m_settings.now}),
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
    return ListingsPages::channelUrl(channel, {}, stationAddress);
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
    return std::pair(ListingsPages::channelUrl(known->id, {}, address), known->name);
}

ReminderBook *Listings::reminders()
{
    if (!m_reminders && !m_remindersFailed) {
        ListingsStore *guide = store();
        auto book = guide ? std::make_unique<ReminderBook>(*guide) : nullptr;
        if (book && book->open())
            m_reminders = std::move(book);
        else
            m_remindersFailed = true;
    }
    return m_reminders.get();
}

QUrl Listings::pageOf(const Reminder &reminder)
{
    return ListingsPages::channelUrl(reminder.channel, QDateTime::fromSecsSinceEpoch(reminder.start).date());
}

QString Listings::act(const QUrl &url)
{
    ReminderBook *book = reminders();
    if (!book)
        return QStringLiteral("无法设提醒：节目单数据库打不开。");
    auto describe = [](const Reminder &r) {
        return QStringLiteral("%1 %2 %3").arg(r.channelName, QDateTime::fromSecsSinceEpoch(r.start).toString(QStringLiteral("M月d日 HH:mm")), r.title);
    };
    QString said;
    if (url.path() == u"remind") {
        bool ok = false;
        const qint64 start = ListingsPages::queryValue(url, "start").toLongLong(&ok);
        if (!ok)
            return QStringLiteral("无法设提醒：地址不完整。");
        if (start <= m_settings.now())
            return QStringLiteral("这个节目已经开始了。");
        const auto reminder = book->add(ListingsPages::queryValue(url, "channel"), start, ListingsPages::queryValue(url, "title"));
        if (!reminder)
            return book->busy() ? Busy : QStringLiteral("无法设提醒：节目单里没有这个节目。");
        said = QStringLiteral("已设提醒：%1（开播前 %2 分钟）").arg(describe(*reminder)).arg(m_sources.reminderLeadMinutes());
    } else if (url.path() == u"cancel-reminder") {
        const auto reminder = book->cancel(ListingsPages::queryValue(url, "id").toLongLong());
        if (!reminder)
            return book->busy() ? Busy : QStringLiteral("这个提醒已经取消了。");
        said = QStringLiteral("已取消提醒：%1").arg(describe(*reminder));
    } else {
        return {};
    }
    m_alarm.check();
    return said;
}

void Listings::followMovedProgrammes()
{
    if (ReminderBook *book = reminders()) {
        book->followGuide(m_settings.now());
        m_alarm.check();
    }
}
