#include "web/webkitgtk/WebKitContext.h"

#include "web/CommandFailure.h"
#include "listings/pages/OwnScheme.h"
#include "platform/Failure.h"
#include "platform/RenderNode.h"
#include "profile/ProfileLocation.h"

#include <QFile>

#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {
// The page made ahead of the first view by warmUp, which that view takes over.
WebKitWebView *readyPage = nullptr;
bool pageTaken = false;

WebKitWebView *newPage()
{
    auto *view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(WebKitContext::context()));
    g_object_ref_sink(view);
    WebKitSettings *settings = webkit_web_view_get_settings(view);
    if (!hasGpuRenderNode())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Guide pages of the GBK era often name no character set.
    webkit_settings_set_default_charset(settings, "GBK");
    return view;
}
} // namespace

WebKitWebContext *WebKitContext::context()
{
    // WebKit's data and cache in the program's own folders, beside the user's files.
    static WebKitWebContext *context = [] {
        const QByteArray data = QFile::encodeName(ProfileLocation::webDataDirectory());
        const QByteArray cache = QFile::encodeName(ProfileLocation::cacheDirectory());
        WebKitWebsiteDataManager *manager = webkit_website_data_manager_new(
            "base-data-directory", data.isEmpty() ? nullptr : data.constData(),
            "base-cache-directory", cache.isEmpty() ? nullptr : cache.constData(), nullptr);
        WebKitWebContext *made = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
        return made;
    }();
    return context;
}

void WebKitContext::initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!gtk_init_check(nullptr, nullptr))
        throw Failure{CommandFailure, QStringLiteral("GTK 无法连接到显示器。")};
    WebKitWebContext *web = context();
    // Pages run in a bubblewrap sandbox, for root too, though there it keeps root's rights.
    webkit_web_context_set_sandbox_enabled(web, TRUE);
    if (!hasGpuRenderNode())
        webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

WebKitWebView *WebKitContext::takePage()
{
    pageTaken = true;
    WebKitWebView *page = std::exchange(readyPage, nullptr);
    return page ? page : newPage();
}

void WebKitContext::warmUp()
{
    if (pageTaken || readyPage)
        return;
    try {
        initialise();
    } catch (const Failure &) {
        return; // the first view reports it
    }
    readyPage = newPage();
    // WebKit starts a page's web process (in its sandbox, which takes a while) when the page
    // first needs it: a script run in the empty page does, without a load the view would report.
    webkit_web_view_evaluate_javascript(readyPage, "void 0", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebKitContext::serveOwnPages(std::function<OwnReply(const QUrl &)> pages)
{
    static std::function<OwnReply(const QUrl &)> source;
    source = std::move(pages);
    WebKitWebContext *web = context();
    webkit_web_context_register_uri_scheme(
        web, OwnSchemeName,
        +[](WebKitURISchemeRequest *request, gpointer) {
            const OwnReply reply = source(QUrl(QString::fromUtf8(webkit_uri_scheme_request_get_uri(request))));
            const QByteArray &body = reply.body;
            GInputStream *stream = g_memory_input_stream_new_from_data(g_memdup2(body.constData(), gsize(body.size())),
                                                                       gssize(body.size()), g_free);
            webkit_uri_scheme_request_finish(request, stream, gint64(body.size()), reply.type.constData());
            g_object_unref(stream);
        },
        nullptr, nullptr);
    // Local: pages from the web cannot load it in any way; the program and local files can.
    webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(web), OwnSchemeName);
}
