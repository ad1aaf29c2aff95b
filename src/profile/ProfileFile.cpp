// The profile dialect whole: reading, writing and the rules for a line live together because each
// write must keep every line it does not touch exactly as the reads found it.
#include "profile/ProfileFile.h"

#include "platform/ProgramDirectory.h"
#include "profile/DurableFile.h"
#include "profile/ProfileLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a write waits for another instance's write to the same folder.
constexpr std::chrono::milliseconds LockWait{3000};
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

// Bytes of the character that starts `v`: 1, 2 or 4 (GB18030); a lead byte at the end stands
// alone. A cut four-byte character counts whole, so it is never taken for complete.
qsizetype characterLength(QByteArrayView v)
{
    const auto c = static_cast<unsigned char>(v[0]);
    if (c < 0x81 || v.size() < 2)
        return 1;
    const auto c2 = static_cast<unsigned char>(v[1]);
    return (c2 >= 0x30 && c2 <= 0x39) ? 4 : 2;
}

// Length of the longest prefix of at most `limit` bytes that ends on a character boundary.
qsizetype completePrefix(QByteArrayView v, qsizetype limit)
{
    qsizetype i = 0;
    while (i < v.size()) {
        const qsizetype len = characterLength(v.sliced(i));
        if (i + len > limit)
            break;
        i += len;
    }
    return qMin(i, v.size());
}

// Where a section header's `]` is: whole characters are stepped over, since the trail byte of
// a double-byte character may be 0x5D (沒, 慮, 揮).
qsizetype closingBracket(QByteArrayView header)
{
    for (qsizetype i = 1; i < header.size();) {
        if (header[i] == ']')
            return i;
        i += characterLength(header.sliced(i));
    }
    return -1;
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

// Walks the file line by line; CR LF, LF and a bare CR (a hand-edited file) all end a line.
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
        const char *data = m_bytes.data();
        const qsizetype size = m_bytes.size();
        qsizetype i = m_pos;
        while (i < size && data[i] != '\n' && data[i] != '\r')
            ++i;
        line.end = i;
        if (i < size && data[i] == '\r')
            ++i;
        if (i < size && data[i] == '\n' && (i == line.end || data[i - 1] == '\r'))
            ++i;
        line.next = i;
        m_pos = line.next;

        QByteArrayView text = trimmed(m_bytes.sliced(line.start, line.end - line.start));
        if (text.startsWith('[')) {
            qsizetype close = closingBracket(text);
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

// The whole file, or nothing when any part of it cannot be read: a part is never taken for the
// whole. Only a regular file counts (a FIFO in its place must not block the program).
std::optional<QByteArray> readWhole(const QString &path, struct stat *info = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(chunk, n);
    }
    ::close(fd);
    if (info)
        *info = st;
    return bytes;
}

using WriteFailure = ProfileFile::WriteFailure;

WriteFailure failureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteFailure::ReadOnly;
    default:
        return WriteFailure::CannotWrite;
    }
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

QString ProfileFile::existingPathIn(const QString &dir) const
{
    // One rule for every spelling and every directory order: of the matching names, the first
    // in byte order ("CUSTOM.DAT" before "CUSTOM.dat").
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::optional<QByteArray> first;
    for (const QString &candidate : names) {
        if (!sameFileName(candidate, m_name))
            continue;
        const QByteArray native = QFile::encodeName(candidate);
        if (!first || native < *first)
            first = native;
    }
    return first ? programFile(dir, QFile::decodeName(*first)) : QString();
}

QString ProfileFile::existingPath() const
{
    for (const QString &dir : ProfileLocation(m_programDir).readDirectories()) {
        if (const QString found = existingPathIn(dir); !found.isEmpty())
            return found;
    }
    return {};
}

QString ProfileFile::path() const
{
    const QString existing = existingPath();
    if (!existing.isEmpty())
        return existing;
    const QString writeDir = ProfileLocation(m_programDir).writeDirectory();
    return programFile(writeDir.isEmpty() ? m_programDir : writeDir, m_name);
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
    const std::optional<QByteArray> contents = readWhole(file);
    if (!contents)
        return defaultText; // a file that cannot be read counts as missing
    const QByteArray &bytes = *contents;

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

namespace {
// The file with the key set: replaced where it stands, else added after the last entry of the
// first section of the name, else in a new section at the end. A new line always starts after
// a line end of any kind.
QByteArray withEntry(const QByteArray &bytes, const QByteArray &section, const QByteArray &key,
                     const QByteArray &value, const QByteArray &eol)
{
    const QByteArray entry = key + '=' + value;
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
            inSection = sameName(line.name, section);
            if (inSection) {
                sectionSeen = true;
                insertAt = line.next;
                insertNeedsEol = line.next == line.end;
            }
        } else if (inSection) {
            if (line.kind == Line::Entry && sameName(line.name, key)) {
                keyLine = line;
                break;
            }
            if (line.end > line.start && !trimmed(QByteArrayView(bytes).sliced(line.start, line.end - line.start)).isEmpty()) {
                insertAt = line.next;
                insertNeedsEol = line.next == line.end;
            }
        }
    }

    if (keyLine)
        return bytes.first(keyLine->start) + entry + bytes.sliced(keyLine->end);
    if (sectionSeen)
        return bytes.first(insertAt) + (insertNeedsEol ? eol : QByteArray()) + entry + eol + bytes.sliced(insertAt);
    QByteArray out = bytes;
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
        out += eol;
    if (!out.isEmpty())
        out += eol;
    out += '[' + section + ']' + eol + entry + eol;
    return out;
}
} // namespace

bool ProfileFile::WriteValue(const QString &section, const QString &key, const QString &value,
                             WriteFailure *why) const
{
    return WriteValues(section, {{key, value}}, why);
}

bool ProfileFile::WriteValues(const QString &section, const QList<std::pair<QString, QString>> &entries,
                              WriteFailure *why) const
{
    auto failed = [why](WriteFailure failure) {
        if (why)
            *why = failure;
        return false;
    };
    if (why)
        *why = WriteFailure::None;

    const std::optional<QByteArray> sectionBytes = encode(section);
    if (section.isEmpty() || breaksStructure(section) || section.contains(u']') || !sectionBytes)
        return failed(WriteFailure::BadText);
    QList<std::pair<QByteArray, QByteArray>> encoded;
    for (const auto &[key, value] : entries) {
        const std::optional<QByteArray> keyBytes = encode(key);
        const std::optional<QByteArray> valueBytes = encode(value);
        if (key.isEmpty() || breaksStructure(key) || breaksStructure(value) || key.contains(u'=')
            || key.trimmed().startsWith(u'[') || !keyBytes || !valueBytes)
            return failed(WriteFailure::BadText);
        encoded.append({*keyBytes, *valueBytes});
    }

    // An installed program writes only into the user's folder, made on the first write.
    const ProfileLocation location(m_programDir);
    const QString writeDir = location.writeDirectory();
    if (writeDir.isEmpty())
        return failed(WriteFailure::UserFolderUnusable);
    if (location.installed()
        && (durable::makeFolders(writeDir) != 0
            || ::access(QFile::encodeName(writeDir).constData(), W_OK | X_OK) != 0))
        return failed(WriteFailure::UserFolderUnusable);

    // From the read to the rename no other instance writes into the folder, so neither loses
    // the other's change.
    const durable::FolderLock lock(writeDir, LockWait);
    if (lock.busy())
        return failed(WriteFailure::Busy);
    std::optional<durable::FolderLock> targetLock;

    QString file = existingPathIn(writeDir);
    QByteArray bytes;
    std::optional<struct stat> old;
    if (file.isEmpty()) {
        // The user's folder takes its first write: what the program directory holds under this
        // name is the starting point, so nothing shipped there is lost.
        if (const QString shipped = existingPath(); !shipped.isEmpty()) {
            const std::optional<QByteArray> contents = readWhole(shipped);
            if (!contents)
                return failed(WriteFailure::Unreadable);
            bytes = *contents;
        }
        file = programFile(writeDir, m_name);
    } else {
        if (QFileInfo(file).isSymLink()) {
            file = QFileInfo(file).canonicalFilePath(); // the link stays, its target changes
            if (!file.isEmpty() && QFileInfo(file).absolutePath() != QFileInfo(writeDir).canonicalFilePath()) {
                targetLock.emplace(QFileInfo(file).absolutePath(), LockWait);
                if (targetLock->busy())
                    return failed(WriteFailure::Busy);
            }
        }
        struct stat st {};
        const std::optional<QByteArray> contents = file.isEmpty() ? std::nullopt : readWhole(file, &st);
        if (!contents)
            return failed(WriteFailure::Unreadable); // never replace what cannot be read back whole
        // A read-only file stays as it is, for root too, who could write it anyway.
        if (!(st.st_mode & S_IWUSR)
            || (::geteuid() != 0 && ::access(QFile::encodeName(file).constData(), W_OK) != 0))
            return failed(WriteFailure::ReadOnly);
        bytes = *contents;
        old = st;
    }
    durable::removeLeftovers(file);

    const QByteArray eol = (bytes.contains("\r\n") || !bytes.contains('\n')) ? "\r\n" : "\n";
    for (const auto &[key, value] : encoded)
        bytes = withEntry(bytes, *sectionBytes, key, value, eol);

    if (const int error = durable::replaceFile(file, bytes, old ? &*old : nullptr))
        return failed(failureOf(error));
    return true;
}

QString ProfileFile::describe(WriteFailure failure)
{
    switch (failure) {
    case WriteFailure::None: return {};
    case WriteFailure::BadText: return QStringLiteral("名称和值中不能有换行。");
    case WriteFailure::ReadOnly: return QStringLiteral("文件或它所在的文件夹是只读的。");
    case WriteFailure::Unreadable: return QStringLiteral("原有的文件无法完整读出。");
    case WriteFailure::DiskFull: return QStringLiteral("磁盘已满。");
    case WriteFailure::CannotWrite: return QStringLiteral("文件无法写入。");
    case WriteFailure::Busy: return QStringLiteral("另一个 Orvinta 正在保存这个文件，请稍后再试。");
    case WriteFailure::UserFolderUnusable: {
        const QString folder = ProfileLocation::userDirectory();
        if (folder.isEmpty())
            return QStringLiteral("没有可用的用户数据文件夹：HOME 和 XDG_DATA_HOME 都不是绝对路径。");
        return QStringLiteral("用户数据文件夹 %1 无法创建或写入。").arg(folder);
    }
    }
    return {};
}
