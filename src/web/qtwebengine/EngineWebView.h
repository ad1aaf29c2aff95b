#pragma once
#include "web/WebView.h"

#include <memory>

class QPrinter;
class QWebEngineView;

// The web view over Qt WebEngine.
class EngineWebView final : public WebView
{
    Q_OBJECT
public:
    explicit EngineWebView(QWidget *parent = nullptr);
    ~EngineWebView() override;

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

    QWebEngineView *view() const { return m_view; }

private:
    void updateBusy();
    void saveAs();
    void print(bool promptUser);
    void printPreview();
    void pageSetup();
    void find();
    QPrinter &printer();

    QWebEngineView *m_view;
    std::unique_ptr<QPrinter> m_printer;
    bool m_busy = false;
    bool m_navigating = false; // Navigate called, the engine has not started loading yet
    bool m_loading = false;
    bool m_inLoadCall = false;
};
