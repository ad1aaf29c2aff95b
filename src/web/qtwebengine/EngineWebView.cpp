#include "web/qtwebengine/EngineWebView.h"

#include "web/qtwebengine/EngineDownloads.h"
#include "listings/pages/OwnScheme.h"

#include <QChildEvent>
#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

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

// The engine's own words for a failure; for an error status, the status (its text is the
// engine's error page's).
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
} // namespace

// The page's navigations, decided by the page policy.
class EngineWebView::Page final : public QWebEnginePage
{
public:
    Page(EngineWebView &owner, QObject *parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // The engine calls a page's own redirect (a script during its load) a redirect too; only one
        // before the page is shown is the server's.
        const bool redirect = type == NavigationTypeRedirect && !m_owner.m_committed;
        if (!m_owner.policy().allows(
                {url, this->url(), m_owner.userGesture(), isMainFrame && type == NavigationTypeLinkClicked, redirect}))
            return false;
        if (isMainFrame && !redirect)
            m_owner.navigationStarts(url);
        return true;
    }

private:
    EngineWebView &m_owner;
};

EngineWebView::EngineWebView(QWidget *parent)
    : WebViewBase(parent), m_view(new QWebEngineView(parent))
{
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setPage(new Page(*this, m_view));
    QWebEnginePage *page = m_view->page();
    connect(page, &QWebEnginePage::loadingChanged, this, &EngineWebView::onLoadingChanged);
    connect(page, &QWebEnginePage::urlChanged, this, &EngineWebView::onAddressChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this](QWebEnginePage::RenderProcessTerminationStatus status) {
        if (status != QWebEnginePage::NormalTerminationStatus)
            onCrashed();
    });
    // Links that ask for a new window open in this one, or nowhere.
    connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        policy().requestNewWindow(request.requestedUrl(), request.isUserInitiated());
    });
    m_downloads = std::make_unique<EngineDownloads>(page, *this, policy());
    // The page's input goes to a widget the engine makes within the view (again after a crash).
    m_view->installEventFilter(this);
    if (QWidget *input = m_view->focusProxy())
        input->installEventFilter(this);
}

EngineWebView::~EngineWebView() = default;

void EngineWebView::navigationStarts(const QUrl &url)
{
    m_committed = false;
    // The engine reports one start for loads that follow each other without a pause: a load that
    // replaces one under way starts here.
    if (m_loading) {
        m_startedUrl = url;
        loads().started();
    }
}

void EngineWebView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    LoadTracker &tracker = loads();
    m_loading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_startedUrl = info.url();
        tracker.started();
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_startedUrl.clear();
        tracker.failed(LoadTracker::Failure::GivenUp);
        tracker.finished();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_startedUrl.clear();
        tracker.finished();
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus: {
        m_startedUrl.clear();
        // The engine's own error page gives way to the program's, shown at no address; a server's
        // page of an error status shows as it came.
        const QString address = info.url().toString();
        const bool replaced =
            info.isErrorPage() && tracker.failed(LoadTracker::Failure::FailurePageAtNoAddress, address);
        tracker.finished();
        if (replaced) {
            const auto page = failurePage(failureOf(info), address, engineText(info));
            m_view->setHtml(page.html, baseOf(page.linksOwnPage));
        }
        break;
    }
    }
    tracker.loadingChanged();
}

void EngineWebView::onAddressChanged()
{
    if (m_inLoadCall)
        return;
    m_committed = true;
    m_startedUrl.clear();
    loads().addressChanged();
    loads().loadingChanged();
}

void EngineWebView::onCrashed()
{
    const QString address = loads().crashed();
    m_startedUrl.clear();
    m_view->setHtml(failurePageHtml(LoadFailure::Crashed, address, {}), baseOf(false));
}

bool EngineWebView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == m_view)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        if (watched != m_view)
            m_lastInput.start();
        break;
    default:
        break;
    }
    return false;
}

bool EngineWebView::userGesture() const
{
    return m_lastInput.isValid() && !m_lastInput.hasExpired(UserGestureMs);
}

void EngineWebView::load(const QUrl &url)
{
    m_startedUrl = url;
    m_inLoadCall = true;
    m_view->load(url);
    m_inLoadCall = false;
}

void EngineWebView::stopLoading()
{
    m_startedUrl.clear();
    m_view->stop();
}

void EngineWebView::reload()
{
    m_view->reload();
}

bool EngineWebView::isLoading() const
{
    return m_view->page()->isLoading();
}

QUrl EngineWebView::address() const
{
    return m_startedUrl.isEmpty() ? m_view->url() : m_startedUrl;
}

void EngineWebView::GoBack()
{
    m_view->back();
}

void EngineWebView::GoForward()
{
    m_view->forward();
}

QString EngineWebView::LocationName() const
{
    return m_view->title();
}

QWidget *EngineWebView::widget()
{
    return m_view;
}

void EngineWebView::edit(Command command)
{
    m_view->triggerPageAction(command == Cut ? QWebEnginePage::Cut
                              : command == Copy ? QWebEnginePage::Copy
                                                : QWebEnginePage::Paste);
}

QString EngineWebView::saveFormats() const
{
    return QStringLiteral("网页归档 (*.mhtml);;网页，仅 HTML (*.html)");
}

void EngineWebView::save(const QString &path)
{
    const auto format = path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)
        ? QWebEngineDownloadRequest::SingleHtmlSaveFormat
        : QWebEngineDownloadRequest::MimeHtmlSaveFormat;
    m_view->page()->save(path, format);
}

void EngineWebView::print(QPrinter &printer)
{
    m_view->print(&printer);
}

bool EngineWebView::preview(QPrinter &printer, const std::function<void()> &)
{
    QPrintPreviewDialog preview(&printer, m_view);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    bool failed = false;
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &failed](QPrinter *target) {
        // The engine prints asynchronously; the preview wants its pages now.
        QEventLoop loop;
        bool ok = false;
        auto done = connect(m_view, &QWebEngineView::printFinished, &loop, [&](bool success) {
            ok = success;
            loop.quit();
        });
        m_view->print(target);
        loop.exec();
        disconnect(done);
        failed = failed || !ok;
    });
    preview.exec();
    return !failed;
}

void EngineWebView::find(const QString &text, bool)
{
    m_view->findText(text);
}

QString EngineWebView::pageText()
{
    // Shared with the callback, which may come after a timed-out wait has given up.
    struct Outcome { QEventLoop loop; QString text; bool done = false; };
    const auto outcome = std::make_shared<Outcome>();
    m_view->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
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
    ::kill(pid_t(m_view->page()->renderProcessPid()), SIGKILL);
}
