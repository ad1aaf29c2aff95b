#include "profile/ProfileFile.h"

#include "platform/ProgramDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace {

constexpr const char *Codec = "GB18030";

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(Codec);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encode(const QString &text)
{
    QStringEncoder encoder(Codec);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && (isBlank(v.back()) || v.back() == '\r'))
        v.chop(1);
    return v;
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// ASCII letters match without case; a multi-byte character (lead byte >= 0x81) must match whole,
// so a trail byte that happens to be a letter is never folded.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        if (ca >= 0x81 && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Length of the longest prefix of at most `limit` bytes that ends on a character boundary.
qsizetype completePrefix(QByteArrayView v, qsizetype limit)
{
    qsizetype i = 0;
    while (i < v.size()) {
        const auto c = static_cast<unsigned char>(v[i]);
        qsizetype len = 1;
        if (c >= 0x81 && i + 1 < v.size()) {
            const auto c2 = static_cast<unsigned char>(v[i + 1]);
            len = (c2 >= 0x30 && c2 <= 0x39) ? 4 : 2;
        }
        if (i + len > limit)
            break;
        i += len;
    }
    return qMin(i, v.size());
}

struct Line
{
    enum Kind { Other, Header, Entry } kind = Other;
    qsizetype start = 0; // first byte of the line
    qsizetype end = 0;   // end of its content, before CR LF or LF
    qsizetype next = 0;  // start of the next line
    QByteArrayView name; // section or key, trimmed
    QByteArrayView value;
};

// Walks the file line by line, CR LF and LF alike.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool next(Line &line)
    {
        if (m_pos >= m_bytes.size())
            return false;
        line = Line{};
        line.start = m_pos;
        qsizetype nl = m_bytes.indexOf('\n', m_pos);
        line.next = nl < 0 ? m_bytes.size() : nl + 1;
        line.end = nl < 0 ? m_bytes.size() : nl;
        if (line.end > line.start && m_bytes[line.end - 1] == '\r')
            --line.end;
        m_pos = line.next;

        QByteArrayView text = trimmed(m_bytes.sliced(line.start, line.end - line.start));
        if (text.startsWith('[')) {
            qsizetype close = text.indexOf(']');
            if (close > 0) {
                line.kind = Line::Header;
                line.name = trimmed(text.sliced(1, close - 1));
            }
        } else if (qsizetype eq = text.indexOf('='); eq >= 0) {
            line.kind = Line::Entry;
            line.name = trimmed(text.first(eq));
            line.value = trimmed(text.sliced(eq + 1));
        }
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

QByteArrayView unquoted(QByteArrayView v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.sliced(1, v.size() - 2);
    return v;
}

QByteArray readAll(const QString &path, bool *ok = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return file.readAll();
}

// File names match without regard to the case of ASCII letters only.
bool sameFileName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80 || foldAscii(char(x)) != foldAscii(char(y)))
            return false;
    }
    return true;
}

bool breaksStructure(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

} // namespace

ProfileFile::ProfileFile(const QString &programDir, const QString &name)
    : m_programDir(programDir), m_name(name)
{
    while (m_name.startsWith(u'\\') || m_name.startsWith(u'/'))
        m_name.remove(0, 1);
}

QString ProfileFile::existingPath() const
{
    const QString exact = programFile(m_programDir, m_name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = QDir(m_programDir).entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                           QDir::Unsorted);
    for (const QString &candidate : names) {
        if (sameFileName(candidate, m_name))
            return programFile(m_programDir, candidate);
    }
    return {};
}

QString ProfileFile::path() const
{
    const QString existing = existingPath();
    return existing.isEmpty() ? programFile(m_programDir, m_name) : existing;
}

QString ProfileFile::ReadValue(const QString &section, const QString &key, const QString &defaultValue) const
{
    auto cut = [](QByteArrayView v) {
        if (qsizetype nul = v.indexOf('\0'); nul >= 0)
            v = v.first(nul);
        return decode(v.first(completePrefix(v, MaxValueBytes)));
    };
    const std::optional<QByteArray> wantedSection = encode(section);
    const std::optional<QByteArray> wantedKey = encode(key);
    const std::optional<QByteArray> fallback = encode(defaultValue);
    const QString defaultText = fallback ? cut(*fallback) : defaultValue;

    const QString file = existingPath();
    if (file.isEmpty() || !wantedSection || !wantedKey)
        return defaultText;
    const QByteArray bytes = readAll(file);

    LineReader reader(bytes);
    Line line;
    bool inSection = false;
    while (reader.next(line)) {
        if (line.kind == Line::Header) {
            if (inSection)
                break; // the first section of a name wins
            inSection = sameName(line.name, *wantedSection);
        } else if (inSection && line.kind == Line::Entry && sameName(line.name, *wantedKey)) {
            return cut(unquoted(line.value));
        }
    }
    return defaultText;
}

bool ProfileFile::WriteValue(const QString &section, const QString &key, const QString &value) const
{
    if (section.isEmpty() || key.isEmpty() || breaksStructure(section) || breaksStructure(key)
        || breaksStructure(value) || section.contains(u']') || key.contains(u'=')
        || key.trimmed().startsWith(u'['))
        return false;
    const std::optional<QByteArray> sectionBytes = encode(section);
    const std::optional<QByteArray> keyBytes = encode(key);
    const std::optional<QByteArray> valueBytes = encode(value);
    if (!sectionBytes || !keyBytes || !valueBytes)
        return false;

    QString file = existingPath();
    QByteArray bytes;
    if (file.isEmpty()) {
        file = programFile(m_programDir, m_name);
    } else {
        bool ok = false;
        bytes = readAll(file, &ok);
        if (!ok || !QFileInfo(file).isWritable())
            return false; // never replace what cannot be read back or is meant to stay as it is
    }

    const QByteArray eol = (bytes.contains("\r\n") || !bytes.contains('\n')) ? "\r\n" : "\n";
    const QByteArray entry = *keyBytes + '=' + *valueBytes;

    // Find the first section of the name, its key, and the end of its last entry.
    LineReader reader(bytes);
    Line line;
    bool inSection = false, sectionSeen = false;
    qsizetype insertAt = -1;
    bool insertNeedsEol = false;
    std::optional<Line> keyLine;
    while (reader.next(line)) {
        if (line.kind == Line::Header) {
            if (inSection)
                break;
            inSection = sameName(line.name, *sectionBytes);
            if (inSection) {
                sectionSeen = true;
                insertAt = line.next;
                insertNeedsEol = line.next == line.end;
            }
        } else if (inSection) {
            if (line.kind == Line::Entry && sameName(line.name, *keyBytes)) {
                keyLine = line;
                break;
            }
            if (line.end > line.start && !trimmed(bytes.sliced(line.start, line.end - line.start)).isEmpty()) {
                insertAt = line.next;
                insertNeedsEol = line.next == line.end;
            }
        }
    }

    QByteArray out;
    if (keyLine) {
        out = bytes.first(keyLine->start) + entry + bytes.sliced(keyLine->end);
    } else if (sectionSeen) {
        out = bytes.first(insertAt) + (insertNeedsEol ? eol : QByteArray()) + entry + eol
            + bytes.sliced(insertAt);
    } else {
        out = bytes;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        if (!out.isEmpty())
            out += eol;
        out += '[' + *sectionBytes + ']' + eol + entry + eol;
    }

    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    if (save.write(out) != out.size()) {
        save.cancelWriting();
        return false;
    }
    return save.commit();
}
