#pragma once
#include <QList>

class QHostAddress;

// When a line's host is reached: a host with an IPv4 address now; one with IPv6 addresses alone
// last, after every other line, or not at all on a machine without a global IPv6 address (no
// route could reach it, and its check would only wait for a timeout).
class LineRoute
{
public:
    enum class Turn { Now, Last, Skip };
    static Turn turnOf(const QList<QHostAddress> &resolved, bool machineHasGlobalIpv6);

    // An IPv6 address that reaches the internet: not loopback, link-local, unique local,
    // multicast, or an IPv4 one in IPv6 form.
    static bool isGlobalIpv6(const QHostAddress &address);
    // Whether an interface that is up holds such an address.
    static bool machineHasGlobalIpv6();
};
