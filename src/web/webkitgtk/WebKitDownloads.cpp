/*
 * Handles the downloads of one WebKit page. WebKit's shared context reports each download that
 * starts; `Signals::onStarted` keeps only those of this object's page that the policy allows. For
 * each one it holds a reference and a `Download` in `m_downloads`, keyed by WebKit's pointer, and
 * subscribes to that download's signals. The destination is chosen later from Qt's loop, in
 * `chooseDestination`. `forget` undoes what `onStarted` set up, on finishing or when this object
 * is destroyed.
 */
#include "web/webkitgtk/WebKitDownloads.h"

#include "web/PagePolicy.h"
#include "web/WebView.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <webkit2/webkit2.h>

// WebKit's signals, handed to the downloads of the page they concern.
struct WebKitDownloads::Signals
{
    static void onStarted(WebKitWebContext *, WebKitDownload *download, gpointer self)
    {
        auto *d = static_cast<WebKitDownloads *>(self);
        // The context is shared by every page, so each page's `WebKitDownloads` hears every
        // download; only the ones from its own page are taken.
        if (webkit_download_get_web_view(download) != d->m_page)
            return;
        if (!d->m_policy.allowsDownload()) {
            webkit_download_cancel(download);
            return;
        }
        // This reference is held for as long as the download stays in `m_downloads`; `forget`
        // releases it.
        g_object_ref(download);
        const QUrl source = QUrl::fromEncoded(QByteArray(webkit_uri_request_get_uri(webkit_download_get_request(download))));
        d->m_downloads.emplace(download, Download(d->m_view, source));
        g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), d);
        g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(onProgress), d);
        g_signal_connect(download, "failed", G_CALLBACK(onFailed), d);
        g_signal_connect(download, "finished", G_CALLBACK(onFinished), d);
    }

    static gboolean onDecideDestination(WebKitDownload *download, gchar *suggested, gpointer self)
    {
        auto *d = static_cast<WebKitDownloads *>(self);
        // The save dialog runs from Qt's loop, not inside WebKit's signal; WebKit waits for the
        // destination meanwhile.
        g_object_ref(download);
        // The lambda is tied to `m_view`, so Qt drops it if the view is destroyed first. The extra
        // reference keeps the download alive until the lambda runs, and the lambda releases it.
        QTimer::singleShot(0, &d->m_view, [d, download, name = QString::fromUtf8(suggested)] {
            d->chooseDestination(download, name);
            g_object_unref(download);
        });
        return TRUE;
    }

    static void onProgress(WebKitDownload *download, GParamSpec *, gpointer self)
    {
        auto *d = static_cast<WebKitDownloads *>(self);
        const auto it = d->m_downloads.find(download);
        if (it != d->m_downloads.end())
            it->second.progress(int(webkit_download_get_estimated_progress(download) * 100));
    }

    static void onFailed(WebKitDownload *download, GError *error, gpointer self)
    {
        auto *d = static_cast<WebKitDownloads *>(self);
        const auto it = d->m_downloads.find(download);
        if (it == d->m_downloads.end())
            return;
        // A cancellation from the user, including the one `chooseDestination` makes when no path
        // is chosen, is reported as cancelled rather than as an error.
        if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
            it->second.cancelled();
        else
            it->second.failed(QString::fromUtf8(error->message));
    }

    static void onFinished(WebKitDownload *download, gpointer self)
    {
        auto *d = static_cast<WebKitDownloads *>(self);
        const auto it = d->m_downloads.find(download);
        if (it == d->m_downloads.end())
            return;
        it->second.finished();
        d->forget(download);
    }
};

WebKitDownloads::WebKitDownloads(WebKitWebView *page, WebView &view, PagePolicy &policy)
    : m_page(page), m_view(view), m_policy(policy)
{
    g_signal_connect(webkit_web_view_get_context(page), "download-started", G_CALLBACK(Signals::onStarted), this);
}

WebKitDownloads::~WebKitDownloads()
{
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(m_page), this);
    // `forget` erases the entry at `begin()`, so each pass takes the next download. Handlers are
    // disconnected before the cancel, so the cancellation reaches no `Download`.
    while (!m_downloads.empty()) {
        WebKitDownload *download = m_downloads.begin()->first;
        g_signal_handlers_disconnect_by_data(download, this);
        webkit_download_cancel(download);
        forget(download);
    }
}

void WebKitDownloads::chooseDestination(WebKitDownload *download, const QString &suggestedName)
{
    const auto it = m_downloads.find(download);
    if (it == m_downloads.end())
        return; // failed or cancelled meanwhile
    QWidget *parent = m_view.widget() ? m_view.widget()->window() : nullptr;
    const QString path = it->second.chooseDestination(parent, suggestedName);
    // An empty path means the dialog was dismissed.
    if (path.isEmpty()) {
        webkit_download_cancel(download);
        return;
    }
    // The dialog has asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8().constData());
}

void WebKitDownloads::forget(WebKitDownload *download)
{
    // Handlers go before the reference is released, so no signal reaches this object for a
    // download it no longer tracks.
    g_signal_handlers_disconnect_by_data(download, this);
    m_downloads.erase(download);
    g_object_unref(download);
}
