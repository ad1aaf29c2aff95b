#pragma once
#include <QObject>
#include <QThread>

#include <functional>

class LineCheckRound;

// The channels' lines checked in the background (LineCheckRound on a thread of its own, behind
// the user-interface thread), so that 观看 starts with one that answers: after an update, the
// lines of channels that have more than one, each at most once in CheckEverySeconds, at most
// RoundLimit a round. The program's end stops a round where it is.
class LineChecks : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 CheckEverySeconds = 6 * 3600;
    static constexpr int RoundLimit = 2000;

    LineChecks(QString storePath, std::function<qint64()> now, QObject *parent = nullptr);
    ~LineChecks() override;

    // A round over the lines due; while one runs, another follows it.
    void start();
    bool isRunning() const { return m_running; }

signals:
    void roundFinished(int answered, int dead);

private:
    QString m_storePath;
    std::function<qint64()> m_now;
    QThread m_thread;
    LineCheckRound *m_round = nullptr; // lives on m_thread
    bool m_running = false;
    bool m_again = false;
};
