/*
 * run() opens the store at most once per object, retrying on a later run if the open failed. It
 * takes up to m_limit lines not checked since now minus the interval, and hands the probeable ones
 * to m_checker. Each result is buffered and counted, and write() records the buffer every
 * WriteEvery results, on finish and on destruction.
 */
#include "listings/lines/LineCheckRound.h"

#include "listings/lines/LineRoute.h"
#include "listings/store/ListingsStore.h"

#include <QFileInfo>

LineCheckRound::LineCheckRound(QString storePath, qint64 checkEverySeconds, int limit)
    : m_storePath(std::move(storePath)), m_checkEvery(checkEverySeconds), m_limit(limit)
{
    connect(&m_checker, &LineChecker::checked, this, [this](const QString &address, bool answered) {
        m_pending.append({address, answered});
        // The counts are reset only in run(), so they cover one round.
        ++(answered ? m_answered : m_dead);
        if (m_pending.size() >= WriteEvery)
            write();
    });
    connect(&m_checker, &LineChecker::finished, this, [this] {
        write();
        emit finished(m_answered, m_dead);
    });
}

LineCheckRound::~LineCheckRound()
{
    write();
}

void LineCheckRound::run(qint64 now)
{
    m_now = now;
    m_answered = m_dead = 0;
    // No guide yet: nothing to check, and no file is made for it.
    if (!m_store && !QFileInfo::exists(m_storePath)) {
        emit finished(0, 0);
        return;
    }
    if (!m_store) {
        auto store = std::make_unique<ListingsStore>(m_storePath);
        if (store->open())
            m_store = std::move(store);
    }
    QList<StreamLines::Due> due = m_store ? m_store->lines()->due(now - m_checkEvery, m_limit) : QList<StreamLines::Due>();
    // Lines that LineChecker cannot probe are dropped before the count is tested, so a round with
    // none probeable finishes at once with 0, 0.
    due.removeIf([](const StreamLines::Due &line) { return !LineChecker::probeable(line.stream); });
    if (due.isEmpty()) {
        emit finished(0, 0);
        return;
    }
    m_checker.check(due, LineRoute::machineHasGlobalIpv6());
}

void LineCheckRound::write()
{
    if (m_pending.isEmpty() || !m_store)
        return;
    // A write that fails (the file busy for long) is dropped: those lines are checked again later.
    m_store->lines()->record(m_pending, m_now);
    m_pending.clear();
}
