#pragma once
#include "listings/updating/JsonGuideCache.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <deque>

class QNetworkAccessManager;
class QNetworkReply;

// One update's questions to a guide asked per channel and day: every name on every day that the
// cache does not hold valid already, a few at a time, into the cache. A server that answers 429
// or 5xx (or not at all) is asked again after a while (Retry-After when it says one); after
// several such answers in a row it is not asked again for the rest of the update, for any source
// on it. Each answer is read as it comes (JsonGuideReader), past whose limits it is refused; an
// answer that cannot be read does not take a kept one's place.
class JsonGuideFetch : public QObject
{
    Q_OBJECT
public:
    // Questions asked at once, and at most in one update for one source.
    static constexpr int Parallel = 4;
    static constexpr int MaxQuestions = 2000;
    // Tries of one channel's day, and failures of a server in a row before it is given up.
    static constexpr int MaxTries = 3;
    static constexpr int FailuresToGiveUp = 4;
    // A Retry-After beyond this gives the server up for this update; waits without one double
    // from one second up to MaxWait.
    static constexpr int MaxRetryAfter = 120;
    static constexpr int MaxWait = 30;

    // A server's state through one update, shared by the sources on it.
    struct Host
    {
        int failures = 0;   // in a row
        qint64 lastFailure = 0; // wall-clock milliseconds; answers to questions sent before it are of the same burst
        qint64 pausedUntil = 0; // wall-clock milliseconds
        QString givenUp;    // why, once given up
    };
    using Hosts = QHash<QString, Host>;

    struct Settings
    {
        QString source;      // the template
        QStringList names;   // each once, in the order to ask
        QList<QDate> days;   // in the order to ask (today first)
        QDate today;         // Beijing
        qint64 now = 0;      // Unix seconds
        QString cacheFile;
    };
    struct Outcome
    {
        int asked = 0;     // channel days asked
        int answered = 0;  // answers kept, empty ones included
        int refused = 0;   // answers that could not be read or were too large
        int failed = 0;    // channel days given up after their tries
        int left = 0;      // not asked: past MaxQuestions, or the server given up
        QString givenUp;   // why the server was given up
        bool changed = false; // the kept answers differ from before
        int kept = 0;         // answers kept that hold something
        bool saved = true;
    };

    JsonGuideFetch(QNetworkAccessManager *network, Settings settings, Hosts &hosts, QObject *parent = nullptr);
    ~JsonGuideFetch() override;
    void start();
    void cancel();

signals:
    void progress(const QString &text);
    void finished(const JsonGuideFetch::Outcome &outcome);

private:
    struct Question
    {
        QString name;
        QDate day;
        int tries = 0;
        qint64 sent = 0; // wall-clock milliseconds
    };
    void pump();
    void ask(Question question);
    void answered(QNetworkReply *reply, Question question);
    void failed(Question question, const QString &why, qint64 retryAfter);
    void finish();
    Host &host() { return m_hosts[m_host]; }

    QNetworkAccessManager *m_network;
    Settings m_settings;
    Hosts &m_hosts;
    QString m_host;
    JsonGuideCache m_cache;
    std::deque<Question> m_queue;
    QSet<QNetworkReply *> m_active;
    int m_total = 0;
    Outcome m_outcome;
    bool m_waiting = false;
    bool m_done = false;
};
