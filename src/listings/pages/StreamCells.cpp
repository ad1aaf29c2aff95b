/*
 * Collects each watchable channel's catch-up settings from the store's stream table once for a
 * page, and builds the rows' 观看 and 回看 links from them; without a stream table the map stays
 * empty, and so does every cell.
 */
#include "listings/pages/StreamCells.h"

#include "listings/pages/OwnAddress.h"
#include "listings/pages/PageParts.h"
#include "listings/playlists/CatchupAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"

using namespace pagepart;

StreamCells::StreamCells(const ListingsStore &store, qint64 now) : m_now(now)
{
    if (const StreamTable *streams = store.streams())
        m_channels = streams->watchable();
}

StreamCells::StreamCells(const ListingsStore &store, qint64 now, const QStringList &channels) : m_now(now)
{
    if (const StreamTable *streams = store.streams())
        m_channels = streams->watchable(channels);
}

QString StreamCells::watch(const QString &channel, const QString &name) const
{
    if (!m_channels.contains(channel))
        return {};
    // The channel's name goes escaped into the label that screen readers speak.
    return QStringLiteral("<a class=\"watch\" href=\"%1\" aria-label=\"%2\">观看</a>")
        .arg(esc(QString::fromUtf8(OwnAddress::of(WatchAction{channel}).toEncoded())), esc(QStringLiteral("观看 ") + name));
}

QString StreamCells::replay(const QString &channel, qint64 start, const QString &title) const
{
    const auto found = m_channels.constFind(channel);
    // The zone plays no part in whether a programme can be replayed, only in its address.
    if (found == m_channels.cend() || !CatchupAddress(QTimeZone::utc()).refusal(*found, start, m_now).isEmpty())
        return {};
    return QStringLiteral("<a class=\"replay\" href=\"%1\" aria-label=\"%2\">回看</a>")
        .arg(esc(QString::fromUtf8(OwnAddress::of(ReplayAction{channel, start}).toEncoded())), esc(QStringLiteral("回看 ") + title));
}
