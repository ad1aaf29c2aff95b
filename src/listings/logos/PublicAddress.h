#pragma once
class QHostAddress;
class QString;
class QUrl;

// Where a logo may be fetched from with no action of the user's: an address on the public
// internet, never this machine, its link or the household's network (which a guide from anywhere
// could otherwise make the user's machine call).
namespace publicaddress {
// False for unspecified, loopback, link-local, private, shared (CGNAT), multicast, broadcast and
// reserved addresses, IPv4 or IPv6 (an IPv4-mapped or -compatible IPv6 address as its IPv4).
bool isPublic(const QHostAddress &address);
// Whether a logo on this host may be fetched without the check, because the guide or playlist
// that names it was read from that same host or from a local file (a household's own server).
bool trustedFor(const QUrl &logo, const QString &origin);
} // namespace publicaddress
