#pragma once
#include "web/WebViewBase.h"

#include <QElapsedTimer>

#include <memory>

class EngineDownloads;
class QWebEngineLoadingInfo;
class QWebEngineView;

// The web view over Qt WebEngine: the engine's signals handed to the engine-neutral units, as
// WebKitGtkWebView hands WebKit's.
class EngineWebView final : public WebViewBase
{
    Q_OBJECT
public:
    explicit EngineWebView(QWidget *parent = nullptr);
    ~EngineWebView() override;

    void GoBack() override;
    void GoForward() override;
    QString LocationName() const override;
    QWidget *widget() override;

    QWebEngineView *view() const { return m_view; }
    // The text of the page shown, as a reader sees it (for checks); empty when there is none.
    QString pageText();
    // Ends the page's process as a crash would (for checks).
    void crashWebProcessForTest();

private:
    class Page;

    // A navigation of the main frame is under way: the page policy has let it go on.
    void navigationStarts(const QUrl &url);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onAddressChanged();
    void onCrashed();
    // Qt WebEngine does not say whether a click or key press set a navigation off: the user's
    // input to the page is watched instead.
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool userGesture() const;

    void load(const QUrl &url) override;
    void stopLoading() override;
    void reload() override;
    bool isLoading() const override;
    QUrl address() const override;

    void edit(Command command) override;
    QString saveFormats() const override;
    void save(const QString &path) override;
    void print(QPrinter &printer) override;
    bool preview(QPrinter &printer, const std::function<void()> &print) override;
    void find(const QString &text, bool again) override;

    QWebEngineView *m_view;
    std::unique_ptr<EngineDownloads> m_downloads;
    QUrl m_startedUrl;          // where the load under way set out for, until it shows its page
    QElapsedTimer m_lastInput;  // since the user's last click or key press in the page
    bool m_committed = false;   // the page asked for last has been shown
    bool m_loading = false;     // between the engine's start of loading and its end
    bool m_inLoadCall = false;
};
