#include "web/qtwebengine/EngineWebView.h"

#include "web/NavigationAddress.h"
#include "platform/Failure.h"
#include "platform/UserFolder.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
constexpr int CommandFailure = -2147221248; // OLECMDERR_E_NOTSUPPORTED, as the old view raised it

// An address of the program's actions is never loaded; a click on it in an own page is handed to
// the program.
class EnginePage final : public QWebEnginePage
{
public:
    EnginePage(EngineWebView &owner, QObject *parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!m_owner.isOwnAction(url))
            return true;
        if (isMainFrame && type == NavigationTypeLinkClicked && this->url().scheme() == QLatin1String("orvinta"))
            QTimer::singleShot(0, &m_owner, [owner = &m_owner, url] { emit owner->ownActionRequested(url); });
        return false;
    }

private:
    EngineWebView &m_owner;
};
} // namespace

EngineWebView::EngineWebView(QWidget *parent)
    : WebView(parent), m_view(new QWebEngineView(parent))
{
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    m_view->setPage(new EnginePage(*this, m_view));
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        m_navigating = false;
        updateBusy();
    });
    // A load that ends completes its navigation, a failed one too (the engine shows its error
    // page); a stopped or superseded one completes nothing.
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        m_loading = false;
        m_navigating = false;
        updateBusy();
        if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus)
            emit NavigateComplete2();
    });
    connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl &) {
        // A navigation within the page (a fragment, history.pushState) loads nothing: the new
        // address is all there is to complete.
        if (m_inLoadCall || m_loading || !m_view || m_view->page()->isLoading())
            return;
        m_navigating = false;
        updateBusy();
        emit NavigateComplete2();
    });
    connect(m_view, &QObject::destroyed, this, [this] { m_view = nullptr; });
}

EngineWebView::~EngineWebView() = default;

void EngineWebView::updateBusy()
{
    const bool busy = m_navigating || m_loading;
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void EngineWebView::Navigate(const QString &address)
{
    const QUrl url = navigationUrl(address);
    if (url.isEmpty() || !m_view || isOwnAction(url))
        return;
    // Busy from the call on: the engine reports the start of the load only later.
    m_navigating = true;
    updateBusy();
    m_inLoadCall = true;
    m_view->load(url);
    m_inLoadCall = false;
}

void EngineWebView::GoBack() { if (m_view) m_view->back(); }
void EngineWebView::GoForward() { if (m_view) m_view->forward(); }
void EngineWebView::Stop()
{
    m_navigating = false;
    if (m_view)
        m_view->stop();
    updateBusy();
}
void EngineWebView::Refresh() { if (m_view) m_view->reload(); }

QString EngineWebView::LocationName() const { return m_view ? m_view->title() : QString(); }
QString EngineWebView::LocationURL() const { return m_view ? m_view->url().toString() : QString(); }
bool EngineWebView::Busy() const { return m_busy; }
QWidget *EngineWebView::widget() { return m_view; }

void EngineWebView::ExecWB(int command, int option)
{
    if (!m_view)
        throw Failure{CommandFailure, QStringLiteral("网页视图不可用。")};
    switch (command) {
    case SaveAs: saveAs(); return;
    case Print: print(option == PromptUser); return;
    case PrintPreview: printPreview(); return;
    case PageSetup: pageSetup(); return;
    case Cut: m_view->triggerPageAction(QWebEnginePage::Cut); return;
    case Copy: m_view->triggerPageAction(QWebEnginePage::Copy); return;
    case Paste: m_view->triggerPageAction(QWebEnginePage::Paste); return;
    case Find: find(); return;
    default:
        throw Failure{CommandFailure, QStringLiteral("不支持的命令：%1").arg(command)};
    }
}

QPrinter &EngineWebView::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void EngineWebView::saveAs()
{
    QString name = m_view->title().trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("page");
    const QString dir = userFolder(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(m_view, QStringLiteral("保存网页"),
                                                      dir + u'/' + name + QStringLiteral(".mhtml"),
                                                      QStringLiteral("网页归档 (*.mhtml);;网页，仅 HTML (*.html)"));
    if (path.isEmpty())
        return;
    const auto format = path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive)
        ? QWebEngineDownloadRequest::SingleHtmlSaveFormat
        : QWebEngineDownloadRequest::MimeHtmlSaveFormat;
    m_view->page()->save(path, format);
}

void EngineWebView::print(bool promptUser)
{
    if (promptUser) {
        QPrintDialog dialog(&printer(), m_view);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    m_view->print(&printer());
}

void EngineWebView::printPreview()
{
    QPrintPreviewDialog preview(&printer(), m_view);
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
    if (failed)
        throw Failure{CommandFailure, QStringLiteral("无法为此网页生成打印预览。")};
}

void EngineWebView::pageSetup()
{
    QPageSetupDialog dialog(&printer(), m_view);
    dialog.exec();
}

void EngineWebView::find()
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_view, QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok)
        m_view->findText(text);
}
