#include "web/WebEngine.h"

#include "web/webkitgtk/WebKitContext.h"
#include "web/webkitgtk/WebKitGtkWebView.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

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
    // WebKit runs pages without its sandbox when this is set; the program never does.
    qunsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    // For root the sandbox is weaker: the web process keeps root's user id and most of its
    // capabilities. Said once, so that whoever starts the program as root knows.
    if (geteuid() == 0)
        std::fputs("Orvinta: running as root, web pages are less well contained (WebKit's sandbox keeps root's "
                   "rights); start Orvinta as an ordinary user instead, e.g. from your own desktop session or "
                   "with: sudo -u NAME ./orvinta\n",
                   stderr);
    // The page lives in an X window that Qt embeds: both toolkits must speak X11 (on Wayland
    // through XWayland).
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("GDK_BACKEND", "x11");

    // GTK's XIM module (its choice for Chinese, Japanese and Korean locales) gives the page's
    // widget an X window of its own inside the embedded window, which GTK never paints there in
    // software rendering: the page stops drawing after the first key. The page uses the input
    // method that XIM would have reached instead, fcitx or ibus as XMODIFIERS names it, or GTK's
    // own (compose sequences, Ctrl+Shift+U) when there is none; GTK falls back to its own too
    // when the named module is missing.
    const QByteArray module = qgetenv("GTK_IM_MODULE");
    if (module.isEmpty() || module == "xim") {
        const QByteArray server = qgetenv("XMODIFIERS");
        qputenv("GTK_IM_MODULE", server.contains("@im=fcitx") ? "fcitx"
                                 : server.contains("@im=ibus") ? "ibus"
                                                               : "gtk-im-context-simple");
    }
}

void webengine::warmUp()
{
    WebKitContext::warmUp();
}

WebView *webengine::create(QWidget *parent)
{
    return new WebKitGtkWebView(parent);
}

void webengine::serveOwnPages(std::function<OwnReply(const QUrl &)> pages)
{
    WebKitContext::serveOwnPages(std::move(pages));
}
