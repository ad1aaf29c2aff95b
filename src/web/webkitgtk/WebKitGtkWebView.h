#pragma once
#include "web/WebViewBase.h"

#include <memory>

class QPageLayout;

// The web view over WebKitGTK. The WebKitWebView lives in a GTK window of its own whose X window
// is embedded in the Qt window (PageEmbedder); GTK runs on Qt's GLib event loop, so both answer on
// one thread. It hands WebKit's signals to the engine-neutral units.
class WebKitGtkWebView final : public WebViewBase
{
    Q_OBJECT
public:
    explicit WebKitGtkWebView(QWidget *parent = nullptr);
    ~WebKitGtkWebView() override;

    void GoBack() override;
    void GoForward() override;
    QString LocationName() const override;
    QWidget *widget() override;

    // Prints the page into a PDF file through WebKit on the given paper; waits for the file.
    // False when WebKit could not print.
    bool printToPdf(const QString &path, const QPageLayout &layout);
    // The text of the page shown, as a reader sees it (for checks); empty when there is none.
    QString pageText();
    // Ends the web process as a crash would (for checks).
    void crashWebProcessForTest();

Q_SIGNALS:
    // A find has ended: how many matches the page holds (0 when none).
    void findFinished(int matches);

private:
    struct Gtk;
    WebKitGtkWebView(QWidget *parent, std::unique_ptr<Gtk> gtk);

    std::unique_ptr<Gtk> d;
};
