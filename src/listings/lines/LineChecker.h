#pragma once
#include "listings/store/StreamLines.h"

#include <QHash>
#include <QHostInfo>
#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

class QHostAddress;
class QNetworkAccessManager;

// Checks lines in the background, a few at once: an http or https address that the playlist's
// guard lets through (StreamAddress, and its headers) is asked for its first bytes, with the
// line's own headers and a Range of a few KiB, and the answer is dropped at the first bytes. Its
// first bytes (or a redirect) within FirstBytesMs is answered; an error status, a failed
// connection or silence is dead. Other schemes are not probed, nor a host that is not public,
// unless the playlist came from that host or from a local file (publicaddress); a plain-http
// line is then asked at the address that was checked. A host with IPv6 addresses alone waits for
// the end, or is left out when the machine has no global IPv6 address (LineRoute). A line not
// probed gets no answer and keeps its place.
class LineChecker : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxRunning = 4;
    static constexpr int FirstBytesMs = 3000;
    static constexpr qint64 ReadAtMost = 4096;

    explicit LineChecker(QObject *parent = nullptr);
    ~LineChecker() override;

    // Whether the line may be asked at all: an http or https address and headers that the
    // playlist reader would have taken.
    static bool probeable(const PlaylistStream &stream);
    // Checks these lines after those given before; checked() for each probed, finished() once
    // none is left.
    void check(const QList<StreamLines::Due> &lines, bool machineHasGlobalIpv6);

signals:
    void checked(const QString &address, bool answered);
    void finished();

private:
    struct Job
    {
        StreamLines::Due line;
        QUrl url;
        bool deferred = false;
    };
    void startNext();
    void route(const Job &job);
    void routeResolved(const Job &job, const QHostInfo &host);
    void probe(const Job &job, const QHostAddress &connectTo);
    // The job's end: answered or dead, or no answer at all when it was not probed.
    void done(const QString &address, std::optional<bool> answered);

    QNetworkAccessManager *m_network = nullptr;
    QList<Job> m_queue;
    QList<Job> m_later; // hosts with IPv6 alone
    QHash<QString, QHostInfo> m_hosts;
    int m_running = 0;
    bool m_globalIpv6 = false;
    bool m_stopping = false;
};
