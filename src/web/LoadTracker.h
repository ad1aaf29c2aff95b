#pragma once
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The loads of one page as its engine reports them, turned into what the program sees: Busy from
// Navigate until the page is there, NavigateComplete2 once for each navigation that completes (a
// failed load with its failure page, a change within the page; never a stopped, superseded,
// ignored or crashed one), and the address shown. Both engines feed it the same events; it knows
// no engine.
class LoadTracker : public QObject
{
    Q_OBJECT
public:
    // What the engine is doing now, asked where an event leaves it open.
    struct Engine
    {
        std::function<bool()> loading; // loading anything, as the engine counts it
        std::function<QUrl()> activeUrl; // the address of what it shows or is about to load
    };
    // How a load that did not show its page ended.
    enum class Failure {
        GivenUp,                // stopped, superseded, ignored or turned into a download
        FailurePage,            // a failure page follows at the same address
        FailurePageAtNoAddress, // a failure page follows at none; the address it stands for is given
    };

    explicit LoadTracker(Engine engine, QObject *parent = nullptr);

    // The program's Navigate and Stop, before the engine is asked.
    void navigate(const QUrl &url);
    void stop();
    // The engine's events.
    void started();
    void finished();
    // True when the failure page should follow (not for a load given up, nor for the crash page's).
    bool failed(Failure kind, const QString &address = {});
    void addressChanged();
    void loadingChanged();
    // The page's process has ended: the load it had ends now, and the page shown next (the crash
    // page) is neither busy nor a navigation. Gives the address the crash page stands for.
    QString crashed();

    bool busy() const { return m_busy; }
    // Whether the load under way, once finished, completes its navigation: it has neither failed
    // nor been given up.
    bool loadCompletes() const { return !m_quiet && !m_failurePagePending && !m_givenUp; }
    // The address a page shown at another (a failure page at none) stands for; empty when the
    // engine's own address is the one.
    const QString &shownAddress() const { return m_shownAddress; }

Q_SIGNALS:
    void busyChanged(bool busy);
    void completed();
    // A Stop came before the engine started its load, and it started it anyway.
    void engineMustStop();

private:
    void updateBusy();

    Engine m_engine;
    QUrl m_requested;               // the address of the latest Navigate
    QString m_shownAddress;
    QString m_nextShownAddress;     // the same for the failure page on its way
    bool m_navigatePending = false; // from Navigate until the engine reports the load
    bool m_inLoad = false;          // between started and finished
    bool m_failurePagePending = false;
    bool m_changedInPage = false;   // an address change within the page waiting for its end
    bool m_givenUp = false;         // the load under way was stopped, superseded or ignored
    bool m_quiet = false;           // the crash page is loading
    bool m_supersededPending = false; // Navigate came while an earlier one had not started
    bool m_stopBeforeStart = false;   // Stop came while a navigation had not started
    bool m_busy = false;
};
