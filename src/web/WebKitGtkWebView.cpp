#include "web/WebKitGtkWebView.h"

#include "web/FailurePage.h"
#include "web/NavigationAddress.h"
#include "web/PageAccessibility.h"
#include "web/WebKitPrintPreview.h"
#include "platform/Failure.h"
#include "platform/UserFolder.h"
#include "platform/RenderNode.h"
#include "profile/ProfileLocation.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <map>
#include <set>
#include <memory>
#include <utility>

// GLib names a struct member "signals": these come after Qt's headers, built with QT_NO_KEYWORDS.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gtk/gtkx.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>
#include <xcb/xcb.h>

// Xlib's event names are macros that would rename QEvent's.
namespace xlib {
constexpr int KeyPressType = KeyPress;
constexpr int KeyReleaseType = KeyRelease;
} // namespace xlib
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut

namespace {
constexpr int CommandFailure = -2147221248; // OLECMDERR_E_NOTSUPPORTED, as the old view raised it

QString fromUtf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// A web address on one of the ports browsers refuse to reach (the "bad ports" of the Fetch
// standard), which WebKit turns into an empty page.
bool isBlockedPortAddress(const QString &address)
{
    static const std::set<int> blocked = {
        0, 1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42, 43, 53, 69, 77, 79, 87, 95, 101, 102, 103,
        104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 137, 139, 143, 161, 179, 389, 427, 465, 512, 513,
        514, 515, 526, 530, 531, 532, 540, 548, 554, 556, 563, 587, 601, 636, 989, 990, 993, 995, 1719, 1720,
        1723, 2049, 3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};
    const QUrl url(address);
    return (url.scheme() == u"http" || url.scheme() == u"https") && url.port() >= 0 && blocked.count(url.port());
}

// WebKit's data and cache in the program's own folders, beside the user's files.
WebKitWebContext *programContext()
{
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

// Once per process, after the QApplication: GTK on the display Qt opened, and WebKit's
// process-wide choices.
void initialiseGtk()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!gtk_init_check(nullptr, nullptr))
        throw Failure{CommandFailure, QStringLiteral("GTK 无法连接到显示器。")};
    WebKitWebContext *context = programContext();
    // Pages run in a bubblewrap sandbox, for root too, though there it keeps root's rights.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    if (!hasGpuRenderNode())
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

// A page with the program's settings, in the program's web context.
WebKitWebView *newPage()
{
    auto *view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(programContext()));
    g_object_ref_sink(view);
    WebKitSettings *settings = webkit_web_view_get_settings(view);
    if (!hasGpuRenderNode())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Guide pages of the GBK era often name no character set.
    webkit_settings_set_default_charset(settings, "GBK");
    return view;
}

// The page made ahead of the first view by warmUp, which that view takes over.
WebKitWebView *readyPage = nullptr;
bool viewMade = false;

// Where WebKit's print-to-file printer is: its name is translated, so it is found by kind.
QByteArray filePrinterName()
{
    static QByteArray name;
    if (!name.isEmpty())
        return name;
    gtk_enumerate_printers(
        [](GtkPrinter *printer, gpointer data) -> gboolean {
            if (gtk_printer_is_virtual(printer) && gtk_printer_accepts_pdf(printer)) {
                *static_cast<QByteArray *>(data) = gtk_printer_get_name(printer);
                return TRUE;
            }
            return FALSE;
        },
        &name, nullptr, TRUE);
    return name;
}

// The choices of Qt's print dialog as GTK's print settings: the printer (or a PDF file), copies,
// collation, order, pages, sides and colour.
GtkPrintSettings *toGtkPrintSettings(const QPrinter &printer)
{
    GtkPrintSettings *settings = gtk_print_settings_new();
    if (!printer.outputFileName().isEmpty()) {
        gtk_print_settings_set_printer(settings, filePrinterName().constData());
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        const QByteArray uri = QUrl::fromLocalFile(printer.outputFileName()).toString(QUrl::FullyEncoded).toUtf8();
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.constData());
    } else {
        gtk_print_settings_set_printer(settings, printer.printerName().toUtf8().constData());
    }
    gtk_print_settings_set_n_copies(settings, printer.copyCount());
    gtk_print_settings_set_collate(settings, printer.collateCopies());
    gtk_print_settings_set_reverse(settings, printer.pageOrder() == QPrinter::LastPageFirst);
    gtk_print_settings_set_use_color(settings, printer.colorMode() == QPrinter::Color);
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_HORIZONTAL); break;
    case QPrinter::DuplexShortSide: gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_VERTICAL); break;
    default: gtk_print_settings_set_duplex(settings, GTK_PRINT_DUPLEX_SIMPLEX); break;
    }
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        GtkPageRange range{printer.fromPage() - 1, std::max(printer.fromPage(), printer.toPage()) - 1};
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(settings, &range, 1);
    } else {
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
    }
    return settings;
}

GtkPageSetup *toGtkPageSetup(const QPageLayout &layout)
{
    GtkPageSetup *setup = gtk_page_setup_new();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const QByteArray key = layout.pageSize().key().toUtf8();
    GtkPaperSize *paper = gtk_paper_size_new_custom(key.constData(), key.constData(), mm.width(), mm.height(),
                                                    GTK_UNIT_MM);
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, layout.orientation() == QPageLayout::Landscape
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    gtk_page_setup_set_top_margin(setup, m.top(), GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, m.bottom(), GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, m.left(), GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, m.right(), GTK_UNIT_MM);
    return setup;
}
} // namespace

namespace {
// The XEmbed messages and focus details both sides use.
namespace xembed {
constexpr long WindowActivate = 1;
constexpr long WindowDeactivate = 2;
constexpr long RequestFocus = 3;
constexpr long FocusIn = 4;
constexpr long FocusOut = 5;
constexpr long FocusNext = 6;
constexpr long FocusPrev = 7;
constexpr long FocusCurrent = 0;
constexpr long FocusFirst = 1;
constexpr long FocusLast = 2;
} // namespace xembed

// Keys that the Qt side hands to the page carry this mark (GDK's send_event), so that the
// page's own key handler tells them from keys the X server delivered.
constexpr gint8 FromQt = TRUE;

// The embedder of the page's GtkPlug. GTK treats an embedded window as active and focused only
// when its embedder says so over XEmbed, and its input method (XIM, fcitx, ibus) follows that:
// without it the page never activates an input method. The X input focus stays with Qt's
// window, as XEmbed has it; keys reach the page through this class when the page has Qt's focus,
// and the X server's keys that land in the page while Qt's focus is elsewhere go back to Qt.
class PageEmbedder final : public QObject, public QAbstractNativeEventFilter
{
public:
    PageEmbedder(GtkWidget *plug, QWidget *container)
        : m_plug(plug), m_container(container)
    {
        GdkWindow *own = gtk_widget_get_window(plug);
        m_display = GDK_WINDOW_XDISPLAY(own);
        m_plugId = GDK_WINDOW_XID(own);
        m_xembed = XInternAtom(m_display, "_XEMBED", False);
        container->installEventFilter(this);
        qApp->installNativeEventFilter(this);
        g_signal_connect(plug, "key-press-event", G_CALLBACK(onGtkKey), this);
        g_signal_connect(plug, "key-release-event", G_CALLBACK(onGtkKey), this);
        // Qt moves the plug between its windows; a plug taken from its embedder asks to be
        // deleted, and this one lives as long as the view.
        g_signal_connect(plug, "delete-event", G_CALLBACK(gtk_true), nullptr);
    }

    ~PageEmbedder() override
    {
        qApp->removeNativeEventFilter(this);
        g_signal_handlers_disconnect_by_data(m_plug, this);
    }

    bool pageHasFocus() const { return m_container && m_container->hasFocus(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            forwardKey(*static_cast<QKeyEvent *>(event));
            return true; // Tab included: the page moves its focus and hands it back at its end
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (m_container->isActiveWindow())
                send(xembed::WindowActivate);
            send(xembed::FocusIn, reason == Qt::TabFocusReason       ? xembed::FocusFirst
                                  : reason == Qt::BacktabFocusReason ? xembed::FocusLast
                                                                     : xembed::FocusCurrent);
            // Not passed on: Qt's window container would move the X input focus into the plug,
            // where Qt no longer counts its window as active.
            return true;
        }
        case QEvent::FocusOut:
            send(xembed::FocusOut);
            return false;
        case QEvent::WindowActivate:
            send(xembed::WindowActivate);
            return false;
        case QEvent::WindowDeactivate:
            send(xembed::WindowDeactivate);
            return false;
        default:
            return false;
        }
    }

    // What the plug asks of its embedder: the focus (a click into the page), or the next or
    // previous of Qt's widgets (Tab past the page's last field).
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto *client = reinterpret_cast<xcb_client_message_event_t *>(event);
        if (client->type != m_xembed || client->format != 32 || !m_container || client->window != plugParent())
            return false;
        switch (long(client->data.data32[1])) {
        case xembed::RequestFocus:
            if (!m_container->isActiveWindow())
                m_container->activateWindow();
            if (m_container->hasFocus())
                send(xembed::FocusIn, xembed::FocusCurrent);
            else
                m_container->setFocus(Qt::MouseFocusReason);
            return true;
        case xembed::FocusNext:
            moveFocusOut(true);
            return true;
        case xembed::FocusPrev:
            moveFocusOut(false);
            return true;
        default:
            return false;
        }
    }

private:
    unsigned long plugParent() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        GdkDisplay *display = gtk_widget_get_display(m_plug);
        gdk_x11_display_error_trap_push(display);
        const Status ok = XQueryTree(m_display, m_plugId, &root, &parent, &children, &count);
        gdk_x11_display_error_trap_pop_ignored(display);
        if (children)
            XFree(children);
        return ok ? parent : 0;
    }

    void send(long message, long detail = 0)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_plugId;
        event.xclient.message_type = m_xembed;
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = message;
        event.xclient.data.l[2] = detail;
        GdkDisplay *display = gtk_widget_get_display(m_plug);
        gdk_x11_display_error_trap_push(display);
        XSendEvent(m_display, m_plugId, False, NoEventMask, &event);
        XFlush(m_display);
        gdk_x11_display_error_trap_pop_ignored(display);
        if (message == xembed::FocusIn || message == xembed::FocusOut)
            sendFocusChange(message == xembed::FocusIn);
    }

    // WebKit counts its window active from the window's own focus events, which GDK makes only
    // from the X input focus; the embedder's word goes to it in the same form.
    void sendFocusChange(bool in)
    {
        GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
        event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(m_plug)));
        event->focus_change.send_event = TRUE;
        event->focus_change.in = in;
        GdkDisplay *display = gtk_widget_get_display(m_plug);
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gdk_event_put(event);
        gdk_event_free(event);
    }

    // The next or previous widget of Qt's focus chain that takes Tab focus.
    void moveFocusOut(bool forward)
    {
        QWidget *w = m_container;
        for (int guard = 0; guard < 1000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == m_container)
                break;
            if (w->window() == m_container->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
                && w->isVisibleTo(m_container->window())) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return;
            }
        }
        // Nothing else takes the focus: the page keeps it, from its other end.
        send(xembed::FocusIn, forward ? xembed::FocusFirst : xembed::FocusLast);
    }

    // A key Qt received while the page has its focus goes to the page as GDK would deliver it.
    void forwardKey(const QKeyEvent &key)
    {
        const guint16 keycode = guint16(key.nativeScanCode());
        if (keycode == 0)
            return;
        GdkWindow *own = gtk_widget_get_window(m_plug);
        GdkDisplay *display = gdk_window_get_display(own);
        GdkKeymap *keymap = gdk_keymap_get_for_display(display);
        const guint state = key.nativeModifiers() & 0xffff;
        GdkEvent *event = gdk_event_new(key.type() == QEvent::KeyPress ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
        event->key.window = GDK_WINDOW(g_object_ref(own));
        event->key.send_event = FromQt;
        event->key.time = guint32(key.timestamp());
        event->key.hardware_keycode = keycode;
        event->key.group = guint8(gdk_x11_keymap_get_group_for_state(keymap, state));
        event->key.is_modifier = gdk_x11_keymap_key_is_modifier(keymap, keycode);
        guint keyval = GDK_KEY_VoidSymbol;
        gdk_keymap_translate_keyboard_state(keymap, keycode, GdkModifierType(state), event->key.group, &keyval,
                                            nullptr, nullptr, nullptr);
        event->key.keyval = keyval;
        auto modifiers = GdkModifierType(state);
        gdk_keymap_add_virtual_modifiers(keymap, &modifiers);
        event->key.state = modifiers;
        const QByteArray text = key.text().toUtf8();
        event->key.string = g_strdup(text.constData());
        event->key.length = gint(text.size());
        GdkDevice *keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
        gdk_event_set_device(event, keyboard);
        gdk_event_set_source_device(event, keyboard);
        gdk_event_put(event);
        gdk_event_free(event);
    }

    // The X server gives keys to the window under the pointer when it lies within the focused
    // window: over the page that is the plug, whatever widget of Qt's has the focus. Those keys
    // go back to Qt's window unless the page has the focus.
    static gboolean onGtkKey(GtkWidget *, GdkEventKey *key, gpointer self)
    {
        auto *embedder = static_cast<PageEmbedder *>(self);
        if (key->send_event || embedder->pageHasFocus() || !embedder->m_container)
            return FALSE;
        embedder->returnKeyToQt(*key);
        return TRUE;
    }

    void returnKeyToQt(const GdkEventKey &key)
    {
        const Window target = Window(m_container->window()->winId());
        XEvent event{};
        event.xkey.type = key.type == GDK_KEY_PRESS ? xlib::KeyPressType : xlib::KeyReleaseType;
        event.xkey.display = m_display;
        event.xkey.window = target;
        event.xkey.root = DefaultRootWindow(m_display);
        event.xkey.time = key.time;
        event.xkey.state = key.state & 0xffff;
        event.xkey.keycode = key.hardware_keycode;
        event.xkey.same_screen = True;
        GdkDisplay *display = gtk_widget_get_display(m_plug);
        gdk_x11_display_error_trap_push(display);
        XSendEvent(m_display, target, False, key.type == GDK_KEY_PRESS ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(m_display);
        gdk_x11_display_error_trap_pop_ignored(display);
    }

    GtkWidget *m_plug;
    QPointer<QWidget> m_container;
    Display *m_display = nullptr;
    Window m_plugId = 0;
    Atom m_xembed = 0;
};
} // namespace

// The GTK side: the WebKitWebView, the GTK window that holds it and the Qt container of that
// window, and the state behind Busy and NavigateComplete2.
struct WebKitGtkWebView::Gtk
{
    WebKitGtkWebView *q = nullptr;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    QPointer<QWidget> container;
    std::unique_ptr<PageEmbedder> embedder;
    std::unique_ptr<QPrinter> printer;     // page setup kept for the next print and preview
    bool printing = false;                 // the print dialog is up
    QString lastFind;

    bool navigatePending = false; // from Navigate until WebKit reports the load
    bool inLoad = false;          // between load-changed STARTED and FINISHED
    bool errorPagePending = false; // a failed load whose error page is on its way
    bool uriChangedInPage = false; // a same-page address change waiting for its end
    bool abandoned = false;       // the load in progress was stopped, superseded or ignored
    bool quietPage = false;       // the crash page is loading: neither busy nor a navigation
    bool busy = false;
    bool tlsFailed = false;       // the load in progress failed on its certificate
    QString shownAddress;         // the address a failure page at about:blank stands for
    QString nextShownAddress;     // the same for the failure page on its way
    QString startedUri;           // where the load in progress set out for
    QUrl requestedUrl;            // the address of the latest Navigate
    bool supersededPending = false; // Navigate came while an earlier one had not started
    bool stopBeforeStart = false;   // Stop came while a navigation had not started

    // Whether the latest navigation came from the user: a command of the program or a page's
    // navigation that a click or key press started. Only such a navigation may download.
    bool programNavigation = false;
    bool userAction = false;

    struct Download { QString name; QString path; int percent = -1; bool failed = false; };
    std::map<WebKitDownload *, Download> downloads;

    void message(const QString &text) { Q_EMIT q->statusMessage(text); }

    static void onLoadChanged(WebKitWebView *view, WebKitLoadEvent event, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (d->quietPage) {
            if (event == WEBKIT_LOAD_FINISHED)
                d->quietPage = false;
            return;
        }
        if (event == WEBKIT_LOAD_STARTED) {
            d->inLoad = true;
            d->navigatePending = false;
            d->errorPagePending = false;
            d->uriChangedInPage = false;
            d->abandoned = false;
            d->supersededPending = false;
            d->tlsFailed = false;
            d->shownAddress = std::exchange(d->nextShownAddress, QString());
            d->startedUri = fromUtf8(webkit_web_view_get_uri(view));
            // Stop came before WebKit had started this load, and WebKit started it anyway.
            if (std::exchange(d->stopBeforeStart, false))
                QTimer::singleShot(0, d->q, [d] {
                    if (d->inLoad && !d->navigatePending)
                        webkit_web_view_stop_loading(d->view);
                });
        } else if (event == WEBKIT_LOAD_FINISHED) {
            d->inLoad = false;
            // WebKit shows an empty page for an address of a blocked port, without a failure.
            if (!d->errorPagePending && !d->abandoned && isBlockedPortAddress(d->startedUri)
                && fromUtf8(webkit_web_view_get_uri(view)) == u"about:blank") {
                d->errorPagePending = true;
                d->nextShownAddress = d->startedUri;
                const QByteArray page = failurePageHtml(LoadFailure::BlockedPort, d->startedUri, QString()).toUtf8();
                webkit_web_view_load_alternate_html(view, page.constData(), "about:blank", nullptr);
            }
            // A failed load's error page follows at once (one navigation, one completion); a
            // stopped, superseded or ignored one completes nothing.
            const bool completes = !d->errorPagePending && !d->abandoned;
            d->abandoned = false;
            d->q->updateBusy();
            if (completes)
                Q_EMIT d->q->NavigateComplete2();
            return;
        }
        d->q->updateBusy();
    }

    static LoadFailure failureKind(const GError *error, const char *uri, bool tlsFailed)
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

    // A certificate WebKit does not trust: never bypassed, the load fails as it would; only the
    // failure page names the cause.
    static gboolean onTlsErrors(WebKitWebView *, gchar *, GTlsCertificate *, GTlsCertificateFlags, gpointer self)
    {
        static_cast<Gtk *>(self)->tlsFailed = true;
        return FALSE;
    }

    static gboolean onLoadFailed(WebKitWebView *view, WebKitLoadEvent, const gchar *uri, GError *error,
                                 gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (d->quietPage)
            return FALSE;
        // Stopped, superseded, ignored or turned into a download: nothing to show, nothing completed.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
            || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
            || g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
            d->abandoned = true;
            return FALSE;
        }
        d->navigatePending = false;
        d->errorPagePending = true;
        const LoadFailure kind = failureKind(error, uri, d->tlsFailed);
        const WebView::OwnPageOffer offer = d->q->ownPageFor(fromUtf8(uri)).value_or(WebView::OwnPageOffer{});
        const QString page = failurePageHtml(kind, fromUtf8(uri), fromUtf8(error->message), offer.page, offer.text);
        // WebKit would refuse the page at an address of a blocked port as well: it is shown at
        // no address, and LocationURL still names the one that failed. A page that links to one
        // of the program's own is based there, or WebKit would not follow the link.
        if (kind == LoadFailure::BlockedPort) {
            d->nextShownAddress = fromUtf8(uri);
            webkit_web_view_load_alternate_html(view, page.toUtf8().constData(), "about:blank", nullptr);
        } else {
            webkit_web_view_load_alternate_html(view, page.toUtf8().constData(), uri,
                                              offer.page.isEmpty() ? nullptr : "orvinta:failure");
        }
        return TRUE;
    }

    static void onUriChanged(WebKitWebView *view, GParamSpec *, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        // A load's own address changes end in its FINISHED; while a navigation of Navigate is on
        // its way, the address is that of the request, settled when WebKit stops loading.
        if (d->inLoad || d->quietPage || d->navigatePending)
            return;
        // A change within the page (a fragment, history.pushState).
        if (webkit_web_view_is_loading(view)) {
            d->uriChangedInPage = true;
            d->q->updateBusy();
        } else {
            d->q->updateBusy();
            Q_EMIT d->q->NavigateComplete2();
        }
    }

    static void onIsLoadingChanged(WebKitWebView *view, GParamSpec *, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (d->quietPage || webkit_web_view_is_loading(view) || d->inLoad) {
            d->q->updateBusy();
            return;
        }
        // WebKit stopped without a load: a navigation within the page has ended, or one that
        // never started was given up (superseded, stopped), which leaves the old address.
        bool completed = d->uriChangedInPage;
        if (d->navigatePending && d->supersededPending) {
            // The earlier navigation going back to the old address; the latest one follows.
            d->supersededPending = false;
            d->q->updateBusy();
            return;
        }
        if (d->navigatePending) {
            const QUrl shown = QUrl::fromEncoded(QByteArray(webkit_web_view_get_uri(view)));
            completed = shown.matches(d->requestedUrl, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
        }
        d->navigatePending = false;
        d->uriChangedInPage = false;
        d->q->updateBusy();
        if (completed)
            Q_EMIT d->q->NavigateComplete2();
    }

    // The web process has ended (a crash, or memory taken back by the system): the load it had
    // ends now, and the crash page takes the place of the page at the same address.
    static void onWebProcessTerminated(WebKitWebView *view, WebKitWebProcessTerminationReason, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        QString address = d->shownAddress;
        if (address.isEmpty())
            address = fromUtf8(webkit_web_view_get_uri(view));
        d->navigatePending = d->inLoad = d->errorPagePending = d->uriChangedInPage = d->abandoned = false;
        d->shownAddress = address;
        d->quietPage = true;
        d->q->updateBusy();
        const QByteArray page = failurePageHtml(LoadFailure::Crashed, address, QString()).toUtf8();
        webkit_web_view_load_alternate_html(view, page.constData(), "about:blank", nullptr);
    }

    // Links that ask for a new window open in this one, under the rules of Navigate, and only
    // when they are web addresses: a page must not show local files through a window of its own.
    // Windows that a page opens by itself (pop-ups) are not opened at all, so that they cannot
    // take the guide page away.
    static GtkWidget *onCreate(WebKitWebView *, WebKitNavigationAction *action, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        WebKitURIRequest *request = webkit_navigation_action_get_request(action);
        if (!request || !webkit_navigation_action_is_user_gesture(action))
            return nullptr;
        const QUrl url = QUrl::fromEncoded(QByteArray(webkit_uri_request_get_uri(request)));
        if ((url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty()) {
            try {
                d->q->Navigate(url.toString(QUrl::FullyEncoded));
            } catch (const Failure &) {
                // An address Navigate refuses opens nothing, as from the address box.
            }
        }
        return nullptr;
    }

    static bool isAttachment(WebKitURIResponse *response)
    {
        SoupMessageHeaders *headers = webkit_uri_response_get_http_headers(response);
        const char *disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
        return disposition && QByteArray(disposition).trimmed().toLower().startsWith("attachment");
    }

    // An address of the program's actions is never loaded; a click on it in an own page is
    // handed to the program.
    bool refuseOwnAction(WebKitWebView *view, WebKitNavigationAction *action)
    {
        WebKitURIRequest *request = webkit_navigation_action_get_request(action);
        const QUrl target = QUrl::fromEncoded(QByteArray(request ? webkit_uri_request_get_uri(request) : ""));
        if (!q->isOwnAction(target))
            return false;
        const QUrl current = QUrl::fromEncoded(QByteArray(webkit_web_view_get_uri(view)));
        if (current.scheme() == QLatin1String("orvinta")
            && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
            && webkit_navigation_action_is_user_gesture(action))
            QTimer::singleShot(0, q, [view = q, target] { Q_EMIT view->ownActionRequested(target); });
        return true;
    }

    static gboolean onDecidePolicy(WebKitWebView *view, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                                   gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            WebKitNavigationAction *action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            if (d->refuseOwnAction(view, action)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            // A redirect belongs to the navigation that led to it.
            if (!webkit_navigation_action_is_redirect(action))
                d->userAction = d->programNavigation || webkit_navigation_action_is_user_gesture(action);
            d->programNavigation = false;
            return FALSE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // What the view cannot show (archives, programs, PDFs) and what the server marks as an
            // attachment becomes a download; whether it may happen is decided when it starts.
            auto *response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (!webkit_response_policy_decision_is_mime_type_supported(response)
                || isAttachment(webkit_response_policy_decision_get_response(response))) {
                webkit_policy_decision_download(decision);
                return TRUE;
            }
        }
        return FALSE;
    }

    static QString downloadName(const char *suggested, WebKitDownload *download)
    {
        // Only a plain file name: no folders, no hidden file, no control characters.
        QString name = QFileInfo(fromUtf8(suggested)).fileName();
        name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f/\\\\]")));
        while (name.startsWith(u'.'))
            name.remove(0, 1);
        if (name.isEmpty()) {
            WebKitURIRequest *request = webkit_download_get_request(download);
            name = QFileInfo(QUrl::fromEncoded(QByteArray(webkit_uri_request_get_uri(request))).path()).fileName();
        }
        return name.isEmpty() ? QStringLiteral("下载") : name;
    }

    static void onDownloadStarted(WebKitWebContext *, WebKitDownload *download, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (webkit_download_get_web_view(download) != d->view)
            return;
        if (!d->userAction) {
            // A page may not save files by itself: only what the user asked for is downloaded.
            webkit_download_cancel(download);
            d->message(QStringLiteral("已阻止网页自行开始的下载。"));
            return;
        }
        g_object_ref(download);
        d->downloads[download] = Download{};
        g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), d);
        g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(onDownloadProgress), d);
        g_signal_connect(download, "failed", G_CALLBACK(onDownloadFailed), d);
        g_signal_connect(download, "finished", G_CALLBACK(onDownloadFinished), d);
    }

    static gboolean onDecideDestination(WebKitDownload *download, gchar *suggested, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        const QString name = downloadName(suggested, download);
        d->downloads[download].name = name;
        // The save dialog runs from Qt's loop, not inside WebKit's signal; WebKit waits for the
        // destination meanwhile.
        g_object_ref(download);
        QTimer::singleShot(0, d->q, [d, download, name] {
            d->chooseDestination(download, name);
            g_object_unref(download);
        });
        return TRUE;
    }

    void chooseDestination(WebKitDownload *download, const QString &name)
    {
        const auto it = downloads.find(download);
        if (it == downloads.end())
            return; // failed or cancelled meanwhile
        const QString folder = userFolder(QStandardPaths::DownloadLocation);
        const QString path = QFileDialog::getSaveFileName(container ? container->window() : nullptr,
                                                          QStringLiteral("保存下载的文件"), folder + u'/' + name);
        if (path.isEmpty()) {
            message(QStringLiteral("已取消下载：%1").arg(name));
            webkit_download_cancel(download);
            return;
        }
        it->second.path = path;
        // The dialog has asked before replacing a file.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8().constData());
        message(QStringLiteral("正在下载 %1…").arg(name));
    }

    static void onDownloadProgress(WebKitDownload *download, GParamSpec *, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        const auto it = d->downloads.find(download);
        if (it == d->downloads.end() || it->second.path.isEmpty())
            return;
        const int percent = int(webkit_download_get_estimated_progress(download) * 100);
        if (percent == it->second.percent)
            return;
        it->second.percent = percent;
        d->message(QStringLiteral("正在下载 %1：%2%").arg(it->second.name).arg(percent));
    }

    static void onDownloadFailed(WebKitDownload *download, GError *error, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        const auto it = d->downloads.find(download);
        if (it == d->downloads.end())
            return;
        it->second.failed = true;
        if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
            d->message(QStringLiteral("下载失败：%1（%2）").arg(it->second.name, fromUtf8(error->message)));
    }

    static void onDownloadFinished(WebKitDownload *download, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        const auto it = d->downloads.find(download);
        if (it == d->downloads.end())
            return;
        if (!it->second.failed)
            d->message(QStringLiteral("已下载到 %1").arg(QDir::toNativeSeparators(it->second.path)));
        d->forget(download);
    }

    void forget(WebKitDownload *download)
    {
        g_signal_handlers_disconnect_by_data(download, this);
        downloads.erase(download);
        g_object_unref(download);
    }
};

void WebKitGtkWebView::serveOwnPages(std::function<QByteArray(const QUrl &)> pages)
{
    static std::function<QByteArray(const QUrl &)> source;
    source = std::move(pages);
    WebKitWebContext *context = programContext();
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

void WebKitGtkWebView::warmUp()
{
    if (viewMade || readyPage)
        return;
    try {
        initialiseGtk();
    } catch (const Failure &) {
        return; // the first view reports it
    }
    readyPage = newPage();
    // WebKit starts a page's web process (in its sandbox, which takes a while) when the page
    // first needs it: a script run in the empty page does, without a load the view would report.
    webkit_web_view_evaluate_javascript(readyPage, "void 0", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

WebKitGtkWebView::WebKitGtkWebView(QWidget *parent)
    : WebView(parent), d(std::make_unique<Gtk>())
{
    d->q = this;
    initialiseGtk();

    viewMade = true;
    d->view = std::exchange(readyPage, nullptr);
    if (!d->view)
        d->view = newPage();

    g_signal_connect(d->view, "load-changed", G_CALLBACK(Gtk::onLoadChanged), d.get());
    g_signal_connect(d->view, "load-failed", G_CALLBACK(Gtk::onLoadFailed), d.get());
    g_signal_connect(d->view, "notify::uri", G_CALLBACK(Gtk::onUriChanged), d.get());
    g_signal_connect(d->view, "notify::is-loading", G_CALLBACK(Gtk::onIsLoadingChanged), d.get());
    g_signal_connect(d->view, "create", G_CALLBACK(Gtk::onCreate), d.get());
    g_signal_connect(d->view, "decide-policy", G_CALLBACK(Gtk::onDecidePolicy), d.get());
    g_signal_connect(d->view, "load-failed-with-tls-errors", G_CALLBACK(Gtk::onTlsErrors), d.get());
    g_signal_connect(d->view, "web-process-terminated", G_CALLBACK(Gtk::onWebProcessTerminated), d.get());
    g_signal_connect(webkit_web_view_get_context(d->view), "download-started", G_CALLBACK(Gtk::onDownloadStarted),
                     d.get());

    WebKitFindController *finder = webkit_web_view_get_find_controller(d->view);
    g_signal_connect(finder, "found-text", G_CALLBACK(+[](WebKitFindController *, guint count, gpointer self) {
        Q_EMIT static_cast<Gtk *>(self)->q->findFinished(int(count));
    }), d.get());
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController *, gpointer self) {
        Q_EMIT static_cast<Gtk *>(self)->q->findFinished(0);
    }), d.get());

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
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(d->view), d.get());
    while (!d->downloads.empty()) {
        WebKitDownload *download = d->downloads.begin()->first;
        g_signal_handlers_disconnect_by_data(download, d.get());
        webkit_download_cancel(download);
        d->forget(download);
    }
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

void WebKitGtkWebView::updateBusy()
{
    // A request stopped before it started leaves WebKit "loading" though nothing loads.
    const bool busy = !d->quietPage && (d->navigatePending || d->inLoad || d->errorPagePending || d->uriChangedInPage
        || (webkit_web_view_is_loading(d->view) && !d->stopBeforeStart));
    if (busy == d->busy)
        return;
    d->busy = busy;
    Q_EMIT busyChanged(busy);
}

void WebKitGtkWebView::Navigate(const QString &address)
{
    const QUrl url = navigationUrl(address);
    if (url.isEmpty() || isOwnAction(url))
        return;
    d->supersededPending = d->navigatePending;
    d->stopBeforeStart = false;
    d->navigatePending = true;
    d->errorPagePending = false;
    d->quietPage = false;
    d->shownAddress.clear();
    d->nextShownAddress.clear();
    d->programNavigation = true;
    d->requestedUrl = url;
    updateBusy();
    webkit_web_view_load_uri(d->view, url.toString(QUrl::FullyEncoded).toUtf8().constData());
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

void WebKitGtkWebView::Stop()
{
    d->stopBeforeStart = d->navigatePending;
    d->navigatePending = false;
    d->supersededPending = false;
    webkit_web_view_stop_loading(d->view);
    updateBusy();
}

void WebKitGtkWebView::Refresh()
{
    // A failure page shown at about:blank reloads the address it stands for.
    if (!d->shownAddress.isEmpty()) {
        Navigate(d->shownAddress);
        return;
    }
    webkit_web_view_reload(d->view);
}

QString WebKitGtkWebView::LocationName() const
{
    return fromUtf8(webkit_web_view_get_title(d->view));
}

QString WebKitGtkWebView::LocationURL() const
{
    if (!d->shownAddress.isEmpty())
        return d->shownAddress;
    const char *uri = webkit_web_view_get_uri(d->view);
    return uri ? QUrl::fromEncoded(QByteArray(uri)).toString() : QString();
}

bool WebKitGtkWebView::Busy() const
{
    return d->busy;
}

QWidget *WebKitGtkWebView::widget()
{
    return d->container;
}

void WebKitGtkWebView::ExecWB(int command, int option)
{
    switch (command) {
    case SaveAs: saveAs(); return;
    case Print: print(option == PromptUser); return;
    case PrintPreview: printPreview(); return;
    case PageSetup: pageSetup(); return;
    case Cut: webkit_web_view_execute_editing_command(d->view, WEBKIT_EDITING_COMMAND_CUT); return;
    case Copy: webkit_web_view_execute_editing_command(d->view, WEBKIT_EDITING_COMMAND_COPY); return;
    case Paste: webkit_web_view_execute_editing_command(d->view, WEBKIT_EDITING_COMMAND_PASTE); return;
    case Find: find(); return;
    default:
        throw Failure{CommandFailure, QStringLiteral("不支持的命令：%1").arg(command)};
    }
}

void WebKitGtkWebView::saveAs()
{
    QString name = LocationName().trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("page");
    const QString dir = userFolder(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(d->container, QStringLiteral("保存网页"),
                                                      dir + u'/' + name + QStringLiteral(".mhtml"),
                                                      QStringLiteral("网页归档 (*.mhtml *.mht)"));
    if (path.isEmpty())
        return;
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    webkit_web_view_save_to_file(d->view, file, WEBKIT_SAVE_MODE_MHTML, nullptr, nullptr, nullptr);
    g_object_unref(file);
}

QPrinter &WebKitGtkWebView::printer()
{
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *d->printer;
}

void WebKitGtkWebView::print(bool promptUser)
{
    // One print at a time: a second command while the dialog is up does nothing.
    if (d->printing)
        return;
    d->printing = true;
    const auto done = qScopeGuard([this] { d->printing = false; });
    QPrinter &target = printer();
    if (promptUser) {
        // Qt's dialog, in the program's language and modal to the browser window; WebKit gets
        // its choices and shows no dialog of its own.
        QPrintDialog dialog(&target, d->container ? d->container->window() : nullptr);
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    WebKitPrintOperation *operation = webkit_print_operation_new(d->view);
    GtkPageSetup *setup = toGtkPageSetup(target.pageLayout());
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);
    GtkPrintSettings *settings = toGtkPrintSettings(target);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation *, GError *error, gpointer self) {
        static_cast<Gtk *>(self)->message(QStringLiteral("打印失败：%1").arg(fromUtf8(error->message)));
    }), d.get());
    // The operation lives until WebKit has sent the job.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *op, gpointer) {
        g_object_unref(op);
    }), nullptr);
    webkit_print_operation_print(operation);
}

bool WebKitGtkWebView::printToPdf(const QString &path, const QPageLayout &layout)
{
    const QByteArray printerName = filePrinterName();
    if (printerName.isEmpty())
        return false;
    QFile::remove(path);

    WebKitPrintOperation *operation = webkit_print_operation_new(d->view);
    GtkPrintSettings *settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, printerName.constData());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8();
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.constData());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    GtkPageSetup *setup = toGtkPageSetup(layout);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);

    struct Outcome { QEventLoop loop; bool failed = false; bool finished = false; } outcome;
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation *, GError *, gpointer data) {
        static_cast<Outcome *>(data)->failed = true;
    }), &outcome);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *, gpointer data) {
        auto *o = static_cast<Outcome *>(data);
        o->finished = true;
        o->loop.quit();
    }), &outcome);
    webkit_print_operation_print(operation);
    QTimer::singleShot(60000, &outcome.loop, &QEventLoop::quit);
    if (!outcome.finished)
        outcome.loop.exec();
    g_signal_handlers_disconnect_by_data(operation, &outcome);
    g_object_unref(operation);
    return outcome.finished && !outcome.failed && QFileInfo(path).size() > 0;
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

void WebKitGtkWebView::printPreview()
{
    WebKitPrintPreview preview(printer(), d->container ? d->container->window() : nullptr,
                               [this](const QString &path, const QPageLayout &layout) { return printToPdf(path, layout); },
                               [this] { print(true); });
    if (!preview.makePages())
        throw Failure{CommandFailure, QStringLiteral("无法为此网页生成打印预览。")};
    preview.exec();
}

void WebKitGtkWebView::pageSetup()
{
    QPageSetupDialog dialog(&printer(), d->container);
    dialog.exec();
}

void WebKitGtkWebView::find()
{
    bool ok = false;
    const QString text = QInputDialog::getText(d->container, QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, d->lastFind, &ok);
    if (!ok || text.isEmpty())
        return;
    WebKitFindController *finder = webkit_web_view_get_find_controller(d->view);
    if (text == d->lastFind && fromUtf8(webkit_find_controller_get_search_text(finder)) == text) {
        webkit_find_controller_search_next(finder);
        return;
    }
    d->lastFind = text;
    webkit_find_controller_search(finder, text.toUtf8().constData(),
                                  WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND, G_MAXUINT);
}
