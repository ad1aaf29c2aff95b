#pragma once
#include "listings/pages/OwnReply.h"

#include <QByteArray>
#include <QUrl>

#include <functional>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

// The web context every page of the program lives in: WebKit's data and cache in the program's
// own folders, the sandbox, the cache model, the program's own pages under its scheme, and a page
// made ahead of the first view so that its web process starts early.
class WebKitContext
{
public:
    // Once per process, after the QApplication: GTK on the display Qt opened, and WebKit's
    // process-wide choices. Throws Failure when GTK cannot reach the display.
    static void initialise();
    static WebKitWebContext *context();
    // A page with the program's settings: the one made ahead, else a new one.
    static WebKitWebView *takePage();
    // Makes the first view's page ahead of it and starts its web process; nothing once a view
    // exists.
    static void warmUp();
    // The program's own pages, answered by the given function.
    static void serveOwnPages(std::function<OwnReply(const QUrl &)> pages);
};
