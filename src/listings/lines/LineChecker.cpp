/*
 * Probes stream lines over HTTP, at most MaxRunning at a time. check() queues jobs and startNext()
 * hands them to route(), which resolves the host once per round (cached in m_hosts).
 * routeResolved() then drops non-public hosts and defers or skips IPv6-only ones, and probe()
 * sends a ranged GET whose first answer settles the line. Each job ends in one done() call, which
 * frees its slot, emits checked() only for probed lines and starts the next; a deferred job gives
 * back its slot and waits in m_later, which runs only once m_queue is empty. m_stopping, set by
 * the destructor, makes every callback return without starting anything.
 */
#include "listings/lines/LineChecker.h"

#include "listings/lines/LineRoute.h"
#include "listings/logos/PublicAddress.h"
#include "listings/playlists/StreamAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

LineChecker::LineChecker(QObject *parent) : QObject(parent) {}

LineChecker::~LineChecker()
{
    // The replies end with their manager; their ends must not start others.
    m_stopping = true;
    delete m_network;
}

// Only http or https (compared lowercased, so HTTP counts), an address StreamAddress::isStream
// accepts, and headers whose problem() text is empty pass.
bool LineChecker::probeable(const PlaylistStream &stream)
{
    const QString scheme = StreamAddress::scheme(stream.address).toString().toLower();
    return (scheme == u"http" || scheme == u"https") && StreamAddress::isStream(stream.address)
        && stream.headers.problem().isEmpty();
}

void LineChecker::check(const QList<StreamLines::Due> &lines, bool machineHasGlobalIpv6)
{
    // The latest call's value applies to every job routed from now on, including jobs still queued
    // from an earlier call.
    m_globalIpv6 = machineHasGlobalIpv6;
    // Names are looked up again for each round: rounds are hours apart.
    if (m_running == 0 && m_queue.isEmpty() && m_later.isEmpty())
        m_hosts.clear();
    // StrictMode parsing turns a malformed address into an invalid URL, which route() ends without
    // an answer instead of probing.
    for (const StreamLines::Due &line : lines)
        m_queue.append({line, QUrl(line.stream.address, QUrl::StrictMode)});
    startNext();
}

void LineChecker::startNext()
{
    // m_queue is drained before m_later, so deferred IPv6-only jobs start only after every other
    // queued job has started. The slot is counted before route(), so whichever path later reaches
    // done() finds it counted.
    while (!m_stopping && m_running < MaxRunning && (!m_queue.isEmpty() || !m_later.isEmpty())) {
        ++m_running;
        route(m_queue.isEmpty() ? m_later.takeFirst() : m_queue.takeFirst());
    }
    // This runs whenever the checker drains, so check() with an empty list on an idle checker
    // emits finished() at once.
    if (!m_stopping && m_running == 0 && m_queue.isEmpty() && m_later.isEmpty())
        emit finished();
}

void LineChecker::route(const Job &job)
{
    // Hostless and invalid URLs also end here with no answer, so checked() is never emitted for
    // them.
    if (!probeable(job.line.stream) || !job.url.isValid() || job.url.host().isEmpty()) {
        // Answered from the event loop, as a probe would be.
        QMetaObject::invokeMethod(this, [this, job] { done(job.line.stream.address, std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // The lowercased host is the cache key, so case variants of one name share one lookup.
    const QString host = job.url.host().toLower();
    // The queued call keeps routeResolved(), which may call done() and startNext(), from running
    // inside the startNext() loop that called route().
    if (const auto known = m_hosts.constFind(host); known != m_hosts.cend()) {
        const QHostInfo info = *known;
        QMetaObject::invokeMethod(this, [this, job, info] { routeResolved(job, info); }, Qt::QueuedConnection);
        return;
    }
    // Failed lookups are cached too, so a dead host is not looked up again this round; two jobs
    // for one uncached host each start a lookup, and the later insert replaces the earlier.
    QHostInfo::lookupHost(host, this, [this, job, host](const QHostInfo &info) {
        m_hosts.insert(host, info);
        routeResolved(job, info);
    });
}

void LineChecker::routeResolved(const Job &job, const QHostInfo &host)
{
    const QList<QHostAddress> addresses = host.addresses();
    // A failed or empty lookup counts as dead (checked false), unlike a line that is never probed.
    if (host.error() != QHostInfo::NoError || addresses.isEmpty())
        return done(job.line.stream.address, false);
    // Unless the URL is trusted for the line's origin, one non-public address among those resolved
    // is enough to leave the line unprobed.
    const bool trusted = publicaddress::trustedFor(job.url, job.line.origin);
    if (!trusted)
        for (const QHostAddress &address : addresses)
            if (!publicaddress::isPublic(address))
                return done(job.line.stream.address, std::nullopt);
    switch (LineRoute::turnOf(addresses, m_globalIpv6)) {
    case LineRoute::Turn::Skip:
        return done(job.line.stream.address, std::nullopt);
    case LineRoute::Turn::Last:
        // A Last job is deferred only once: it returns its slot and joins m_later, and when it
        // comes round again with deferred set it falls through to the probe.
        if (!job.deferred) {
            Job later = job;
            later.deferred = true;
            m_later.append(later);
            --m_running;
            return startNext();
        }
        break;
    case LineRoute::Turn::Now:
        break;
    }
    QHostAddress connectTo;
    // Untrusted plain-http lines are pinned to one checked address, the first IPv4 one if any,
    // else the first resolved; https and trusted lines connect by name.
    if (!trusted && job.url.scheme().toLower() == u"http") {
        connectTo = addresses.first();
        for (const QHostAddress &address : addresses)
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                connectTo = address;
                break;
            }
    }
    probe(job, connectTo);
}

void LineChecker::probe(const Job &job, const QHostAddress &connectTo)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QUrl target = job.url;
    if (!connectTo.isNull())
        target.setHost(connectTo.toString());
    QNetworkRequest request(target);
    // With the host replaced by an address, the Host header carries the original authority, port
    // included.
    if (!connectTo.isNull())
        request.setRawHeader("Host", job.url.authority(QUrl::FullyEncoded).toUtf8());
    // A redirect is an answer: it is not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Cookies are neither sent nor stored for probes.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // With ReadAtMost 4096 this asks for bytes=0-4095, and the read buffer below is capped at the
    // same size.
    request.setRawHeader("Range", "bytes=0-" + QByteArray::number(ReadAtMost - 1));
    const StreamHeaders &headers = job.line.stream.headers;
    if (!headers.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, headers.userAgent);
    if (!headers.referrer.isEmpty())
        request.setRawHeader("Referer", headers.referrer.toUtf8());
    // These raw headers are set last, so one of the same name replaces Range or Referer set above.
    for (const auto &[name, value] : headers.others)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(ReadAtMost);
    // The shared flag lets only the first outcome count: settle() aborts and frees the reply, and
    // the finished signal that abort causes then returns early.
    auto settled = std::make_shared<bool>(false);
    const QString address = job.line.stream.address;
    auto settle = [this, reply, settled, address](bool answered) {
        if (*settled || m_stopping)
            return;
        *settled = true;
        reply->abort();
        reply->deleteLater();
        done(address, answered);
    };
    auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // The timer belongs to the reply and dies with it; it runs from the request, so connecting,
    // headers and first bytes must all come within 3000 ms.
    QTimer::singleShot(FirstBytesMs, reply, [settle] { settle(false); });
    // At headers, 3xx is answered and 400 or above is dead; 2xx waits for body bytes.
    connect(reply, &QNetworkReply::metaDataChanged, this, [settle, status] {
        if (status() >= 300 && status() < 400)
            settle(true);
        else if (status() >= 400)
            settle(false);
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, settle, status] {
        if (reply->bytesAvailable() > 0 && status() >= 200 && status() < 300)
            settle(true);
    });
    // A reply that ends unsettled is answered only with no error and either 2xx with bytes or 3xx;
    // an empty 204, for example, is dead.
    connect(reply, &QNetworkReply::finished, this, [reply, settle, status] {
        const int code = status();
        const bool bytes = code >= 200 && code < 300 && reply->bytesAvailable() > 0;
        settle(reply->error() == QNetworkReply::NoError && (bytes || (code >= 300 && code < 400)));
    });
}

void LineChecker::done(const QString &address, std::optional<bool> answered)
{
    // Once stopping, nothing is counted, emitted or started.
    if (m_stopping)
        return;
    --m_running;
    if (answered)
        emit checked(address, *answered);
    startNext();
}
