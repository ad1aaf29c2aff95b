/*
 * Decides whether a logo host's address lies on the public internet, and whether the guide's
 * origin excuses that check. IPv4 addresses, and IPv6 ones that carry an IPv4 address in their
 * last four bytes, are judged by one table of prefixes. Other IPv6 addresses are judged by their
 * leading bytes.
 */
#include "listings/logos/PublicAddress.h"

#include <QHostAddress>
#include <QUrl>

namespace {
bool isPublicIpv4(quint32 a)
{
    auto in = [a](quint32 network, int bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    return !(in(0x00000000, 8)        // "this network", 0.0.0.0
             || in(0x0a000000, 8)     // 10/8
             || in(0x64400000, 10)    // 100.64/10, shared (carrier NAT)
             || in(0x7f000000, 8)     // loopback
             || in(0xa9fe0000, 16)    // link-local (cloud metadata among them)
             || in(0xac100000, 12)    // 172.16/12
             || in(0xc0000000, 24)    // 192.0.0/24, protocol assignments
             || in(0xc0a80000, 16)    // 192.168/16
             || in(0xc6120000, 15)    // 198.18/15, benchmarking
             || in(0xe0000000, 4)     // multicast
             || in(0xf0000000, 4));   // reserved, broadcast
}
} // namespace

bool publicaddress::isPublic(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also an IPv4-mapped IPv6 address
    if (isV4)
        return isPublicIpv4(v4);
    // An address that is neither IPv4 nor IPv6, such as a null one, is refused.
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR a = address.toIPv6Address();
    bool zeroPrefix = true; // ::, ::1 and the old IPv4-compatible ::a.b.c.d
    for (int i = 0; i < 12; ++i)
        zeroPrefix = zeroPrefix && a[i] == 0;
    // With bytes 12 and 13 also zero, this is ::, ::1 or a close neighbour, and it is refused.
    // Otherwise the last four bytes are judged as an IPv4 address.
    if (zeroPrefix)
        return a[12] == 0 && a[13] == 0 ? false : isPublicIpv4(quint32(a[12]) << 24 | quint32(a[13]) << 16 | quint32(a[14]) << 8 | a[15]);
    if (a[0] == 0xff)                                  // multicast
        return false;
    if ((a[0] & 0xfe) == 0xfc)                         // unique local fc00::/7
        return false;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80)         // link-local fe80::/10
        return false;
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0)         // site-local fec0::/10
        return false;
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b) // NAT64 64:ff9b::/96
        return isPublicIpv4(quint32(a[12]) << 24 | quint32(a[13]) << 16 | quint32(a[14]) << 8 | a[15]);
    return true;
}

bool publicaddress::trustedFor(const QUrl &logo, const QString &origin)
{
    // With no origin, nothing excuses the host, so the address check applies.
    if (origin.isEmpty())
        return false;
    const QUrl from(origin);
    const QString scheme = from.scheme().toLower();
    // A plain path, or any scheme other than http and https, is taken for a local file.
    if (scheme != u"http" && scheme != u"https")
        return true; // a file of the user's
    // Only the host is compared, ignoring case, so the port and scheme may differ.
    return !from.host().isEmpty() && from.host().compare(logo.host(), Qt::CaseInsensitive) == 0;
}
