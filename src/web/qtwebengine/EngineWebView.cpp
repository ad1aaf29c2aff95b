#include "web/qtwebengine/EngineWebView.h"

#include "web/qtwebengine/EngineDownloads.h"
#include "listings/pages/OwnScheme.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include <signal.h>

namespace {
// How long a click or key press counts as the user's for what the page does next, as Chromium
// counts its transient user activation.
constexpr qint64 UserGestureMs = 5000;

// Chromium's network errors (net/base/net_error_list.h) that have a reason of their own.
LoadFailure failureOf(const QWebEngineLoadingInfo &info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain
        || info.errorString().startsWith(u"net::ERR_SSL_"))
        return LoadFailure::Tls;
    switch (info.errorCode()) {
    case -102: return LoadFailure::Refused;               // ERR_CONNECTION_REFUSED
    case -105: case -137: return LoadFailure::NoSuchHost; // ERR_NAME_NOT_RESOLVED, ERR_NAME_RESOLUTION_FAILED
    case -7: case -118: return LoadFailure::TimedOut;     // ERR_TIMED_OUT, ERR_CONNECTION_TIMED_OUT
    case -312: return LoadFailure::BlockedPort;           // ERR_UNSAFE_PORT
    default: return LoadFailure::Other;
    }
}

// The engine's own words for a failure; for an error status, the status (its text is that of the
// engine's error page).
QString engineText(const QWebEngineLoadingInfo &info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return QStringLiteral("HTTP %1").arg(info.errorCode());
    return info.errorString();
}

// Where a page the program makes (a failure page) is shown: at no address, or where it may link
// to one of the program's own pages.
QUrl baseOf(bool linksOwnPage)
{
    return QUrl(linksOwnPage ? QString(OwnScheme) + QStringLiteral(":failure") : QStringLiteral("about:blank"));
}

// A page whose navigations another decides.
class DecidingPage final : public QWebEnginePage
{
public:
    using Decide = std::function<bool(const QUrl &url, NavigationType type, bool isMainFrame)>;
    DecidingPage(Decide decide, QObject *parent) : QWebEnginePage(parent), m_decide(std::move(decide)) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_decide(url, type, isMainFrame);
    }

private:
    Decide m_decide;
};
} // namespace

// The engine's side: the QWebEngineView, what it does for the operations and commands both views
// share, and its signals, handed to the units that make sense of them.
class EngineWebView::Chromium final : public QObject, public WebViewBase::Engine
{
public:
    EngineWebView *q = nullptr;
    QWebEngineView *view = nullptr;
    std::unique_ptr<EngineDownloads> downloads;
    QUrl startedUrl;          // where the load under way set out for, until it shows its page
    QElapsedTimer lastInput;  // since the user's last click or key press in the page
    bool committed = false;   // the page asked for last has been shown
    bool loading = false;     // between the engine's start of loading and its end
    bool inLoadCall = false;

    void load(const QUrl &url) override
    {
        startedUrl = url;
        inLoadCall = true;
        view->load(url);
        inLoadCall = false;
    }

    void stopLoading() override
    {
        startedUrl.clear();
        view->stop();
    }

    void reload() override { view->reload(); }
    bool isLoading() const override { return view->page()->isLoading(); }
    QUrl activeUrl() const override { return startedUrl.isEmpty() ? view->url() : startedUrl; }
    double zoom() const override { return view->zoomFactor(); }
    void setZoom(double factor) override
    {
        if (view->zoomFactor() != factor)
            view->setZoomFactor(factor);
    }

    void edit(Command command) override
    {
        view->triggerPageAction(command == Cut    ? QWebEnginePage::Cut
                                : command == Copy ? QWebEnginePage::Copy
                                                  : QWebEnginePage::Paste);
    }

    QString saveFormats() const override { return QStringLiteral("网页归档 (*.mhtml);;网页，仅 HTML (*.html)"); }

    void save(const QString &path) override
    {
        view->page()->save(path, path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)
                                     ? QWebEngineDownloadRequest::SingleHtmlSaveFormat
                                     : QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    }

    void print(QPrinter &printer) override { view->print(&printer); }

    // Qt's own preview, whose print command prints through its own dialog.
    bool preview(QPrinter &printer, const std::function<void()> &) override
    {
        QPrintPreviewDialog preview(&printer, view);
        preview.setWindowTitle(QStringLiteral("打印预览"));
        bool failed = false;
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &failed](QPrinter *target) {
            // The engine prints asynchronously; the preview wants its pages now.
            QEventLoop loop;
            bool ok = false;
            auto done = connect(view, &QWebEngineView::printFinished, &loop, [&](bool success) {
                ok = success;
                loop.quit();
            });
            view->print(target);
            loop.exec();
            disconnect(done);
            failed = failed || !ok;
        });
        preview.exec();
        return !failed;
    }

    void find(const QString &text, bool) override { view->findText(text); }

    // The page policy decides each navigation; the engine calls a page's own redirect (a script's,
    // during its load) a redirect too, and only one before the page is shown is the server's.
    bool decide(const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
    {
        const bool redirect = type == QWebEnginePage::NavigationTypeRedirect && !committed;
        if (!q->policy().allows({url, view->url(), userGesture(),
                                 isMainFrame && type == QWebEnginePage::NavigationTypeLinkClicked, redirect}))
            return false;
        if (isMainFrame && !redirect) {
            committed = false;
            // The engine reports one start for loads that follow each other without a pause: a load
            // that replaces one under way starts here.
            if (loading) {
                startedUrl = url;
                q->loads().started();
            }
        }
        return true;
    }

    void onLoadingChanged(const QWebEngineLoadingInfo &info)
    {
        LoadTracker &loads = q->loads();
        loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            startedUrl = info.url();
            loads.started();
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            startedUrl.clear();
            loads.failed(LoadTracker::Failure::GivenUp);
            loads.finished();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            startedUrl.clear();
            loads.finished();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            startedUrl.clear();
            // The engine's own error page gives way to the program's, shown at no address; a
            // server's page of an error status shows as it came.
            const QString address = info.url().toString();
            const bool replaced = info.isErrorPage() && loads.failed(LoadTracker::Failure::FailurePageAtNoAddress, address);
            loads.finished();
            if (replaced) {
                const auto page = q->failurePage(failureOf(info), address, engineText(info));
                view->setHtml(page.html, baseOf(page.linksOwnPage));
            }
            break;
        }
        }
        loads.loadingChanged();
    }

    void onAddressChanged()
    {
        if (inLoadCall)
            return;
        committed = true;
        startedUrl.clear();
        q->loads().addressChanged();
        q->loads().loadingChanged();
    }

    void onCrashed()
    {
        const QString address = q->loads().crashed();
        startedUrl.clear();
        view->setHtml(failurePageHtml(LoadFailure::Crashed, address, {}), baseOf(false));
    }

    // Qt WebEngine does not say whether a click or key press set a navigation off: the user's
    // input to the page, which goes to a widget the engine makes within the view (again after a
    // crash), is watched instead.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (watched == view)
                static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
            break;
        case QEvent::Wheel:
            // Ctrl and the wheel zoom the page as the window decides, not as the engine does.
            if (auto *wheel = static_cast<QWheelEvent *>(event); wheel->modifiers() & Qt::ControlModifier) {
                if (const int dy = wheel->angleDelta().y())
                    Q_EMIT q->zoomWheel(dy > 0 ? 1 : -1);
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            if (watched != view)
                lastInput.start();
            break;
        default:
            break;
        }
        return false;
    }

    bool userGesture() const { return lastInput.isValid() && !lastInput.hasExpired(UserGestureMs); }
};

EngineWebView::EngineWebView(QWidget *parent) : EngineWebView(parent, std::make_unique<Chromium>()) {}

EngineWebView::EngineWebView(QWidget *parent, std::unique_ptr<Chromium> chromium)
    : WebViewBase(parent, *chromium), d(std::move(chromium))
{
    d->q = this;
    d->view = new QWebEngineView(parent);
    d->view->setObjectName(QStringLiteral("WebBrowser1"));
    auto *page = new DecidingPage([d = d.get()](const QUrl &url, QWebEnginePage::NavigationType type,
                                                bool isMainFrame) { return d->decide(url, type, isMainFrame); },
                                  d->view);
    d->view->setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, d.get(), &Chromium::onLoadingChanged);
    connect(page, &QWebEnginePage::urlChanged, d.get(), &Chromium::onAddressChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, d.get(),
            [d = d.get()](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    d->onCrashed();
            });
    // Links that ask for a new window open in this one, or nowhere.
    connect(page, &QWebEnginePage::newWindowRequested, d.get(), [this](QWebEngineNewWindowRequest &request) {
        openNewWindow(request.requestedUrl(), request.isUserInitiated());
    });
    d->downloads = std::make_unique<EngineDownloads>(page, *this, policy());
    d->view->installEventFilter(d.get());
    if (QWidget *input = d->view->focusProxy())
        input->installEventFilter(d.get());
}

EngineWebView::~EngineWebView()
{
    // The view goes first: its page asks the engine side about navigations until it has gone.
    delete d->view;
}

QWebEngineView *EngineWebView::view() const
{
    return d->view;
}

void EngineWebView::GoBack()
{
    d->view->back();
}

void EngineWebView::GoForward()
{
    d->view->forward();
}

QString EngineWebView::LocationName() const
{
    return d->view->title();
}

QWidget *EngineWebView::widget()
{
    return d->view;
}

QString EngineWebView::pageText()
{
    // Shared with the callback, which may come after a timed-out wait has given up.
    struct Outcome { QEventLoop loop; QString text; bool done = false; };
    const auto outcome = std::make_shared<Outcome>();
    d->view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                   [outcome](const QVariant &text) {
                                       outcome->text = text.toString();
                                       outcome->done = true;
                                       outcome->loop.quit();
                                   });
    QTimer::singleShot(10000, &outcome->loop, &QEventLoop::quit);
    if (!outcome->done)
        outcome->loop.exec();
    return outcome->text;
}

void EngineWebView::crashWebProcessForTest()
{
    ::kill(pid_t(d->view->page()->renderProcessPid()), SIGKILL);
}
