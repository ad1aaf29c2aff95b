#include "browser/WebEngine.h"

#include "browser/WebKitGtkWebView.h"

#include <QByteArray>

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
