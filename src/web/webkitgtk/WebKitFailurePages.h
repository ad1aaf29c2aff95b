#pragma once
#include "web/FailurePage.h"

#include <QString>

typedef struct _GError GError;
typedef struct _WebKitWebView WebKitWebView;

// WebKit's failed loads in the program's terms, and the failure page shown in their place.
class WebKitFailurePages
{
public:
    // A load stopped, superseded, ignored or turned into a download: nothing to show.
    static bool givenUp(const GError *error);
    // tlsFailed: WebKit has reported the load's certificate as untrusted.
    static LoadFailure kindOf(const GError *error, const char *uri, bool tlsFailed);
    // A web address on one of the ports browsers refuse to reach (the "bad ports" of the Fetch
    // standard), which WebKit turns into an empty page.
    static bool isBlockedPortAddress(const QString &address);
    // Shows the page at the failed address; one that links to one of the program's own pages is
    // based there, or WebKit would not follow the link.
    static void showAt(WebKitWebView *page, const QString &html, const char *uri, bool linksOwnPage);
    // Shows the page at no address (about:blank), for one WebKit would refuse at the failed one.
    static void showAtNoAddress(WebKitWebView *page, const QString &html);
};
