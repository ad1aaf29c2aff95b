#include "web/webkitgtk/WebKitGtkWebView.h"

#include "web/webkitgtk/PageAccessibility.h"
#include "web/webkitgtk/PageEmbedder.h"
#include "web/webkitgtk/WebKitContext.h"
#include "web/webkitgtk/WebKitDownloads.h"
#include "web/webkitgtk/WebKitFailurePages.h"
#include "web/webkitgtk/WebKitPrinting.h"
#include "web/webkitgtk/WebKitPrintPreview.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

// GLib names a struct member "signals": these come after Qt's headers, built with QT_NO_KEYWORDS.
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

namespace {
QString fromUtf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

bool isAttachment(WebKitURIResponse *response)
{
    SoupMessageHeaders *headers = webkit_uri_response_get_http_headers(response);
    const char *disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return disposition && QByteArray(disposition).trimmed().toLower().startsWith("attachment");
}
} // namespace

// The GTK side: the WebKitWebView, the GTK window that holds it and the Qt container of that
// window; what WebKit does for the operations and commands both views share; and WebKit's
// signals, handed to the units that make sense of them.
struct WebKitGtkWebView::Gtk final : WebViewBase::Engine
{
    WebKitGtkWebView *q = nullptr;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    QPointer<QWidget> container;
    std::unique_ptr<PageEmbedder> embedder;
    std::unique_ptr<WebKitDownloads> downloads;
    bool tlsFailed = false; // the load under way failed on its certificate
    QString startedUri;     // where the load under way set out for

    void load(const QUrl &url) override
    {
        webkit_web_view_load_uri(view, url.toString(QUrl::FullyEncoded).toUtf8().constData());
    }
    void stopLoading() override { webkit_web_view_stop_loading(view); }
    void reload() override { webkit_web_view_reload(view); }
    bool isLoading() const override { return webkit_web_view_is_loading(view); }
    QUrl activeUrl() const override { return QUrl::fromEncoded(QByteArray(webkit_web_view_get_uri(view))); }
    double zoom() const override { return webkit_web_view_get_zoom_level(view); }
    void setZoom(double factor) override
    {
        if (webkit_web_view_get_zoom_level(view) != factor)
            webkit_web_view_set_zoom_level(view, factor);
    }

    // Ctrl and the wheel zoom the page as the window decides; the page does not scroll then.
    static gboolean onScroll(GtkWidget *, GdkEventScroll *event, gpointer self)
    {
        if (!(event->state & GDK_CONTROL_MASK))
            return FALSE;
        auto *d = static_cast<Gtk *>(self);
        int steps = 0;
        if (event->direction == GDK_SCROLL_UP)
            steps = 1;
        else if (event->direction == GDK_SCROLL_DOWN)
            steps = -1;
        else if (event->direction == GDK_SCROLL_SMOOTH && event->delta_y != 0)
            steps = event->delta_y < 0 ? 1 : -1;
        if (steps)
            Q_EMIT d->q->zoomWheel(steps);
        return TRUE;
    }

    void edit(Command command) override
    {
        webkit_web_view_execute_editing_command(view, command == Cut    ? WEBKIT_EDITING_COMMAND_CUT
                                                      : command == Copy ? WEBKIT_EDITING_COMMAND_COPY
                                                                        : WEBKIT_EDITING_COMMAND_PASTE);
    }

    QString saveFormats() const override { return QStringLiteral("网页归档 (*.mhtml *.mht)"); }

    void save(const QString &path) override
    {
        GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
        webkit_web_view_save_to_file(view, file, WEBKIT_SAVE_MODE_MHTML, nullptr, nullptr, nullptr);
        g_object_unref(file);
    }

    void print(QPrinter &printer) override
    {
        WebKitPrinting::print(view, printer, [q = QPointer<WebKitGtkWebView>(q)](const QString &reason) {
            if (q)
                Q_EMIT q->statusMessage(QStringLiteral("打印失败：%1").arg(reason));
        });
    }

    bool preview(QPrinter &printer, const std::function<void()> &print) override
    {
        WebKitPrintPreview preview(printer, container ? container->window() : nullptr,
                                   [this](const QString &path, const QPageLayout &layout) {
                                       return WebKitPrinting::printToPdf(view, path, layout);
                                   },
                                   print);
        if (!preview.makePages())
            return false;
        preview.exec();
        return true;
    }

    void find(const QString &text, bool again) override
    {
        WebKitFindController *finder = webkit_web_view_get_find_controller(view);
        if (again && fromUtf8(webkit_find_controller_get_search_text(finder)) == text) {
            webkit_find_controller_search_next(finder);
            return;
        }
        webkit_find_controller_search(finder, text.toUtf8().constData(),
                                      WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND, G_MAXUINT);
    }

    static void onLoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        LoadTracker &loads = d->q->loads();
        if (event == WEBKIT_LOAD_STARTED) {
            d->tlsFailed = false;
            d->startedUri = fromUtf8(webkit_web_view_get_uri(view));
            loads.started();
        } else if (event == WEBKIT_LOAD_FINISHED) {
            // WebKit shows an empty page for an address of a blocked port, without a failure.
            if (loads.loadCompletes() && WebKitFailurePages::isBlockedPortAddress(d->startedUri)
                && fromUtf8(webkit_web_view_get_uri(view)) == u"about:blank"
                && loads.failed(LoadTracker::Failure::FailurePageAtNoAddress, d->startedUri))
                WebKitFailurePages::showAtNoAddress(view, failurePageHtml(LoadFailure::BlockedPort, d->startedUri, {}));
            loads.finished();
        }
    }

    // A certificate WebKit does not trust: never bypassed, the load fails as it would; only the
    // failure page names the cause.
    static gboolean onTlsErrors(WebKitWebView *, gchar *, GTlsCertificate *, GTlsCertificateFlags, gpointer self)
    {
        static_cast<Gtk *>(self)->tlsFailed = true;
        return FALSE;
    }

    static gboolean onLoadFailed(WebKitWebView *view, WebKitLoadEvent, const gchar *uri, GError *error, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        LoadTracker &loads = d->q->loads();
        if (WebKitFailurePages::givenUp(error)) {
            loads.failed(LoadTracker::Failure::GivenUp);
            return FALSE;
        }
        const LoadFailure kind = WebKitFailurePages::kindOf(error, uri, d->tlsFailed);
        // WebKit would refuse the page at an address of a blocked port as well: it is shown at no
        // address, and LocationURL still names the one that failed.
        const bool atNoAddress = kind == LoadFailure::BlockedPort;
        if (!loads.failed(atNoAddress ? LoadTracker::Failure::FailurePageAtNoAddress : LoadTracker::Failure::FailurePage,
                          fromUtf8(uri)))
            return FALSE;
        const auto page = d->q->failurePage(kind, fromUtf8(uri), fromUtf8(error->message));
        if (atNoAddress)
            WebKitFailurePages::showAtNoAddress(view, page.html);
        else
            WebKitFailurePages::showAt(view, page.html, uri, page.linksOwnPage);
        return TRUE;
    }

    static void onUriChanged(WebKitWebView *, GParamSpec *, gpointer self)
    {
        static_cast<Gtk *>(self)->q->loads().addressChanged();
    }

    static void onIsLoadingChanged(WebKitWebView *, GParamSpec *, gpointer self)
    {
        static_cast<Gtk *>(self)->q->loads().loadingChanged();
    }

    // The web process has ended (a crash, or memory taken back by the system): the crash page
    // takes the place of the page at the same address.
    static void onWebProcessTerminated(WebKitWebView *view, WebKitWebProcessTerminationReason, gpointer self)
    {
        const QString address = static_cast<Gtk *>(self)->q->loads().crashed();
        WebKitFailurePages::showAtNoAddress(view, failurePageHtml(LoadFailure::Crashed, address, {}));
    }

    static GtkWidget *onCreate(WebKitWebView *, WebKitNavigationAction *action, gpointer self)
    {
        if (WebKitURIRequest *request = webkit_navigation_action_get_request(action))
            static_cast<Gtk *>(self)->q->openNewWindow(
                QUrl::fromEncoded(QByteArray(webkit_uri_request_get_uri(request))),
                webkit_navigation_action_is_user_gesture(action));
        return nullptr; // a window of its own is never made
    }

    static gboolean onDecidePolicy(WebKitWebView *view, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                                   gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            WebKitNavigationAction *action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            WebKitURIRequest *request = webkit_navigation_action_get_request(action);
            const PagePolicy::Navigation navigation{
                QUrl::fromEncoded(QByteArray(request ? webkit_uri_request_get_uri(request) : "")),
                QUrl::fromEncoded(QByteArray(webkit_web_view_get_uri(view))),
                bool(webkit_navigation_action_is_user_gesture(action)),
                webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
                bool(webkit_navigation_action_is_redirect(action))};
            if (d->q->policy().allows(navigation))
                return FALSE;
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // What the view cannot show and what the server marks as an attachment becomes a
            // download; whether it may happen is decided when it starts.
            auto *response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (!webkit_response_policy_decision_is_mime_type_supported(response)
                || isAttachment(webkit_response_policy_decision_get_response(response))) {
                webkit_policy_decision_download(decision);
                return TRUE;
            }
        }
        return FALSE;
    }

    static void onFound(WebKitFindController *, guint count, gpointer self)
    {
        Q_EMIT static_cast<Gtk *>(self)->q->findFinished(int(count));
    }

    static void onNotFound(WebKitFindController *, gpointer self)
    {
        Q_EMIT static_cast<Gtk *>(self)->q->findFinished(0);
    }
};

WebKitGtkWebView::WebKitGtkWebView(QWidget *parent) : WebKitGtkWebView(parent, std::make_unique<Gtk>()) {}

WebKitGtkWebView::WebKitGtkWebView(QWidget *parent, std::unique_ptr<Gtk> gtk)
    : WebViewBase(parent, *gtk), d(std::move(gtk))
{
    d->q = this;
    WebKitContext::initialise();
    d->view = WebKitContext::takePage();

    g_signal_connect(d->view, "load-changed", G_CALLBACK(Gtk::onLoadChanged), d.get());
    g_signal_connect(d->view, "load-failed", G_CALLBACK(Gtk::onLoadFailed), d.get());
    g_signal_connect(d->view, "notify::uri", G_CALLBACK(Gtk::onUriChanged), d.get());
    g_signal_connect(d->view, "notify::is-loading", G_CALLBACK(Gtk::onIsLoadingChanged), d.get());
    g_signal_connect(d->view, "create", G_CALLBACK(Gtk::onCreate), d.get());
    g_signal_connect(d->view, "decide-policy", G_CALLBACK(Gtk::onDecidePolicy), d.get());
    g_signal_connect(d->view, "load-failed-with-tls-errors", G_CALLBACK(Gtk::onTlsErrors), d.get());
    g_signal_connect(d->view, "web-process-terminated", G_CALLBACK(Gtk::onWebProcessTerminated), d.get());
    g_signal_connect(d->view, "scroll-event", G_CALLBACK(Gtk::onScroll), d.get());
    WebKitFindController *finder = webkit_web_view_get_find_controller(d->view);
    g_signal_connect(finder, "found-text", G_CALLBACK(Gtk::onFound), d.get());
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(Gtk::onNotFound), d.get());
    d->downloads = std::make_unique<WebKitDownloads>(d->view, *this, policy());

    // A GtkPlug whose X window Qt embeds; its embedder (PageEmbedder) tells it when it is active
    // and focused. GTK leaves mapping a plug to its embedder, and the window is override-redirect
    // besides, so the window manager never takes it for a window of its own; Qt places and sizes
    // it with its container.
    d->window = gtk_plug_new(0);
    gtk_container_add(GTK_CONTAINER(d->window), GTK_WIDGET(d->view));
    gtk_widget_realize(d->window);
    gdk_window_set_override_redirect(gtk_widget_get_window(d->window), TRUE);
    gtk_widget_show_all(d->window);
    pageaccessibility::listAsWindow(d->window, d->view);
    const WId id = GDK_WINDOW_XID(gtk_widget_get_window(d->window));
    QWindow *foreign = QWindow::fromWinId(id);
    d->container = QWidget::createWindowContainer(foreign, parent);
    d->container->setObjectName(QStringLiteral("WebBrowser1"));
    d->container->setFocusPolicy(Qt::StrongFocus);
    d->embedder = std::make_unique<PageEmbedder>(d->window, d->container);
}

WebKitGtkWebView::~WebKitGtkWebView()
{
    g_signal_handlers_disconnect_by_data(d->view, d.get());
    d->downloads.reset();
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(d->view), d.get());
    d->embedder.reset();
    // The X window goes back to the root before Qt destroys the container that holds it, so that
    // GTK destroys a window that still exists; a failure here must not end the program, as
    // GDK's X error handler would.
    GdkWindow *own = gtk_widget_get_window(d->window);
    GdkDisplay *display = gdk_window_get_display(own);
    gdk_x11_display_error_trap_push(display);
    gtk_widget_hide(d->window);
    XReparentWindow(GDK_WINDOW_XDISPLAY(own), GDK_WINDOW_XID(own), GDK_ROOT_WINDOW(), 0, 0);
    gdk_display_sync(display);
    delete d->container;
    gtk_widget_destroy(d->window);
    gdk_display_sync(display);
    gdk_x11_display_error_trap_pop_ignored(display);
    g_object_unref(d->view);
}

void WebKitGtkWebView::GoBack()
{
    if (webkit_web_view_can_go_back(d->view))
        webkit_web_view_go_back(d->view);
}

void WebKitGtkWebView::GoForward()
{
    if (webkit_web_view_can_go_forward(d->view))
        webkit_web_view_go_forward(d->view);
}

QString WebKitGtkWebView::LocationName() const
{
    return fromUtf8(webkit_web_view_get_title(d->view));
}

QWidget *WebKitGtkWebView::widget()
{
    return d->container;
}

bool WebKitGtkWebView::printToPdf(const QString &path, const QPageLayout &layout)
{
    return WebKitPrinting::printToPdf(d->view, path, layout);
}


QString WebKitGtkWebView::pageText()
{
    // Shared with the callback, which may come after a timed-out wait has given up.
    struct Outcome { QEventLoop loop; QString text; bool done = false; };
    const auto outcome = std::make_shared<Outcome>();
    webkit_web_view_evaluate_javascript(
        d->view, "document.body ? document.body.innerText : ''", -1, nullptr, nullptr, nullptr,
        [](GObject *view, GAsyncResult *result, gpointer data) {
            const std::unique_ptr<std::shared_ptr<Outcome>> held(static_cast<std::shared_ptr<Outcome> *>(data));
            Outcome &o = **held;
            if (JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
                char *text = jsc_value_to_string(value);
                o.text = fromUtf8(text);
                g_free(text);
                g_object_unref(value);
            }
            o.done = true;
            o.loop.quit();
        },
        new std::shared_ptr<Outcome>(outcome));
    QTimer::singleShot(10000, &outcome->loop, &QEventLoop::quit);
    if (!outcome->done)
        outcome->loop.exec();
    return outcome->text;
}

void WebKitGtkWebView::crashWebProcessForTest()
{
    webkit_web_view_terminate_web_process(d->view);
}
