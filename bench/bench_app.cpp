// The program itself, with marks printed when the panel shows, the welcome page has loaded and
// the splash has gone.
#include "Marks.h"
#include "browser/BrowserWindow.h"
#include "browser/WebView.h"
#include "startup/Program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    program::prepare();
    QApplication app(argc, argv);
    WindowWatcher watcher;
    watcher.onShown = [](QWidget *w) {
        if (w->objectName() == QLatin1String("Form1")) {
            static bool once = (mark("panel_shown"), true);
            Q_UNUSED(once);
        } else if (static bool hooked = false; !hooked && w->objectName() == QLatin1String("Browser")) {
            hooked = true;
            if (auto *browser = qobject_cast<BrowserWindow *>(w)) {
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = QObject::connect(&browser->webView(), &WebView::NavigateComplete2, [connection] {
                    mark("loaded");
                    QObject::disconnect(*connection);
                });
            }
        }
    };
    watcher.onHidden = [](QWidget *w) {
        if (w->objectName() == QLatin1String("Splash"))
            mark("splash_closed");
    };
    app.installEventFilter(&watcher);
    return program::run(app);
}
