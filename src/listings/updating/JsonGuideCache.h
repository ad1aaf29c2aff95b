#pragma once
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The answers of a guide asked per channel and day, one file per source in the cache folder,
// each answer with the channel's name, the day and when it came (an empty answer: the server had
// nothing for that channel and day). Answers of a run go to a spool file beside it as they come,
// and save() writes the kept file anew from both, one answer at a time: nothing is held in memory
// but the index. An answer of a day before today is never asked again once it came; one of today
// or later is asked again once it is ValidFor old.
class JsonGuideCache
{
public:
    static constexpr qint64 ValidFor = 6 * 3600;

    explicit JsonGuideCache(QString path);
    ~JsonGuideCache();
    JsonGuideCache(const JsonGuideCache &) = delete;
    JsonGuideCache &operator=(const JsonGuideCache &) = delete;

    QString path() const { return m_path; }
    // Whether the channel's day is to be asked at `now` (`today` a Beijing date).
    bool needsAsking(const QString &name, QDate day, QDate today, qint64 now) const;
    // An answer that came: kept in the spool file until save(); false when it cannot be written.
    bool add(const QString &name, QDate day, qint64 fetched, const QByteArray &answer);
    // Writes the kept file anew: the newest answer of each of `names` (in that order) on each day
    // from `first` to `last`, the others dropped. False when it cannot be written (the old file
    // stays); *dropped tells whether an answer kept before was left out.
    bool save(const QStringList &names, QDate first, QDate last, bool *dropped = nullptr);

    // The answers that hold something (not the server's "nothing"), kept or spooled.
    int answers() const;

    // Reads a kept file answer by answer, in its order, until `each` says false. A broken or
    // missing file reads as far as it is whole.
    using Each = std::function<bool(const QString &name, QDate day, qint64 fetched, const QByteArray &answer)>;
    static void read(const QString &path, const Each &each);

private:
    struct Place
    {
        bool spooled = false;
        qint64 offset = 0; // of the answer's bytes
        quint32 size = 0;
        qint64 fetched = 0;
    };
    static QString keyOf(const QString &name, QDate day);
    QString m_path;
    QHash<QString, Place> m_index; // keyOf → newest answer
    std::unique_ptr<QFile> m_spool;
};
