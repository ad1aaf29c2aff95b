#pragma once
#include "listings/lines/LineChecker.h"
#include "listings/store/StreamLines.h"

#include <QObject>

#include <memory>

class ListingsStore;

// One round of checks, on LineChecks' thread with a connection of its own: the lines due, read
// from the store, checked, and what they answered written to the user's file a batch at a time,
// so that a round cut short by the program's end keeps what it learnt.
class LineCheckRound : public QObject
{
    Q_OBJECT
public:
    static constexpr int WriteEvery = 50;

    LineCheckRound(QString storePath, qint64 checkEverySeconds, int limit);
    ~LineCheckRound() override;

    void run(qint64 now);

signals:
    void finished(int answered, int dead);

private:
    void write();

    QString m_storePath;
    qint64 m_checkEvery;
    int m_limit;
    std::unique_ptr<ListingsStore> m_store;
    LineChecker m_checker;
    QList<StreamLines::Checked> m_pending;
    qint64 m_now = 0;
    int m_answered = 0;
    int m_dead = 0;
};
