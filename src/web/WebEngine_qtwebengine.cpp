#include "web/WebEngine.h"

#include "web/EngineSandbox.h"
#include "web/EngineWebView.h"
#include "platform/RenderNode.h"

#include <QCoreApplication>
#include <QQuickWindow>

QString webengine::startProblem()
{
    return webEngineSandboxProblem();
}

void webengine::prepare()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU, OpenGL runs on a software rasteriser that composes the whole browser window
    // for every repaint of the status bar's clock; the software scene graph redraws only what
    // changed, which keeps the program quiet while it waits and loads pages faster.
    if (!hasGpuRenderNode())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

WebView *webengine::create(QWidget *parent)
{
    return new EngineWebView(parent);
}
