/*
 * Keeps logo PNGs in one folder, tracked in memory by size and age, and remembers failed ids for a
 * day in an append-only log. load() runs once, on the first call that needs it: it scans the
 * folder oldest first, turns old marker files into failure entries and compacts the log. After
 * that put() and putFailure() keep the tables and files in step. With an empty folder name nothing
 * is written, and failures are kept in memory only.
 */
#include "listings/logos/LogoCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
constexpr char PngSuffix[] = ".png";
constexpr char FailedSuffix[] = ".failed"; // one file a failure, as earlier versions kept them
constexpr char FailuresFile[] = "failed.log";
} // namespace

LogoCache::LogoCache(QString folder, std::function<qint64()> now, qint64 cap)
    : m_folder(std::move(folder)), m_now(std::move(now)), m_cap(cap)
{
}

QString LogoCache::idOf(const QString &address)
{
    // The 32-byte digest gives 64 lowercase hex characters, the form isId accepts.
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool LogoCache::isId(const QString &id)
{
    // Uppercase hex is refused, and every name taken from the folder or a caller passes through
    // here before it becomes a path.
    return id.size() == 64 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

QString LogoCache::pathOf(const QString &id, const char *suffix) const
{
    return m_folder + u'/' + id + QLatin1String(suffix);
}

void LogoCache::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_folder.isEmpty())
        return; // no cache folder: nothing is kept
    // Time sorts newest first and Reversed turns that round, so m_order starts with the oldest
    // file, the first to be evicted.
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        // completeBaseName drops only the last suffix, so a name with more dots fails isId and is
        // ignored.
        const QString id = file.completeBaseName();
        if (!isId(id))
            continue;
        if (file.fileName().endsWith(QLatin1String(PngSuffix))) {
            m_bytes.insert(id, file.size());
            m_order.append(id);
            m_total += file.size();
        } else if (file.fileName().endsWith(QLatin1String(FailedSuffix))) {
            QFile marker(file.filePath());
            // Each marker is read and then removed; an unreadable one gives 0, and only a time
            // still remembered is kept.
            const qint64 when = marker.open(QIODevice::ReadOnly) ? marker.read(32).trimmed().toLongLong() : 0;
            marker.close();
            marker.remove();
            if (remembered(when))
                m_failures.insert(id, when);
        }
    }
    loadFailures();
}

bool LogoCache::remembered(qint64 when) const
{
    // With now 100000, a failure at 20000 is 80000 s old and kept, one at 10000 is 90000 s old and
    // forgotten, and one later than now is forgotten too.
    return m_now() - when < FailureMemorySeconds && m_now() >= when;
}

void LogoCache::loadFailures()
{
    // Failures the old one-file markers gave (removed already) are written into the log below.
    const qsizetype fromMarkers = m_failures.size();
    qsizetype lines = 0;
    bool cut = false; // a file longer than it may grow
    QFile file(m_folder + u'/' + QLatin1String(FailuresFile));
    if (file.open(QIODevice::ReadOnly)) {
        // Bounded as written; a longer file is not ours to read whole.
        for (qsizetype read = 0; read < 4 * MaxFailures && !file.atEnd(); ++read, ++lines) {
            const QList<QByteArray> parts = file.readLine(128).trimmed().split(' ');
            const QString id = parts.size() == 2 ? QString::fromLatin1(parts[0]) : QString();
            const qint64 when = parts.size() == 2 ? parts[1].toLongLong() : 0;
            // Ids that have a cached PNG are dropped, and a repeated id keeps its latest time.
            if (isId(id) && remembered(when) && !m_bytes.contains(id))
                m_failures.insert(id, std::max(when, m_failures.value(id)));
        }
        cut = !file.atEnd();
        file.close();
    }
    trimFailures();
    m_failureLines = lines;
    // Written anew only when something is to go from it or come into it, not at every start.
    if (fromMarkers > 0 || lines != m_failures.size() || cut)
        writeFailures();
}

void LogoCache::trimFailures()
{
    if (m_failures.size() <= MaxFailures)
        return;
    // The newest half stay, so that the file is written anew only every so many failures.
    const qsizetype keep = MaxFailures / 2;
    QList<qint64> times = m_failures.values();
    // nth_element leaves the keep largest times after this point, so the value there is the oldest
    // time kept.
    std::nth_element(times.begin(), times.end() - keep, times.end());
    const qint64 oldestKept = *(times.end() - keep);
    for (auto it = m_failures.begin(); it != m_failures.end() && m_failures.size() > keep;)
        it = it.value() < oldestKept ? m_failures.erase(it) : std::next(it);
    while (m_failures.size() > keep) // ties at the cut
        m_failures.erase(m_failures.begin());
}

void LogoCache::writeFailures()
{
    // An empty set removes the log instead of writing an empty one.
    m_failureLines = m_failures.size();
    const QString path = m_folder + u'/' + QLatin1String(FailuresFile);
    if (m_failures.isEmpty()) {
        QFile::remove(path);
        return;
    }
    // QSaveFile replaces the log only on commit, so a failed open or write leaves the old file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it)
        file.write(it.key().toLatin1() + ' ' + QByteArray::number(it.value()) + '\n');
    file.commit();
}

bool LogoCache::has(const QString &id)
{
    load();
    return m_bytes.contains(id);
}

void LogoCache::forget(const QString &id)
{
    // take() gives 0 for an unknown id, so forgetting one changes nothing.
    m_total -= m_bytes.take(id);
    m_order.removeOne(id);
}

std::optional<QByteArray> LogoCache::png(const QString &id)
{
    // isId is checked before the id becomes a path.
    if (!isId(id) || !has(id))
        return std::nullopt;
    QFile file(pathOf(id, PngSuffix));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool LogoCache::put(const QString &id, const QByteArray &png)
{
    load();
    // A PNG larger than the whole cap is refused outright.
    if (!isId(id) || m_folder.isEmpty() || png.size() > m_cap || !QDir().mkpath(m_folder))
        return false;
    QSaveFile file(pathOf(id, PngSuffix));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return false;
    // Forgetting first makes a replaced logo count once and move to the newest end.
    forget(id);
    m_bytes.insert(id, png.size());
    m_order.append(id);
    m_total += png.size();
    m_failures.remove(id); // the file's line is passed over at the next load
    // The oldest go until the total fits; the newest stays even alone.
    while (m_total > m_cap && m_order.size() > 1) {
        const QString oldest = m_order.first();
        forget(oldest);
        QFile::remove(pathOf(oldest, PngSuffix));
    }
    return true;
}

void LogoCache::putFailure(const QString &id)
{
    load();
    if (!isId(id))
        return;
    const qint64 when = m_now();
    m_failures.insert(id, when);
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return;
    // One line appended; past the bound the file is written anew from what is remembered.
    if (m_failures.size() > MaxFailures || m_failureLines >= 2 * MaxFailures) {
        trimFailures();
        writeFailures();
        return;
    }
    QFile file(m_folder + u'/' + QLatin1String(FailuresFile));
    if (file.open(QIODevice::Append))
        file.write(id.toLatin1() + ' ' + QByteArray::number(when) + '\n');
    ++m_failureLines;
}

bool LogoCache::failedRecently(const QString &id)
{
    load();
    const auto it = m_failures.constFind(id);
    // An entry past a day answers false, though it stays in the table until the next trim or load.
    return it != m_failures.cend() && remembered(*it);
}

qint64 LogoCache::size()
{
    load();
    return m_total;
}
