#pragma once
#include "listings/pages/OwnScheme.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

// The operations of the embedded web view. WebKitGtkWebView implements them over WebKitGTK,
// EngineWebView over Qt WebEngine (web/WebEngine.h picks one); tests use a recording fake. Navigate throws Failure when it cannot take an address.
class WebView : public QObject
{
    Q_OBJECT
public:
    // Command numbers of ExecWB.
    enum Command { SaveAs = 4, Print = 6, PrintPreview = 7, PageSetup = 8,
                   Cut = 11, Copy = 12, Paste = 13, Find = 32 };
    enum Option { DoDefault = 0, PromptUser = 1 };

    using QObject::QObject;
    ~WebView() override = default;

    virtual void Navigate(const QString &address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
    virtual void ExecWB(int command, int option) = 0;
    virtual QString LocationName() const = 0;
    virtual QString LocationURL() const = 0;
    virtual bool Busy() const = 0;
    // The widget to place in a window.
    virtual QWidget *widget() = 0;
    // The page's zoom, 1.0 for 100 %; the view keeps it across navigations.
    virtual double zoomFactor() const = 0;
    virtual void setZoomFactor(double factor) = 0;

    // Addresses of the program's own scheme that stand for an action of the program (setting a
    // reminder), not for a page. Only the user's click on such a link in one of the program's
    // own pages reaches the program, as ownActionRequested; the view stays where it is. A web
    // page, a page's script, a redirect or a typed address never sets one off.
    void setOwnActions(const QStringList &paths) { m_ownActions = paths; }
    bool isOwnAction(const QUrl &url) const
    {
        return url.scheme() == OwnScheme && m_ownActions.contains(url.path());
    }

    // What the program has of its own for an address whose page failed (the guide's page of a
    // station): the failure page links to it.
    struct OwnPageOffer
    {
        QUrl page;
        QString text;
    };
    using OwnPageFinder = std::function<std::optional<OwnPageOffer>(const QString &failedAddress)>;
    void setOwnPageFinder(OwnPageFinder finder) { m_ownPageFinder = std::move(finder); }
    std::optional<OwnPageOffer> ownPageFor(const QString &failedAddress) const
    {
        return m_ownPageFinder ? m_ownPageFinder(failedAddress) : std::nullopt;
    }

Q_SIGNALS:
    void NavigateComplete2();
    void busyChanged(bool busy);
    // A line for the status bar: a download's progress and end, a refused download, a print.
    void statusMessage(const QString &text);
    void ownActionRequested(const QUrl &url);
    // Ctrl and the wheel over the page, which the view leaves to the window: towards a larger
    // page for a positive number of steps, a smaller one for a negative.
    void zoomWheel(int steps);

private:
    QStringList m_ownActions;
    OwnPageFinder m_ownPageFinder;
};
