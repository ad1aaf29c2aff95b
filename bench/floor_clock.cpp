// The clock's floor: what the browser window's status-bar clock costs at rest by itself. A bare
// maximised window with the status bar's clock; no web view, no engine.
#include "FloorClock.h"
#include "Marks.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Browser - "));
    addFloorClock(window);
    window.showMaximized();
    mark("shown");
    // Nothing to load: the window is ready once its first frame has been drawn.
    QTimer::singleShot(0, &window, [] { mark("loaded"); });
    return app.exec();
}
