// The Qt WebEngine floor: the least that engine can do — one maximised QWebEngineView on the
// welcome page.
#include "Marks.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool) { mark("loaded"); });
    // As in the other floor: a window of no size is never mapped, so it starts at the screen's.
    view.resize(view.screen()->availableGeometry().size());
    view.showMaximized();
    mark("shown");
    view.load(QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/welcome.htm")));
    return app.exec();
}
