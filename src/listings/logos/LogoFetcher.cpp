/*
 * Downloads logo images, at most MaxRunning at once, and converts them to PNG through LogoImage on
 * a one-thread pool. Each job runs lookUp() then request(), again for each redirect up to
 * MaxRedirects, and ends in one done() call that frees its slot, emits fetched() or failed(), and
 * starts the next queued job. Untrusted hosts are resolved first and refused if any address is not
 * public; plain http then connects to the address that was checked.
 */
#include "listings/logos/LogoFetcher.h"

#include "listings/logos/LogoImage.h"
#include "listings/logos/PublicAddress.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

LogoFetcher::LogoFetcher(QObject *parent) : QObject(parent)
{
    // One thread, so images are converted one at a time.
    m_decoding.setMaxThreadCount(1);
}

LogoFetcher::~LogoFetcher() = default;

bool LogoFetcher::fetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Addresses with user info are refused along with other schemes and hostless URLs.
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

void LogoFetcher::fetch(const QString &address, const QString &origin)
{
    m_queue.append({address, origin});
    startNext();
}

void LogoFetcher::startNext()
{
    while (m_running < MaxRunning && !m_queue.isEmpty()) {
        const Job job = m_queue.takeFirst();
        // The slot is taken before the check; an unfetchable job holds it until its queued done()
        // runs.
        ++m_running;
        const QUrl url(job.address, QUrl::StrictMode);
        if (!fetchable(url)) {
            // Answered from the event loop, as a fetch would be.
            QMetaObject::invokeMethod(this, [this, job] { done(job.address, QStringLiteral("不是网址")); }, Qt::QueuedConnection);
            continue;
        }
        lookUp(job, url, 0);
    }
}

void LogoFetcher::lookUp(const Job &job, const QUrl &url, int redirects)
{
    // A trusted URL is not resolved here and connects by name.
    if (publicaddress::trustedFor(url, job.origin))
        return request(job, url, redirects);
    QHostInfo::lookupHost(url.host(), this, [this, job, url, redirects](const QHostInfo &info) {
        const QList<QHostAddress> addresses = info.addresses();
        if (info.error() != QHostInfo::NoError || addresses.isEmpty())
            return done(job.address, QStringLiteral("找不到主机"));
        for (const QHostAddress &address : addresses)
            if (!publicaddress::isPublic(address))
                return done(job.address, QStringLiteral("地址指向本机或局域网"));
        // For http the first resolved address is pinned; for https a null address keeps the name.
        request(job, url, redirects, url.scheme() == u"http" ? addresses.first() : QHostAddress());
    });
}

void LogoFetcher::request(const Job &job, const QUrl &url, int redirects, const QHostAddress &checked)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QUrl connectTo = url;
    if (!checked.isNull())
        connectTo.setHost(checked.toString());
    QNetworkRequest wanted(connectTo);
    if (!checked.isNull())
        wanted.setRawHeader("Host", url.authority(QUrl::FullyEncoded).toUtf8());
    // A transfer stalled longer than TransferTimeoutMs ends the reply with an error.
    wanted.setTransferTimeout(TransferTimeoutMs);
    // Redirects are checked here, each one, before they are followed.
    wanted.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    wanted.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wanted.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    wanted.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvinta"));
    QNetworkReply *reply = m_network->get(wanted);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // Setting tooLarge before abort() makes the finished handler report the image as too large.
    auto cut = [reply, tooLarge] {
        *tooLarge = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, cut] {
        // A declared length past MaxBody aborts before any body arrives; a missing header reads as
        // 0 and passes.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > MaxBody)
            cut();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, tooLarge, cut] {
        if (*tooLarge)
            return;
        *body += reply->read(MaxBody + 1 - body->size());
        if (body->size() > MaxBody)
            cut();
    });
    const QString address = job.address;
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, job, address, url, redirects] {
        reply->deleteLater();
        if (*tooLarge)
            return done(address, QStringLiteral("图片太大"));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        // A 3xx reply without a Location header falls through to the status check below and fails.
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            // Resolved against the address as named, not the checked one it was fetched from.
            const QUrl next = url.resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
            // Never to another scheme, nor from https down to http.
            if (!fetchable(next) || (url.scheme() == u"https" && next.scheme() != u"https"))
                return done(address, QStringLiteral("转向了不许可的地址"));
            // Redirects count from 0, so MaxRedirects hops are followed and the next one fails.
            if (redirects >= MaxRedirects)
                return done(address, QStringLiteral("转向太多"));
            // Each hop goes through lookUp() again, so its host is checked like the first.
            return lookUp(job, next, redirects + 1);
        }
        if (reply->error() != QNetworkReply::NoError || status != 200)
            return done(address, reply->errorString());
        *body += reply->read(MaxBody + 1 - body->size());
        if (body->size() > MaxBody)
            return done(address, QStringLiteral("图片太大"));
        // The body is copied into the task, and the result comes back to this object's thread
        // through a queued call.
        m_decoding.start([this, address, bytes = *body] {
            QString why;
            const std::optional<QByteArray> png = LogoImage::toPng(bytes, &why);
            QMetaObject::invokeMethod(this, [this, address, why, png] { done(address, why, png.value_or(QByteArray())); },
                                      Qt::QueuedConnection);
        });
    });
}

void LogoFetcher::done(const QString &address, const QString &why, const QByteArray &png)
{
    --m_running;
    // An empty PNG counts as a failure, including a conversion that gave no bytes.
    if (png.isEmpty())
        emit failed(address, why);
    else
        emit fetched(address, png);
    startNext();
}
