#include "startup/Program.h"

#include "browser/EngineWebView.h"
#include "guides/GuideDay.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/QtDialogs.h"
#include "platform/QtMenuPopper.h"
#include "platform/QtProcessLauncher.h"
#include "platform/QtTranslations.h"
#include "startup/StartupChain.h"

#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QFont>
#include <QIcon>

namespace {
bool hasGpuRenderNode()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}
} // namespace

void program::prepare()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU, OpenGL runs on a software rasteriser that composes the whole browser window
    // for every repaint of the status bar's clock; the software scene graph redraws only what
    // changed, which keeps the program quiet while it waits and loads pages faster.
    if (!hasGpuRenderNode())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

int program::run(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Orvinta"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvinta.Orvinta"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvinta.png")));
    installQtChineseTranslations(app);

    // The windows ask for 宋体; any CJK font at hand stands in, so Chinese never shows as boxes.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback")});
    QFont defaultFont(QStringLiteral("宋体"));
    defaultFont.setPointSize(9);
    QApplication::setFont(defaultFont);

    QtDialogs dialogs;
    QtProcessLauncher processes;
    SystemClock clock;
    GuideDay guideDay(clock);
    QtMenuPopper menus;
    const AppServices services{QCoreApplication::applicationDirPath(), dialogs, processes, clock, guideDay, menus,
                               [](QWidget *parent) -> WebView * { return new EngineWebView(parent); }};

    StartupChain chain(services, &StartupChain::endProgramAtOnce);
    chain.start();
    return app.exec();
}
