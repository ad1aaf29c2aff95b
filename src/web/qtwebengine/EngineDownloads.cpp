/*
 * Takes the profile's download requests for a single page. Requests from other pages and save-page
 * downloads are ignored. A request is cancelled when the policy refuses it or the user picks no
 * destination. Otherwise its progress and its end are passed on to a Download, and the request is
 * accepted into the chosen file.
 */
#include "web/qtwebengine/EngineDownloads.h"

#include "web/Download.h"
#include "web/PagePolicy.h"
#include "web/WebView.h"

#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include <memory>

EngineDownloads::EngineDownloads(QWebEnginePage *page, WebView &view, PagePolicy &policy)
    : m_page(page), m_view(view), m_policy(policy)
{
    // The profile raises this signal for every page on it, so requested filters by page.
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &EngineDownloads::requested);
}

void EngineDownloads::requested(QWebEngineDownloadRequest *request)
{
    if (request->page() != m_page || request->isSavePageDownload())
        return;
    if (!m_policy.allowsDownload()) {
        request->cancel();
        return;
    }
    // The engine wants the answer before the signal returns: the dialog runs here.
    const auto download = std::make_shared<Download>(m_view, request->url());
    QWidget *parent = m_view.widget() ? m_view.widget()->window() : nullptr;
    const QFileInfo path(download->chooseDestination(parent, request->suggestedFileName()));
    // An empty path means the destination dialog was dismissed.
    if (path.filePath().isEmpty()) {
        request->cancel();
        return;
    }
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [request, download] {
        // An unknown total (zero or less) reports nothing; 512 of 2048 bytes reports 25.
        if (request->totalBytes() > 0)
            download->progress(int(request->receivedBytes() * 100 / request->totalBytes()));
    });
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this, [request, download] {
        switch (request->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted: download->finished(); break;
        case QWebEngineDownloadRequest::DownloadCancelled: download->cancelled(); break;
        // Interrupted and any other end state count as failure, with the engine's reason.
        default: download->failed(request->interruptReasonString()); break;
        }
    });
    request->setDownloadDirectory(path.absolutePath());
    request->setDownloadFileName(path.fileName());
    request->accept();
}
