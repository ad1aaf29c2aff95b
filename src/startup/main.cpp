#include "browser/EngineWebView.h"
#include "platform/ProgramDirectory.h"

#include <QApplication>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    const QString dir = QCoreApplication::applicationDirPath();
    EngineWebView web;
    web.view()->showMaximized();
    web.Navigate(QStringLiteral("file:///") + dir + QStringLiteral("/welcome.htm"));
    return app.exec();
}
