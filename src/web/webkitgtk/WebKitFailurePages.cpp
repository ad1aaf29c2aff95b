/*
 * Classifies WebKit load errors and shows failure pages in place of a page. `givenUp` separates
 * loads that stopped on purpose from real failures. `kindOf` maps a real failure to a
 * `LoadFailure`, and `isBlockedPortAddress` recognises addresses whose port is in a fixed set.
 * `showAt` and `showAtNoAddress` load the failure HTML as alternate content, so the page keeps its
 * address or shows none.
 */
#include "web/webkitgtk/WebKitFailurePages.h"

#include "listings/pages/OwnScheme.h"

#include <QUrl>

#include <set>

#include <webkit2/webkit2.h>

bool WebKitFailurePages::givenUp(const GError *error)
{
    // Stops, policy interruptions and loads handed to a plugin are not failures and get no failure
    // page.
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
        || g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

LoadFailure WebKitFailurePages::kindOf(const GError *error, const char *uri, bool tlsFailed)
{
    // A secure load that the network layer gave up (the user's Stop is WebKit's own
    // cancellation) failed in its handshake.
    if (tlsFailed || error->domain == G_TLS_ERROR
        || (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && g_str_has_prefix(uri, "https:")))
        return LoadFailure::Tls;
    if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT)
        return LoadFailure::BlockedPort;
    if (error->domain == G_RESOLVER_ERROR)
        return LoadFailure::NoSuchHost;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::Refused;
        case G_IO_ERROR_TIMED_OUT: return LoadFailure::TimedOut;
        case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailure::NoSuchHost;
        default: break;
        }
    }
    return LoadFailure::Other;
}

bool WebKitFailurePages::isBlockedPortAddress(const QString &address)
{
    static const std::set<int> blocked = {
        0, 1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42, 43, 53, 69, 77, 79, 87, 95, 101, 102, 103,
        104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 137, 139, 143, 161, 179, 389, 427, 465, 512, 513,
        514, 515, 526, 530, 531, 532, 540, 548, 554, 556, 563, 587, 601, 636, 989, 990, 993, 995, 1719, 1720,
        1723, 2049, 3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};
    const QUrl url(address);
    return (url.scheme() == u"http" || url.scheme() == u"https") && url.port() >= 0 && blocked.count(url.port());
}

void WebKitFailurePages::showAt(WebKitWebView *page, const QString &html, const char *uri, bool linksOwnPage)
{
    // When the failure HTML links to the program's own pages, relative links resolve against this
    // base under the program's own scheme; otherwise no base is given.
    static const QByteArray ownBase = QByteArray(OwnSchemeName) + ":failure";
    webkit_web_view_load_alternate_html(page, html.toUtf8().constData(), uri,
                                        linksOwnPage ? ownBase.constData() : nullptr);
}

void WebKitFailurePages::showAtNoAddress(WebKitWebView *page, const QString &html)
{
    // With no address to keep, the failure page is shown as `about:blank`.
    webkit_web_view_load_alternate_html(page, html.toUtf8().constData(), "about:blank", nullptr);
}
