/*
 * Joins the guide to LogoCache and LogoFetcher: lookups answer from the cache, a miss asks for at
 * most one fetch per address, and each fetch result is stored or recorded as a failure before
 * settled() is emitted. m_pending holds an address from fetchLater() until the fetcher answers,
 * and m_icons is read from the store on first use and again on guideChanged().
 */
#include "listings/logos/ChannelLogos.h"

#include "listings/store/ListingsStore.h"

#include <QTimer>

ChannelLogos::ChannelLogos(const QString &folder, std::function<qint64()> now, QObject *parent)
    : QObject(parent), m_cache(folder, std::move(now))
{
    connect(&m_fetcher, &LogoFetcher::fetched, this, [this](const QString &address, const QByteArray &png) {
        m_pending.remove(address);
        // A PNG the cache refuses (larger than its cap, no folder, a failed write) is recorded as
        // a failure so it is not asked for again within a day.
        const bool kept = m_cache.put(LogoCache::idOf(address), png);
        if (!kept)
            m_cache.putFailure(LogoCache::idOf(address));
        emit settled(address, kept);
    });
    connect(&m_fetcher, &LogoFetcher::failed, this, [this](const QString &address, const QString &) {
        m_pending.remove(address);
        m_cache.putFailure(LogoCache::idOf(address));
        emit settled(address, false);
    });
}

void ChannelLogos::loadIcons(const ListingsStore &store)
{
    m_icons = store.channelIcons();
    m_iconsLoaded = true;
}

QString ChannelLogos::logoOf(const ListingsStore &store, const QString &channel)
{
    // Icons are read once; later store changes are seen only after guideChanged().
    if (!m_iconsLoaded)
        loadIcons(store);
    // An unknown channel gives an icon with an empty address, and so an empty id.
    const ListingsStore::ChannelIcon icon = m_icons.value(channel);
    return logoOfAddress(icon.address, icon.origin);
}

QString ChannelLogos::logoOfAddress(const QString &address, const QString &origin)
{
    if (address.isEmpty())
        return {};
    const QString id = LogoCache::idOf(address);
    if (m_cache.has(id))
        return id;
    fetchLater(address, origin);
    return {};
}

void ChannelLogos::guideChanged(const ListingsStore &store)
{
    loadIcons(store);
    for (const ListingsStore::ChannelIcon &icon : std::as_const(m_icons))
        logoOfAddress(icon.address, icon.origin);
}

void ChannelLogos::fetchLater(const QString &address, const QString &origin)
{
    // An address that could never be fetched costs no request and no file.
    if (m_pending.contains(address) || !LogoFetcher::fetchable(QUrl(address, QUrl::StrictMode))
        || m_cache.failedRecently(LogoCache::idOf(address)))
        return;
    m_pending.insert(address);
    // From the event loop, after the page that met it is made.
    QTimer::singleShot(0, this, [this, address, origin] { m_fetcher.fetch(address, origin); });
}
