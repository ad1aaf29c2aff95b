#include "web/WebKitGtkWebView.h"

#include "web/NavigationAddress.h"
#include "web/WebKitPrintPreview.h"
#include "platform/Failure.h"
#include "platform/RenderNode.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

// GLib names a struct member "signals": these come after Qt's headers, built with QT_NO_KEYWORDS.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

namespace {
constexpr int CommandFailure = -2147221248; // OLECMDERR_E_NOTSUPPORTED, as the old view raised it

QString fromUtf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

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
    WebKitWebContext *context = webkit_web_context_get_default();
    // Pages run in a bubblewrap sandbox (for root as for anyone else).
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    if (!hasGpuRenderNode())
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
}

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

// The GTK side: the WebKitWebView, the GTK window that holds it and the Qt container of that
// window, and the state behind Busy and NavigateComplete2.
struct WebKitGtkWebView::Gtk
{
    WebKitGtkWebView *q = nullptr;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    QPointer<QWidget> container;
    std::unique_ptr<QPrinter> printer;     // page setup kept for the next print and preview
    GtkPrintSettings *printSettings = nullptr; // what the user chose in the last print dialog
    QString lastFind;

    bool navigatePending = false; // from Navigate until WebKit reports the load
    bool inLoad = false;          // between load-changed STARTED and FINISHED
    bool errorPagePending = false; // a failed load whose error page is on its way
    bool uriChangedInPage = false; // a same-page address change waiting for its end
    bool busy = false;

    static void onLoadChanged(WebKitWebView *, WebKitLoadEvent event, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (event == WEBKIT_LOAD_STARTED) {
            d->inLoad = true;
            d->navigatePending = false;
            d->errorPagePending = false;
            d->uriChangedInPage = false;
        } else if (event == WEBKIT_LOAD_FINISHED) {
            d->inLoad = false;
            if (d->errorPagePending) {
                // The error page follows at once: one navigation, one completion.
                d->q->updateBusy();
                return;
            }
            d->q->updateBusy();
            Q_EMIT d->q->NavigateComplete2();
            return;
        }
        d->q->updateBusy();
    }

    static gboolean onLoadFailed(WebKitWebView *view, WebKitLoadEvent, const gchar *uri, GError *error,
                                 gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        d->navigatePending = false;
        // Stopped, superseded or turned into a download: nothing to show.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
            || g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
            || g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD))
            return FALSE;
        d->errorPagePending = true;
        const QString address = fromUtf8(uri).toHtmlEscaped();
        const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                            "<title>无法打开网页</title></head>"
                                            "<body style=\"font-family:sans-serif;margin:2em\">"
                                            "<h2>无法打开网页</h2><p>%1</p><p>%2</p></body></html>")
                                 .arg(address, fromUtf8(error->message).toHtmlEscaped());
        webkit_web_view_load_alternate_html(view, page.toUtf8().constData(), uri, nullptr);
        return TRUE;
    }

    static void onUriChanged(WebKitWebView *view, GParamSpec *, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (d->inLoad)
            return; // a load's own address changes end in its FINISHED
        d->navigatePending = false;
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
        const bool loading = webkit_web_view_is_loading(view);
        if (loading)
            d->navigatePending = false;
        const bool pageChangeEnded = !loading && d->uriChangedInPage && !d->inLoad;
        if (pageChangeEnded)
            d->uriChangedInPage = false;
        d->q->updateBusy();
        if (pageChangeEnded)
            Q_EMIT d->q->NavigateComplete2();
    }

    // Links that ask for a new window open in this one: the program has one browser window.
    // Windows that a page opens by itself (pop-ups) are not opened at all, so that they cannot
    // take the guide page away.
    static GtkWidget *onCreate(WebKitWebView *view, WebKitNavigationAction *action, gpointer)
    {
        WebKitURIRequest *request = webkit_navigation_action_get_request(action);
        if (request && webkit_navigation_action_is_user_gesture(action))
            webkit_web_view_load_request(view, request);
        return nullptr;
    }

    // A press in the page takes the keyboard from Qt's widgets.
    static gboolean onButtonPress(GtkWidget *, GdkEvent *, gpointer self)
    {
        auto *d = static_cast<Gtk *>(self);
        if (d->container && !d->container->hasFocus())
            d->container->setFocus(Qt::MouseFocusReason);
        return FALSE;
    }
};

WebKitGtkWebView::WebKitGtkWebView(QWidget *parent)
    : WebView(parent), d(std::make_unique<Gtk>())
{
    d->q = this;
    initialiseGtk();

    d->view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_object_ref_sink(d->view);
    WebKitSettings *settings = webkit_web_view_get_settings(d->view);
    if (!hasGpuRenderNode())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Guide pages of the GBK era often name no character set.
    webkit_settings_set_default_charset(settings, "GBK");

    g_signal_connect(d->view, "load-changed", G_CALLBACK(Gtk::onLoadChanged), d.get());
    g_signal_connect(d->view, "load-failed", G_CALLBACK(Gtk::onLoadFailed), d.get());
    g_signal_connect(d->view, "notify::uri", G_CALLBACK(Gtk::onUriChanged), d.get());
    g_signal_connect(d->view, "notify::is-loading", G_CALLBACK(Gtk::onIsLoadingChanged), d.get());
    g_signal_connect(d->view, "create", G_CALLBACK(Gtk::onCreate), d.get());
    g_signal_connect(d->view, "button-press-event", G_CALLBACK(Gtk::onButtonPress), d.get());

    WebKitFindController *finder = webkit_web_view_get_find_controller(d->view);
    g_signal_connect(finder, "found-text", G_CALLBACK(+[](WebKitFindController *, guint count, gpointer self) {
        Q_EMIT static_cast<Gtk *>(self)->q->findFinished(int(count));
    }), d.get());
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController *, gpointer self) {
        Q_EMIT static_cast<Gtk *>(self)->q->findFinished(0);
    }), d.get());

    // An undecorated GTK toplevel of its own whose X window Qt embeds; the window manager never
    // sees it, and Qt places and sizes it with its container.
    d->window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_container_add(GTK_CONTAINER(d->window), GTK_WIDGET(d->view));
    gtk_widget_realize(d->window);
    gtk_widget_show_all(d->window);
    const WId id = GDK_WINDOW_XID(gtk_widget_get_window(d->window));
    QWindow *foreign = QWindow::fromWinId(id);
    d->container = QWidget::createWindowContainer(foreign, parent);
    d->container->setObjectName(QStringLiteral("WebBrowser1"));
    d->container->setFocusPolicy(Qt::StrongFocus);
}

WebKitGtkWebView::~WebKitGtkWebView()
{
    g_signal_handlers_disconnect_by_data(d->view, d.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(d->view), d.get());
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
    if (d->printSettings)
        g_object_unref(d->printSettings);
}

void WebKitGtkWebView::updateBusy()
{
    const bool busy = d->navigatePending || d->inLoad || d->errorPagePending || d->uriChangedInPage
        || webkit_web_view_is_loading(d->view);
    if (busy == d->busy)
        return;
    d->busy = busy;
    Q_EMIT busyChanged(busy);
}

void WebKitGtkWebView::Navigate(const QString &address)
{
    const QUrl url = navigationUrl(address);
    if (url.isEmpty())
        return;
    d->navigatePending = true;
    d->errorPagePending = false;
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
    d->navigatePending = false;
    webkit_web_view_stop_loading(d->view);
    updateBusy();
}

void WebKitGtkWebView::Refresh()
{
    webkit_web_view_reload(d->view);
}

QString WebKitGtkWebView::LocationName() const
{
    return fromUtf8(webkit_web_view_get_title(d->view));
}

QString WebKitGtkWebView::LocationURL() const
{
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
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(d->container, QStringLiteral("保存网页"),
                                                      dir + u'/' + name + QStringLiteral(".mhtml"),
                                                      QStringLiteral("网页归档 (*.mhtml *.mht)"));
    if (path.isEmpty())
        return;
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    webkit_web_view_save_to_file(d->view, file, WEBKIT_SAVE_MODE_MHTML, nullptr, nullptr, nullptr);
    g_object_unref(file);
}

void WebKitGtkWebView::print(bool promptUser)
{
    WebKitPrintOperation *operation = webkit_print_operation_new(d->view);
    if (d->printer) {
        GtkPageSetup *setup = toGtkPageSetup(d->printer->pageLayout());
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
    }
    if (d->printSettings)
        webkit_print_operation_set_print_settings(operation, d->printSettings);
    // The operation lives until WebKit has sent the job.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation *op, gpointer) {
        g_object_unref(op);
    }), nullptr);
    if (!promptUser) {
        webkit_print_operation_print(operation);
        return;
    }
    const auto response = webkit_print_operation_run_dialog(operation, GTK_WINDOW(d->window));
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        if (d->printSettings)
            g_object_unref(d->printSettings);
        d->printSettings = GTK_PRINT_SETTINGS(g_object_ref(webkit_print_operation_get_print_settings(operation)));
    } else {
        g_object_unref(operation);
    }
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

void WebKitGtkWebView::printPreview()
{
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    WebKitPrintPreview preview(*d->printer, d->container,
                               [this](const QString &path, const QPageLayout &layout) { return printToPdf(path, layout); });
    if (!preview.exec())
        throw Failure{CommandFailure, QStringLiteral("无法为此网页生成打印预览。")};
}

void WebKitGtkWebView::pageSetup()
{
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(d->printer.get(), d->container);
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
