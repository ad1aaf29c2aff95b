#include "web/WebEngine.h"

#include "web/WebKitGtkWebView.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

#include <webkit2/webkit2.h>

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
}

WebView *webengine::create(QWidget *parent)
{
    return new WebKitGtkWebView(parent);
}

void webengine::serveOwnPages(std::function<QByteArray(const QUrl &)> pages)
{
    static std::function<QByteArray(const QUrl &)> source;
    source = std::move(pages);
    WebKitWebContext *context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(
        context, "orvinta",
        +[](WebKitURISchemeRequest *request, gpointer) {
            const QByteArray html = source(QUrl(QString::fromUtf8(webkit_uri_scheme_request_get_uri(request))));
            GInputStream *stream = g_memory_input_stream_new_from_data(g_memdup2(html.constData(), gsize(html.size())),
                                                                       gssize(html.size()), g_free);
            webkit_uri_scheme_request_finish(request, stream, gint64(html.size()), "text/html");
            g_object_unref(stream);
        },
        nullptr, nullptr);
    // Local: pages from the web cannot load it in any way; the program and local files can.
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context), "orvinta");
}
