#include "listings/lines/LineChecks.h"

#include "listings/lines/LineCheckRound.h"

#include <sys/resource.h>

LineChecks::LineChecks(QString storePath, std::function<qint64()> now, QObject *parent)
    : QObject(parent), m_storePath(std::move(storePath)), m_now(std::move(now))
{
}

LineChecks::~LineChecks()
{
    // The round ends in its thread: its probes are aborted and what it found is written.
    m_thread.quit();
    m_thread.wait();
}

void LineChecks::start()
{
    if (m_running) {
        m_again = true;
        return;
    }
    if (!m_round) {
        m_round = new LineCheckRound(m_storePath, CheckEverySeconds, RoundLimit);
        m_round->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_round, &QObject::deleteLater);
        // Behind the user-interface thread when both want a core: on Linux this sets the
        // calling thread's nice value alone.
        connect(&m_thread, &QThread::started, [] { setpriority(PRIO_PROCESS, 0, 10); });
        connect(m_round, &LineCheckRound::finished, this, [this](int answered, int dead) {
            m_running = false;
            emit roundFinished(answered, dead);
            if (std::exchange(m_again, false))
                start();
        });
        m_thread.start();
    }
    m_running = true;
    const qint64 now = m_now();
    QMetaObject::invokeMethod(m_round, [round = m_round, now] { round->run(now); }, Qt::QueuedConnection);
}
