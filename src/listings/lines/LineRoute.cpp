/*
 * Decides from a host's resolved addresses when its line is probed, and finds whether this machine
 * holds a global IPv6 address on an interface that is up.
 */
#include "listings/lines/LineRoute.h"

#include <QHostAddress>
#include <QNetworkInterface>

LineRoute::Turn LineRoute::turnOf(const QList<QHostAddress> &resolved, bool machineHasGlobalIpv6)
{
    bool ipv6 = false;
    for (const QHostAddress &address : resolved) {
        bool isV4 = false;
        // IPv4-mapped IPv6 addresses also report isV4, so one such address makes the host Now.
        address.toIPv4Address(&isV4);
        if (isV4)
            return Turn::Now;
        ipv6 = ipv6 || address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    // A list with neither kind, an empty one for instance, is Now too.
    if (!ipv6)
        return Turn::Now;
    return machineHasGlobalIpv6 ? Turn::Last : Turn::Skip;
}

bool LineRoute::isGlobalIpv6(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    bool isV4 = false;
    address.toIPv4Address(&isV4);
    // isGlobal already excludes loopback, link-local and multicast; unique local and site-local
    // are excluded here.
    return !isV4 && address.isGlobal() && !address.isUniqueLocalUnicast() && !address.isSiteLocal();
}

bool LineRoute::machineHasGlobalIpv6()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        // Interfaces that are down, not running or loopback are passed over.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            if (isGlobalIpv6(entry.ip()))
                return true;
    }
    return false;
}
