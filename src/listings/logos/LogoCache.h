#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The channel logos kept in the cache folder: one PNG a logo address, named by a hash of the
// address and never by any part of it, within a total size (the oldest go first). An address
// that could not be made a logo is remembered for a day, a line in one file beside (compacted at
// load, at most MaxFailures of them), so that neither the pages nor the next start ask for it
// again sooner and no number of failures grows the folder without bound.
class LogoCache
{
public:
    static constexpr qint64 DefaultCap = 20 * 1024 * 1024;
    static constexpr qint64 FailureMemorySeconds = 24 * 3600;
    static constexpr qsizetype MaxFailures = 4096;

    LogoCache(QString folder, std::function<qint64()> now, qint64 cap = DefaultCap);

    // The logo's id for its address: the hex SHA-256 of the address.
    static QString idOf(const QString &address);
    // An id as idOf makes them; nothing else names a file here.
    static bool isId(const QString &id);

    bool has(const QString &id);
    std::optional<QByteArray> png(const QString &id);
    // Keeps a logo (a PNG the program wrote) and drops the oldest ones past the cap.
    bool put(const QString &id, const QByteArray &png);
    void putFailure(const QString &id);
    bool failedRecently(const QString &id);
    qint64 size();

private:
    void load();
    void forget(const QString &id);
    void loadFailures();
    void trimFailures();
    void writeFailures();
    bool remembered(qint64 when) const;
    QString pathOf(const QString &id, const char *suffix) const;

    QString m_folder;
    std::function<qint64()> m_now;
    qint64 m_cap;
    bool m_loaded = false;
    QHash<QString, qint64> m_bytes; // id → the PNG's size
    QList<QString> m_order;         // oldest first
    qint64 m_total = 0;
    QHash<QString, qint64> m_failures; // id → when it failed, Unix seconds
    qsizetype m_failureLines = 0;      // in the file, duplicates and the forgotten included
};
