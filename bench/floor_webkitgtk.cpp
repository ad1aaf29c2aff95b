// The floor: the least this engine can do — one maximised window holding an embedded WebKitGTK
// view on the welcome page, with the same settings as the program (sandbox, and software
// rendering with the document-viewer cache where there is no GPU). Built a second time with
// FLOOR_WITH_CLOCK, the window also has the status bar's clock: the floor for idle, since the
// browser window's design has that clock tick every 500 ms.
#include "Marks.h"
#ifdef FLOOR_WITH_CLOCK
#include "FloorClock.h"
#endif

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("GDK_BACKEND", "x11");
    QApplication app(argc, argv);
    gtk_init(nullptr, nullptr);

    const bool gpu = !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    WebKitWebContext *context = webkit_web_context_get_default();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    if (!gpu)
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    GtkWidget *view = webkit_web_view_new();
    if (!gpu)
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView *, WebKitLoadEvent event, gpointer) {
        if (event == WEBKIT_LOAD_FINISHED)
            mark("loaded");
    }), nullptr);
    GtkWidget *popup = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_container_add(GTK_CONTAINER(popup), view);
    gtk_widget_show_all(popup);

    QMainWindow window;
    auto *central = new QWidget(&window);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(QWidget::createWindowContainer(
        QWindow::fromWinId(GDK_WINDOW_XID(gtk_widget_get_window(popup))), central));
    window.setCentralWidget(central);
#ifdef FLOOR_WITH_CLOCK
    addFloorClock(window);
#endif
    // The window's only child is the embedded view, which asks for no size: at no size Qt would
    // never map the window, so it starts at the screen's size, as a maximised window ends up.
    window.resize(window.screen()->availableGeometry().size());
    window.showMaximized();
    mark("shown");
    const QByteArray uri = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/welcome.htm"))
                               .toString(QUrl::FullyEncoded)
                               .toUtf8();
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.constData());
    return app.exec();
}
