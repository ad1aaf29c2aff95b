#pragma once
#include "web/WebViewBase.h"

#include <memory>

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

    QWebEngineView *view() const;
    // The text of the page shown, as a reader sees it (for checks); empty when there is none.
    QString pageText();
    // Ends the page's process as a crash would (for checks).
    void crashWebProcessForTest();

private:
    class Chromium;
    EngineWebView(QWidget *parent, std::unique_ptr<Chromium> chromium);

    std::unique_ptr<Chromium> d;
};
