#pragma once
#include "listings/logos/LogoCache.h"
#include "listings/logos/LogoFetcher.h"
#include "listings/store/ListingsStore.h"

#include <QHash>
#include <QObject>
#include <QSet>


// The channels' logos as the guide uses them: which channel has one in the cache, fetches of the
// missing ones (after an import, and when a page meets one, never while the page is made), and
// the cached PNG that the program's scheme serves by id.
class ChannelLogos : public QObject
{
    Q_OBJECT
public:
    ChannelLogos(const QString &folder, std::function<qint64()> now, QObject *parent = nullptr);

    // The id of the channel's logo when it is cached, else empty (and its fetch is asked for).
    QString logoOf(const ListingsStore &store, const QString &channel);
    // The logo of this address when it is cached, else empty (and its fetch is asked for); the
    // origin is where the guide or playlist naming it was read from.
    QString logoOfAddress(const QString &address, const QString &origin = {});
    // The guide changed: its channels' icons are read again and the missing ones fetched.
    void guideChanged(const ListingsStore &store);
    std::optional<QByteArray> png(const QString &id) { return m_cache.png(id); }

signals:
    // A logo came into the cache, or could not (for the pages that would show it, and tests).
    void settled(const QString &address, bool cached);

private:
    void loadIcons(const ListingsStore &store);
    void fetchLater(const QString &address, const QString &origin);

    LogoCache m_cache;
    LogoFetcher m_fetcher;
    QSet<QString> m_pending;
    QHash<QString, ListingsStore::ChannelIcon> m_icons; // by channel
    bool m_iconsLoaded = false;
};
