#pragma once
#include "web/Download.h"

#include <map>

class PagePolicy;
class QWidget;
class WebView;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitWebView WebKitWebView;

// The downloads of one WebKit page. What the view cannot show (archives, programs, PDFs) and what
// the server marks as an attachment becomes a download; the page policy decides whether it may
// happen, and each one goes the shared way (Download) while WebKit's signals report it.
class WebKitDownloads
{
public:
    WebKitDownloads(WebKitWebView *page, WebView &view, PagePolicy &policy);
    // Cancels the downloads still running.
    ~WebKitDownloads();

private:
    struct Signals;
    void chooseDestination(WebKitDownload *download, const QString &suggestedName);
    void forget(WebKitDownload *download);

    WebKitWebView *m_page;
    WebView &m_view;
    PagePolicy &m_policy;
    std::map<WebKitDownload *, Download> m_downloads;
};
