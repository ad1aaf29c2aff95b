#pragma once
#include <QByteArray>
#include <QUrl>

#include <functional>
#include "web/WebView.h"

#include <memory>

class QPageLayout;
class QPrinter;

// The web view over WebKitGTK. The WebKitWebView lives in a GTK window of its own whose X window
// is embedded in the Qt window; GTK runs on Qt's GLib event loop, so both answer on one thread.
class WebKitGtkWebView final : public WebView
{
    Q_OBJECT
public:
    explicit WebKitGtkWebView(QWidget *parent = nullptr);
    ~WebKitGtkWebView() override;

    // Makes the first view's page ahead of it and starts its web process; nothing once a view
    // exists.
    static void warmUp();
    // The program's own pages under orvinta:, in the web context every view of the program uses.
    static void serveOwnPages(std::function<QByteArray(const QUrl &)> pages);

    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void Stop() override;
    void Refresh() override;
    void ExecWB(int command, int option) override;
    QString LocationName() const override;
    QString LocationURL() const override;
    bool Busy() const override;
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
    friend struct Gtk;

    void updateBusy();
    QPrinter &printer();
    void saveAs();
    void print(bool promptUser);
    void printPreview();
    void pageSetup();
    void find();

    std::unique_ptr<Gtk> d;
};
