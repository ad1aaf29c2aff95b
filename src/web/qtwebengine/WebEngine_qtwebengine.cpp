#include "web/WebEngine.h"

#include "web/qtwebengine/EngineSandbox.h"
#include "web/qtwebengine/EngineWebView.h"
#include "listings/pages/OwnScheme.h"
#include "platform/RenderNode.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {
// Answers the program's own scheme from the function the program gave.
class OwnPagesHandler : public QWebEngineUrlSchemeHandler
{
public:
    explicit OwnPagesHandler(std::function<OwnReply(const QUrl &)> pages, QObject *parent)
        : QWebEngineUrlSchemeHandler(parent), m_pages(std::move(pages)) {}
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const OwnReply reply = m_pages(job->requestUrl());
        auto *body = new QBuffer(job);
        body->setData(reply.body);
        job->reply(reply.type, body);
    }

private:
    std::function<OwnReply(const QUrl &)> m_pages;
};
} // namespace

QString webengine::startProblem()
{
    return webEngineSandboxProblem();
}

void webengine::prepare()
{
    // Local: pages from the web cannot load the program's own pages in any way.
    QWebEngineUrlScheme own(OwnSchemeName);
    own.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    own.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(own);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Without a GPU, OpenGL runs on a software rasteriser that composes the whole browser window
    // for every repaint of the status bar's clock; the software scene graph redraws only what
    // changed, which keeps the program quiet while it waits and loads pages faster.
    if (!hasGpuRenderNode())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void webengine::warmUp()
{
}

WebView *webengine::create(QWidget *parent)
{
    return new EngineWebView(parent);
}

void webengine::serveOwnPages(std::function<OwnReply(const QUrl &)> pages)
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    profile->installUrlSchemeHandler(OwnSchemeName, new OwnPagesHandler(std::move(pages), profile));
}
