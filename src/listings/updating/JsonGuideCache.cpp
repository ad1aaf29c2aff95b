/*
 * Keeps a guide server's answers, one per channel name and day, in a file of entries behind a
 * fixed first line. The constructor reads only the entries' heads into an index of offsets; add()
 * appends each new answer to a spool file beside the kept one and points the index there instead.
 * save() writes the kept file anew through QSaveFile from both files, then drops the spool, so a
 * run's answers must be added before save() and are lost if it never runs. read() walks a kept
 * file for its answers.
 */
#include "listings/updating/JsonGuideCache.h"

#include "listings/reading/JsonGuideReader.h"

#include <QSaveFile>

#include <algorithm>
#include <QtEndian>

namespace {
// The file: this line, then entries of: name length (u32), name (UTF-8), day (Julian day, i64),
// when it came (Unix seconds, i64), answer length (u32), answer. Numbers little-endian.
const QByteArray Magic = QByteArrayLiteral("Orvinta JSON guide answers 1\n");
// Bounds a name's length as read, so a broken file cannot ask for a huge read.
constexpr quint32 NameLimit = 4096;

template <typename T> QByteArray bytesOf(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template <typename T> bool readNumber(QFile &file, T &value)
{
    char bytes[sizeof(T)];
    if (file.read(bytes, sizeof(T)) != qint64(sizeof(T)))
        return false;
    value = qFromLittleEndian<T>(bytes);
    return true;
}

QByteArray entryHead(const QString &name, QDate day, qint64 fetched, quint32 size)
{
    const QByteArray utf8 = name.toUtf8();
    return bytesOf(quint32(utf8.size())) + utf8 + bytesOf(qint64(day.toJulianDay())) + bytesOf(fetched) + bytesOf(size);
}

struct Head
{
    QString name;
    QDate day;
    qint64 fetched = 0;
    quint32 size = 0;
};

// The next entry's head; the file stands at its answer after it.
bool readHead(QFile &file, Head &head)
{
    quint32 nameSize = 0;
    qint64 julian = 0;
    // A short read or an oversized name or answer ends the reading there.
    if (!readNumber(file, nameSize) || nameSize > NameLimit)
        return false;
    const QByteArray name = file.read(nameSize);
    if (name.size() != qsizetype(nameSize) || !readNumber(file, julian) || !readNumber(file, head.fetched)
        || !readNumber(file, head.size) || head.size > quint32(JsonGuideReader::AnswerLimit))
        return false;
    head.name = QString::fromUtf8(name);
    head.day = QDate::fromJulianDay(julian);
    // The answer's bytes must all lie in the file, so an entry cut off at its end is left out.
    return head.day.isValid() && file.size() - file.pos() >= qint64(head.size);
}

// Every entry of a file of entries from its position on.
void readEntries(QFile &file, const std::function<bool(const Head &, qint64 offset)> &each)
{
    Head head;
    // Reading stops at the first broken head or when `each` says false; otherwise it seeks past
    // the answer, whether or not `each` read it.
    while (!file.atEnd() && readHead(file, head)) {
        const qint64 offset = file.pos();
        if (!each(head, offset) || !file.seek(offset + head.size))
            return;
    }
}
} // namespace

JsonGuideCache::JsonGuideCache(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.read(Magic.size()) != Magic)
        return;
    readEntries(file, [this](const Head &head, qint64 offset) {
        // A later entry of the same channel and day replaces an earlier one, so the index holds
        // the last one in the file.
        m_index.insert(keyOf(head.name, head.day), Place{false, offset, head.size, head.fetched});
        return true;
    });
}

JsonGuideCache::~JsonGuideCache()
{
    if (m_spool) {
        m_spool->close();
        m_spool->remove();
    }
}

// The newline keeps the date and the name apart in one key.
QString JsonGuideCache::keyOf(const QString &name, QDate day)
{
    return day.toString(Qt::ISODate) + u'\n' + name;
}

bool JsonGuideCache::needsAsking(const QString &name, QDate day, QDate today, qint64 now) const
{
    const auto kept = m_index.constFind(keyOf(name, day));
    if (kept == m_index.constEnd())
        return true;
    if (day < today)
        return false;
    // An entry of today or later is asked again after ValidFor: fetched at 1000 and asked at
    // 22600, it is 21600 seconds old and due. One fetched after `now` is due too.
    return now - kept->fetched >= ValidFor || kept->fetched > now;
}

bool JsonGuideCache::add(const QString &name, QDate day, qint64 fetched, const QByteArray &answer)
{
    if (answer.size() > JsonGuideReader::AnswerLimit)
        return false;
    if (!m_spool) {
        // The spool is made at the first answer and truncated, so a spool left by an earlier run
        // is discarded.
        m_spool = std::make_unique<QFile>(m_path + QStringLiteral(".new"));
        if (!m_spool->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            m_spool.reset();
            return false;
        }
    }
    const QByteArray head = entryHead(name, day, fetched, quint32(answer.size()));
    if (!m_spool->seek(m_spool->size()) || m_spool->write(head) != head.size()
        || m_spool->write(answer) != answer.size())
        return false;
    // The answer's offset is where it ends minus its length; the new place replaces any older one,
    // so the newest answer wins.
    m_index.insert(keyOf(name, day), Place{true, m_spool->size() - answer.size(), quint32(answer.size()), fetched});
    return true;
}

bool JsonGuideCache::save(const QStringList &names, QDate first, QDate last, bool *dropped)
{
    QFile old(m_path);
    const bool hasOld = old.open(QIODevice::ReadOnly);
    // Flushing lets the reads below see every spooled answer.
    if (m_spool && !m_spool->flush())
        return false;
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(Magic) != Magic.size())
        return false;
    QHash<QString, Place> kept;
    for (const QString &name : names) {
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            const QString key = keyOf(name, day);
            const auto place = m_index.constFind(key);
            // Only the requested names and days are copied; a name listed twice is written once.
            if (place == m_index.constEnd() || kept.contains(key))
                continue;
            QFile &from = place->spooled ? *m_spool : old;
            // An answer that cannot be found or read whole is left out rather than failing the
            // save.
            if ((!place->spooled && !hasOld) || !from.seek(place->offset))
                continue;
            const QByteArray answer = from.read(place->size);
            if (answer.size() != qsizetype(place->size))
                continue;
            const QByteArray head = entryHead(name, day, place->fetched, place->size);
            if (out.write(head) != head.size() || out.write(answer) != answer.size())
                return false;
            kept.insert(key, Place{false, out.pos() - answer.size(), place->size, place->fetched});
        }
    }
    if (dropped)
        *dropped = kept.size() != m_index.size();
    old.close();
    // Until the commit succeeds the old file, index and spool stay as they were.
    if (!out.commit())
        return false;
    m_index = kept;
    if (m_spool) {
        m_spool->close();
        m_spool->remove();
        m_spool.reset();
    }
    return true;
}

int JsonGuideCache::answers() const
{
    // Empty answers are the server's "nothing" and are not counted.
    return int(std::count_if(m_index.cbegin(), m_index.cend(), [](const Place &place) { return place.size > 0; }));
}

void JsonGuideCache::read(const QString &path, const Each &each)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(Magic.size()) != Magic)
        return;
    readEntries(file, [&](const Head &head, qint64) {
        const QByteArray answer = file.read(head.size);
        return answer.size() == qsizetype(head.size) && each(head.name, head.day, head.fetched, answer);
    });
}
