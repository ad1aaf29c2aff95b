#pragma once
#include "web/FailurePage.h"
#include "web/LoadTracker.h"
#include "web/PageCommands.h"
#include "web/PagePolicy.h"
#include "web/WebView.h"

// The operations of WebView that are the same under every engine, over the engine-neutral
// units: an address becomes a navigation under the page policy, the engine's loads become Busy,
// NavigateComplete2 and the address shown, and ExecWB runs the page commands. An engine's view
// feeds the units its engine's events, and its engine part does what only the engine can.
class WebViewBase : public WebView
{
    Q_OBJECT
public:
    void Navigate(const QString &address) final;
    void Stop() final;
    void Refresh() final;
    void ExecWB(int command, int option) final;
    QString LocationURL() const final;
    bool Busy() const final;
    double zoomFactor() const final { return m_engine.zoom(); }
    void setZoomFactor(double factor) final { m_engine.setZoom(factor); }

protected:
    // What the engine does for the operations both views share and for the page commands.
    class Engine : public PageCommands::Page
    {
    public:
        virtual void load(const QUrl &url) = 0;
        virtual void stopLoading() = 0;
        virtual void reload() = 0;
        virtual bool isLoading() const = 0;
        // The address of what the engine shows or is about to load.
        virtual QUrl activeUrl() const = 0;
        virtual double zoom() const = 0;
        virtual void setZoom(double factor) = 0;
    };

    // The engine is a part of the engine's view, asked nothing before the view is made.
    WebViewBase(QObject *parent, Engine &engine);

    LoadTracker &loads() { return m_loads; }
    PagePolicy &policy() { return m_policy; }
    // A page asks for a new window: the target opens in this one, if the page policy allows.
    void openNewWindow(const QUrl &target, bool userGesture);
    // The page shown in place of one that failed, with a link to the program's own page for the
    // same thing (the guide's page of a station whose site failed) where it has one.
    struct FailureShown
    {
        QString html;
        bool linksOwnPage = false;
    };
    FailureShown failurePage(LoadFailure failure, const QString &address, const QString &engineText) const;

private:
    Engine &m_engine;
    LoadTracker m_loads;
    PagePolicy m_policy;
    PageCommands m_commands;
};
