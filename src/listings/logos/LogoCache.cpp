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
constexpr char FailedSuffix[] = ".failed";
} // namespace

LogoCache::LogoCache(QString folder, std::function<qint64()> now, qint64 cap)
    : m_folder(std::move(folder)), m_now(std::move(now)), m_cap(cap)
{
}

QString LogoCache::idOf(const QString &address)
{
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool LogoCache::isId(const QString &id)
{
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
    QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const QString id = file.completeBaseName();
        if (!isId(id))
            continue;
        if (file.fileName().endsWith(QLatin1String(PngSuffix))) {
            m_bytes.insert(id, file.size());
            m_order.append(id);
            m_total += file.size();
        } else if (file.fileName().endsWith(QLatin1String(FailedSuffix))) {
            QFile marker(file.filePath());
            const qint64 when = marker.open(QIODevice::ReadOnly) ? marker.read(32).trimmed().toLongLong() : 0;
            marker.close();
            // A failure past its day is forgotten, its file too.
            if (m_now() - when >= FailureMemorySeconds || m_now() < when)
                marker.remove();
            else
                m_failures.insert(id, when);
        }
    }
}

bool LogoCache::has(const QString &id)
{
    load();
    return m_bytes.contains(id);
}

void LogoCache::forget(const QString &id)
{
    m_total -= m_bytes.take(id);
    m_order.removeOne(id);
}

std::optional<QByteArray> LogoCache::png(const QString &id)
{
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
    if (!isId(id) || m_folder.isEmpty() || png.size() > m_cap || !QDir().mkpath(m_folder))
        return false;
    QSaveFile file(pathOf(id, PngSuffix));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return false;
    forget(id);
    m_bytes.insert(id, png.size());
    m_order.append(id);
    m_total += png.size();
    if (m_failures.remove(id))
        QFile::remove(pathOf(id, FailedSuffix));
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
    QSaveFile marker(pathOf(id, FailedSuffix));
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write(QByteArray::number(when));
        marker.commit();
    }
}

bool LogoCache::failedRecently(const QString &id)
{
    load();
    const auto it = m_failures.constFind(id);
    return it != m_failures.cend() && m_now() - *it < FailureMemorySeconds && m_now() >= *it;
}

qint64 LogoCache::size()
{
    load();
    return m_total;
}
