#include "web/LoadTracker.h"

#include <QTimer>

#include <utility>

LoadTracker::LoadTracker(Engine engine, QObject *parent)
    : QObject(parent), m_engine(std::move(engine))
{
}

void LoadTracker::updateBusy()
{
    // A request stopped before it started leaves the engine "loading" though nothing loads.
    const bool busy = !m_quiet && (m_navigatePending || m_inLoad || m_failurePagePending || m_changedInPage
                                   || (m_engine.loading() && !m_stopBeforeStart));
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void LoadTracker::navigate(const QUrl &url)
{
    m_supersededPending = m_navigatePending;
    m_stopBeforeStart = false;
    m_navigatePending = true;
    m_failurePagePending = false;
    m_quiet = false;
    m_shownAddress.clear();
    m_nextShownAddress.clear();
    m_requested = url;
    updateBusy();
}

void LoadTracker::stop()
{
    m_stopBeforeStart = m_navigatePending;
    m_navigatePending = false;
    m_supersededPending = false;
    updateBusy();
}

void LoadTracker::started()
{
    if (m_quiet)
        return;
    m_inLoad = true;
    m_navigatePending = false;
    m_failurePagePending = false;
    m_changedInPage = false;
    m_givenUp = false;
    m_supersededPending = false;
    m_shownAddress = std::exchange(m_nextShownAddress, QString());
    if (std::exchange(m_stopBeforeStart, false))
        QTimer::singleShot(0, this, [this] {
            if (m_inLoad && !m_navigatePending)
                Q_EMIT engineMustStop();
        });
    updateBusy();
}

void LoadTracker::finished()
{
    if (std::exchange(m_quiet, false))
        return;
    // A failed load's failure page follows at once (one navigation, one completion); a stopped,
    // superseded or ignored one completes nothing.
    const bool completes = loadCompletes();
    m_inLoad = false;
    m_givenUp = false;
    updateBusy();
    if (completes)
        Q_EMIT completed();
}

bool LoadTracker::failed(Failure kind, const QString &address)
{
    if (m_quiet)
        return false;
    if (kind == Failure::GivenUp) {
        m_givenUp = true;
        return false;
    }
    m_navigatePending = false;
    m_failurePagePending = true;
    if (kind == Failure::FailurePageAtNoAddress)
        m_nextShownAddress = address;
    return true;
}

void LoadTracker::addressChanged()
{
    // A load's own address changes end in its finish; while a navigation of Navigate is on its
    // way, the address is that of the request, settled when the engine stops loading.
    if (m_inLoad || m_quiet || m_navigatePending)
        return;
    // A change within the page (a fragment, history.pushState).
    if (m_engine.loading()) {
        m_changedInPage = true;
        updateBusy();
    } else {
        updateBusy();
        Q_EMIT completed();
    }
}

void LoadTracker::loadingChanged()
{
    if (m_quiet || m_inLoad || m_engine.loading()) {
        updateBusy();
        return;
    }
    // The engine stopped without a load: a navigation within the page has ended, or one that
    // never started was given up (superseded, stopped), which leaves the old address.
    if (m_navigatePending && m_supersededPending) {
        // The earlier navigation going back to the old address; the latest one follows.
        m_supersededPending = false;
        updateBusy();
        return;
    }
    bool completes = m_changedInPage;
    if (m_navigatePending)
        completes = m_engine.activeUrl().matches(m_requested, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    m_navigatePending = false;
    m_changedInPage = false;
    updateBusy();
    if (completes)
        Q_EMIT completed();
}

QString LoadTracker::crashed()
{
    const QString address = m_shownAddress.isEmpty() ? m_engine.activeUrl().toString() : m_shownAddress;
    m_navigatePending = m_inLoad = m_failurePagePending = m_changedInPage = m_givenUp = false;
    m_shownAddress = address;
    m_quiet = true;
    updateBusy();
    return address;
}
