#pragma once
#include <QObject>

class PagePolicy;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class WebView;

// The downloads of one Qt WebEngine page: what the engine turns into a download goes the shared
// way (Download) when the page policy allows it, and is cancelled when it does not. Saving the
// page itself (ExecWB's SaveAs) is the engine's own download, left alone.
class EngineDownloads : public QObject
{
public:
    EngineDownloads(QWebEnginePage *page, WebView &view, PagePolicy &policy);

private:
    void requested(QWebEngineDownloadRequest *request);

    QWebEnginePage *m_page;
    WebView &m_view;
    PagePolicy &m_policy;
};
