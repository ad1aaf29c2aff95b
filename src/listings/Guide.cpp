/*
 * Wires the guide's parts together. The pages reach the store through a lambda that opens it on
 * first use, and updates and local pages use the user's source list.
 */
#include "listings/Guide.h"

namespace {
// Twelve hours in seconds (43200), the age passed to updateStale.
constexpr qint64 StaleAfterSeconds = 12 * 3600;
}

Guide::Guide(Settings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_sources(m_settings.programDir),
      m_channels(m_settings.programDir, m_settings.panelEntries),
      m_pages(GuidePages::Context{[this] { return store(); }, m_settings.guideDay, m_settings.now,
                                  [this](const GuideStore &store) { return m_channels.knownChannels(store); }}),
      m_updater(GuideUpdater::Settings{m_settings.storePath, m_settings.cacheDir, m_settings.now})
{
}

Guide::~Guide() = default;

GuideStore *Guide::store()
{
    // Once an open fails, m_storeFailed keeps later calls from trying again, and each of them
    // returns null for the life of this object.
    if (!m_store && !m_storeFailed) {
        auto store = std::make_unique<GuideStore>(m_settings.storePath);
        if (store->open())
            m_store = std::move(store);
        else
            m_storeFailed = true;
    }
    return m_store.get();
}

QByteArray Guide::page(const QUrl &url)
{
    return m_pages.render(url);
}

void Guide::updateIfStale()
{
    m_updater.updateStale(m_sources.list(), StaleAfterSeconds);
}

void Guide::updateNow()
{
    m_updater.update(m_sources.list());
}

QUrl Guide::localPageFor(const QString &entry, const QString &stationAddress)
{
    // Every case without a local page returns an empty URL: no sources, an entry with no channel
    // mapping, a store that did not open, or no channel found.
    if (m_sources.list().isEmpty() || !m_channels.entries().contains(entry))
        return {};
    GuideStore *guide = store();
    const QString channel = guide ? m_channels.channelOf(entry, *guide) : QString();
    if (channel.isEmpty())
        return {};
    return GuidePages::channelUrl(channel, {}, stationAddress);
}
