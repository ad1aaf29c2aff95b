/*
 * Carries out the WebView operations that every engine shares by passing them to a LoadTracker, a
 * PagePolicy and PageCommands, while the Engine does the loading itself. The tracker reads the
 * engine's loading state and address through the two lambdas given here. Its signals become
 * WebView's busyChanged and NavigateComplete2, and its stop request becomes a call to
 * engine.stopLoading.
 */
#include "web/WebViewBase.h"

#include "web/NavigationAddress.h"
#include "platform/Failure.h"

// The lambdas keep a reference to the engine, so the engine must outlive this object.
WebViewBase::WebViewBase(QObject *parent, Engine &engine)
    : WebView(parent),
      m_engine(engine),
      m_loads({[&engine] { return engine.isLoading(); }, [&engine] { return engine.activeUrl(); }}),
      m_policy(*this),
      m_commands(*this, engine)
{
    connect(&m_loads, &LoadTracker::busyChanged, this, &WebView::busyChanged);
    connect(&m_loads, &LoadTracker::completed, this, &WebView::NavigateComplete2);
    connect(&m_loads, &LoadTracker::engineMustStop, this, [&engine] { engine.stopLoading(); });
}

void WebViewBase::Navigate(const QString &address)
{
    const QUrl url = navigationUrl(address);
    // An empty result, or an address of one of the program's own actions, loads nothing.
    if (url.isEmpty() || isOwnAction(url))
        return;
    // The tracker and policy hear about the navigation before the engine starts it.
    m_loads.navigate(url);
    m_policy.programNavigates();
    m_engine.load(url);
}

void WebViewBase::Stop()
{
    m_loads.stop();
    m_engine.stopLoading();
}

void WebViewBase::Refresh()
{
    // A page shown at no address (a failure page) reloads the address it stands for.
    if (!m_loads.shownAddress().isEmpty())
        Navigate(m_loads.shownAddress());
    else
        m_engine.reload();
}

void WebViewBase::ExecWB(int command, int option)
{
    m_commands.exec(command, option);
}

void WebViewBase::openNewWindow(const QUrl &target, bool userGesture)
{
    if (!PagePolicy::allowsNewWindow(target, userGesture))
        return;
    try {
        Navigate(target.toString(QUrl::FullyEncoded));
    } catch (const Failure &) {
        // An address Navigate refuses opens nothing, as from the address box.
    }
}

QString WebViewBase::LocationURL() const
{
    // The address the tracker shows, if it has one, wins over the engine's current URL.
    return m_loads.shownAddress().isEmpty() ? m_engine.activeUrl().toString() : m_loads.shownAddress();
}

bool WebViewBase::Busy() const
{
    return m_loads.busy();
}

WebViewBase::FailureShown WebViewBase::failurePage(LoadFailure failure, const QString &address,
                                                   const QString &engineText) const
{
    // With no offer, the default has an empty page, so linksOwnPage comes out false.
    const OwnPageOffer offer = ownPageFor(address).value_or(OwnPageOffer{});
    return {failurePageHtml(failure, address, engineText, offer.page, offer.text), !offer.page.isEmpty()};
}
