/*
 * Asks a guide server for each channel and day the cache says needs asking, at most MaxQuestions,
 * and keeps the answers in that cache. start() fills the queue; pump() keeps up to Parallel
 * requests out, holding back while the server's Host record is paused and stopping once it is
 * given up. answered() sorts each reply into refused, retried through failed(), stored, or stored
 * as an empty answer, then pumps again. failed() counts the server's failures, sets its pause and
 * may give it up; finish() saves the cache and sends the outcome later through the event loop. The
 * Host record comes through host() from the Hosts given to the constructor.
 */
#include "listings/updating/JsonGuideFetch.h"

#include "listings/reading/JsonGuideReader.h"
#include "listings/updating/JsonGuideSource.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int TransferTimeoutMs = 30 * 1000;

// Pauses and failure times are wall-clock milliseconds.
qint64 wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Retry-After as seconds from now: a number of seconds or an HTTP date; -1 when there is none.
qint64 retryAfterOf(const QNetworkReply *reply)
{
    const QByteArray said = reply->rawHeader("Retry-After").trimmed();
    if (said.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = said.toLongLong(&number);
    if (number)
        return std::max<qint64>(seconds, 0);
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(said), Qt::RFC2822Date);
    return when.isValid() ? std::max<qint64>(QDateTime::currentDateTimeUtc().secsTo(when), 0) : -1;
}
} // namespace

JsonGuideFetch::JsonGuideFetch(QNetworkAccessManager *network, Settings settings, Hosts &hosts, QObject *parent)
    : QObject(parent), m_network(network), m_settings(std::move(settings)), m_hosts(hosts),
      m_host(JsonGuideSource::host(m_settings.source)), m_cache(m_settings.cacheFile)
{
}

JsonGuideFetch::~JsonGuideFetch()
{
    cancel();
}

// m_done stops pump() and makes finish() return at once, so a cancelled fetch saves nothing and
// never sends finished. Replies are disconnected first so their abort does not reach answered().
void JsonGuideFetch::cancel()
{
    m_done = true;
    const QSet<QNetworkReply *> active = std::exchange(m_active, {});
    for (QNetworkReply *reply : active) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void JsonGuideFetch::start()
{
    // Today and the days after first, then yesterday: the questions past the bound are the ones
    // that matter least.
    for (const QDate &day : std::as_const(m_settings.days))
        for (const QString &name : std::as_const(m_settings.names))
            if (m_cache.needsAsking(name, day, m_settings.today, m_settings.now))
                m_queue.push_back(Question{name, day, 0});
    // The queue runs day by day, so a cap drops the last days' questions; they are counted as
    // left.
    if (m_queue.size() > size_t(MaxQuestions)) {
        m_outcome.left = int(m_queue.size()) - MaxQuestions;
        m_queue.resize(MaxQuestions);
    }
    m_total = int(m_queue.size());
    pump();
}

void JsonGuideFetch::pump()
{
    if (m_done)
        return;
    while (!m_queue.empty() && m_active.size() < Parallel && host().givenUp.isEmpty()) {
        // Only one timer waits at a time; m_waiting keeps a later pass from starting another.
        const qint64 wait = host().pausedUntil - wallClockMs();
        if (wait > 0) {
            if (!m_waiting) {
                m_waiting = true;
                QTimer::singleShot(int(wait), this, [this] {
                    m_waiting = false;
                    pump();
                });
            }
            return;
        }
        Question question = m_queue.front();
        m_queue.pop_front();
        ask(std::move(question));
    }
    // The fetch ends once nothing is out and no timer waits, with the queue empty or the server
    // given up.
    if (m_active.isEmpty() && !m_waiting && (m_queue.empty() || !host().givenUp.isEmpty()))
        finish();
}

void JsonGuideFetch::ask(Question question)
{
    QNetworkRequest request(JsonGuideSource::address(m_settings.source, question.name, question.day));
    request.setTransferTimeout(TransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvinta"));
    request.setRawHeader("Accept", "application/json");
    // Only a question's first try counts as asked, so retries do not raise the total done.
    if (question.tries == 0)
        ++m_outcome.asked;
    ++question.tries;
    question.sent = wallClockMs();
    QNetworkReply *reply = m_network->get(request);
    m_active.insert(reply);
    // With 10 asked and 3 out, the progress shows 7 done.
    const int done = m_outcome.asked - int(m_active.size());
    emit progress(QStringLiteral("正在更新节目单：向 %1 询问各频道的节目（%2/%3）")
                      .arg(m_host, QLocale(QLocale::English).toString(std::max(done, 0)),
                           QLocale(QLocale::English).toString(m_total)));
    // An answer past the limit stops as soon as it says so, or once it has sent that much.
    auto tooLarge = [reply] {
        const qint64 said = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // readyRead catches a body that has grown past the limit without saying its length in
        // advance.
        if (said > JsonGuideReader::AnswerLimit || reply->bytesAvailable() > JsonGuideReader::AnswerLimit) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, tooLarge);
    connect(reply, &QNetworkReply::readyRead, this, tooLarge);
    connect(reply, &QNetworkReply::finished, this, [this, reply, question] { answered(reply, question); });
}

void JsonGuideFetch::answered(QNetworkReply *reply, Question question)
{
    m_active.remove(reply);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply also carries an error, so the too-large test must come before the error
    // tests.
    if (reply->property("tooLarge").toBool()) {
        ++m_outcome.refused;
        host().failures = 0;
    } else if (status == 429 || status >= 500) {
        failed(question, QStringLiteral("服务器回答 %1").arg(status), retryAfterOf(reply));
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        // Qt's transfer timeout aborts a request as cancelled, so that error is reported as a
        // time-out.
        failed(question, reply->error() == QNetworkReply::OperationCanceledError ? QStringLiteral("超时") : reply->errorString(), -1);
    } else if (status == 200) {
        host().failures = 0;
        const QByteArray answer = reply->read(JsonGuideReader::AnswerLimit + 1);
        // The answer is parsed only to check it, its programmes thrown away; one the reader
        // refuses is not stored.
        const auto read = JsonGuideReader::read(answer, question.name, question.day, question.name, [](XmltvProgramme &&) {});
        if (!read.ok) {
            ++m_outcome.refused;
        } else if (m_cache.add(question.name, question.day, m_settings.now, answer)) {
            ++m_outcome.answered;
        } else {
            m_outcome.saved = false;
        }
    } else {
        // 404 and the like: the server has nothing for this channel and day, and is not asked
        // again while that holds.
        host().failures = 0;
        if (m_cache.add(question.name, question.day, m_settings.now, {}))
            ++m_outcome.answered;
        else
            m_outcome.saved = false;
    }
    pump();
}

void JsonGuideFetch::failed(Question question, const QString &why, qint64 retryAfter)
{
    Host &server = host();
    if (!server.givenUp.isEmpty()) {
        ++m_outcome.failed;
        return;
    }
    // The questions out at once when a server starts refusing all come back refused: one failure.
    if (question.sent >= server.lastFailure) {
        ++server.failures;
        server.lastFailure = wallClockMs();
    }
    // The server is given up on a Retry-After beyond MaxRetryAfter or after FailuresToGiveUp
    // failures in a row, which a good answer resets.
    if (retryAfter > MaxRetryAfter) {
        server.givenUp = QStringLiteral("%1，要求 %2 秒后再问").arg(why).arg(retryAfter);
    } else if (server.failures >= FailuresToGiveUp) {
        server.givenUp = QStringLiteral("连续 %1 次没有正常回答（%2）").arg(server.failures).arg(why);
    }
    if (!server.givenUp.isEmpty() || question.tries >= MaxTries) {
        ++m_outcome.failed;
        return;
    }
    // Retry-After sets the wait; else it doubles per failure up to MaxWait, so a third failure
    // waits 4 seconds. The pause only ever moves later, and the question goes to the queue's
    // front.
    const qint64 wait = retryAfter >= 0 ? retryAfter : std::min<qint64>(qint64(1) << (server.failures - 1), MaxWait);
    server.pausedUntil = std::max(server.pausedUntil, wallClockMs() + wait * 1000);
    m_queue.push_front(std::move(question));
}

void JsonGuideFetch::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_outcome.givenUp = host().givenUp;
    // Questions that remain after giving up count as left.
    m_outcome.left += int(m_queue.size());
    m_queue.clear();
    // The days kept span today and every asked day, so today's answers stay even when today was
    // not asked.
    QDate first = m_settings.today, last = m_settings.today;
    for (const QDate &day : std::as_const(m_settings.days)) {
        first = std::min(first, day);
        last = std::max(last, day);
    }
    bool dropped = false;
    if (!m_cache.save(m_settings.names, first, last, &dropped))
        m_outcome.saved = false;
    m_outcome.changed = m_outcome.answered > 0 || dropped;
    m_outcome.kept = m_cache.answers();
    // After this the fetch may be deleted.
    QMetaObject::invokeMethod(this, [this] { emit finished(m_outcome); }, Qt::QueuedConnection);
}
