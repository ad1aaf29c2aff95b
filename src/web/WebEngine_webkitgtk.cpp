#include "web/WebEngine.h"

#include "web/WebKitGtkWebView.h"

#include <QByteArray>
#include <QFileInfo>

QString webengine::startProblem()
{
    // WebKit sandboxes its pages with bubblewrap, for root as for anyone, and will not run
    // without it.
    if (!QFileInfo(QStringLiteral("/usr/bin/bwrap")).isExecutable())
        return QStringLiteral("Orvinta needs bubblewrap (/usr/bin/bwrap) to keep web pages in WebKit's sandbox: "
                              "install the bubblewrap package.");
    return {};
}

void webengine::prepare()
{
    // The page lives in an X window that Qt embeds: both toolkits must speak X11 (on Wayland
    // through XWayland).
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("GDK_BACKEND", "x11");
}

WebView *webengine::create(QWidget *parent)
{
    return new WebKitGtkWebView(parent);
}
