#include "listings/reading/XmltvReader.h"

#include "listings/reading/XmltvTime.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

// The entity expansion limits are declared for builds with DTD support, as Debian's is.
#define XML_DTD
#include <expat.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

// expat's allocations, counted so that one huge token cannot take the machine's memory. The
// suite has no user pointer; one parser runs per thread at a time.
struct ParserMemory
{
    qint64 used = 0;
    qint64 limit = 0;
};
thread_local ParserMemory parserMemory;
constexpr size_t HeaderSize = alignof(std::max_align_t);

void *countedMalloc(size_t size)
{
    if (parserMemory.used + qint64(size) > parserMemory.limit)
        return nullptr;
    auto *block = static_cast<char *>(std::malloc(size + HeaderSize));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    parserMemory.used += qint64(size);
    return block + HeaderSize;
}

void countedFree(void *pointer)
{
    if (!pointer)
        return;
    char *block = static_cast<char *>(pointer) - HeaderSize;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    parserMemory.used -= qint64(size);
    std::free(block);
}

void *countedRealloc(void *pointer, size_t size)
{
    if (!pointer)
        return countedMalloc(size);
    char *block = static_cast<char *>(pointer) - HeaderSize;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    if (parserMemory.used - qint64(old) + qint64(size) > parserMemory.limit)
        return nullptr;
    auto *grown = static_cast<char *>(std::realloc(block, size + HeaderSize));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    parserMemory.used += qint64(size) - qint64(old);
    return grown + HeaderSize;
}

const XML_Memory_Handling_Suite countedMemory{countedMalloc, countedRealloc, countedFree};

// The input's bytes as they come, inflated when they are gzip. What follows a gzip stream is
// taken as gzip -d takes it: another member is read on, zero padding and other trailing bytes are
// ignored, a lone trailing byte is refused.
class ByteSource
{
public:
    explicit ByteSource(QIODevice &device) : m_device(device) {}
    ~ByteSource()
    {
        if (m_inflating)
            inflateEnd(&m_zip);
    }

    // The next piece of the document; empty at its end. On a read or inflate error, m_error says why.
    QByteArray next()
    {
        if (!m_started) {
            m_started = true;
            // Two bytes at least tell gzip, however the device hands them out.
            while (m_raw.size() < 2) {
                const QByteArray piece = readRaw();
                if (piece.isEmpty())
                    break;
                m_raw += piece;
            }
            if (m_raw.size() >= 2 && uchar(m_raw[0]) == 0x1f && uchar(m_raw[1]) == 0x8b) {
                std::memset(&m_zip, 0, sizeof m_zip);
                if (inflateInit2(&m_zip, 16 + MAX_WBITS) != Z_OK) {
                    m_error = QStringLiteral("无法解压缩。");
                    return {};
                }
                m_inflating = true;
            } else {
                return std::exchange(m_raw, {});
            }
        }
        if (!m_inflating)
            return readRaw();
        return m_finished ? QByteArray() : inflateNext();
    }

    qint64 consumed() const { return m_consumed; }
    const QString &error() const { return m_error; }

private:
    QByteArray readRaw()
    {
        QByteArray piece = m_device.read(ChunkSize);
        m_consumed += piece.size();
        if (piece.isEmpty() && !m_device.atEnd() && m_error.isEmpty())
            m_error = QStringLiteral("读取失败：%1").arg(m_device.errorString());
        return piece;
    }

    void setInput(QByteArray bytes)
    {
        m_input = std::move(bytes);
        m_zip.next_in = reinterpret_cast<Bytef *>(m_input.data());
        m_zip.avail_in = uInt(m_input.size());
    }

    // After a member's end: true when another member follows and the inflater is set for it.
    bool nextMember()
    {
        QByteArray rest(reinterpret_cast<const char *>(m_zip.next_in), qsizetype(m_zip.avail_in));
        rest += std::exchange(m_raw, {});
        while (rest.size() < 2) {
            const QByteArray piece = readRaw();
            if (piece.isEmpty())
                break;
            rest += piece;
        }
        if (!m_error.isEmpty() || rest.isEmpty() || rest[0] == '\0')
            return false;
        if (rest.size() == 1) {
            m_error = QStringLiteral("压缩数据之后多出 1 个字节，它既不是填充也不是新的压缩数据。");
            return false;
        }
        if (uchar(rest[0]) != 0x1f || uchar(rest[1]) != 0x8b)
            return false; // trailing garbage, ignored as gzip -d does
        if (inflateReset(&m_zip) != Z_OK) {
            m_error = QStringLiteral("压缩数据损坏。");
            return false;
        }
        setInput(std::move(rest));
        return true;
    }

    QByteArray inflateNext()
    {
        QByteArray out(ChunkSize, Qt::Uninitialized);
        for (;;) {
            if (m_memberEnded) {
                m_memberEnded = false;
                if (!nextMember()) {
                    m_finished = true;
                    return {};
                }
            }
            if (m_zip.avail_in == 0) {
                if (m_raw.isEmpty())
                    m_raw = readRaw();
                if (m_raw.isEmpty()) {
                    if (m_error.isEmpty())
                        m_error = QStringLiteral("压缩数据不完整（文件被截断）。");
                    return {};
                }
                setInput(std::exchange(m_raw, {}));
            }
            m_zip.next_out = reinterpret_cast<Bytef *>(out.data());
            m_zip.avail_out = uInt(out.size());
            const int status = inflate(&m_zip, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                m_memberEnded = true;
            } else if (status != Z_OK && status != Z_BUF_ERROR) {
                m_error = QStringLiteral("压缩数据损坏。");
                return {};
            }
            const qsizetype produced = out.size() - qsizetype(m_zip.avail_out);
            if (produced > 0) {
                out.truncate(produced);
                return out;
            }
        }
    }

    QIODevice &m_device;
    bool m_started = false;
    bool m_inflating = false;
    bool m_memberEnded = false;
    bool m_finished = false;
    z_stream m_zip{};
    QByteArray m_raw;
    QByteArray m_input;
    qint64 m_consumed = 0;
    QString m_error;
};

enum class Field { None, DisplayName, ChannelUrl, Title, SubTitle, Desc, Category, EpisodeNum };

// A text in one of several languages: the first Chinese one, else the first one.
struct Localised
{
    QString value;
    bool chinese = false;
    bool set = false;

    void offer(const QString &text, bool isChinese)
    {
        if (!set || (isChinese && !chinese)) {
            value = text;
            chinese = isChinese;
            set = true;
        }
    }
};

struct ParseState
{
    const XmltvReader::Sink *sink = nullptr;
    XmltvReader::Result *result = nullptr;
    XML_Parser parser = nullptr;
    int depth = 0;
    bool rootSeen = false;
    bool notXmltv = false;
    bool externalEntity = false;

    enum class Record { None, Channel, Programme } record = Record::None;
    bool recordBad = false;
    XmltvChannel channel;
    XmltvProgramme programme;
    Localised title, subTitle, desc, category;
    QByteArray lastChannelBytes;
    QString lastChannel;

    Field field = Field::None;
    bool fieldChinese = false;
    QByteArray text;
};

const char *attribute(const XML_Char **attributes, const char *name)
{
    for (int i = 0; attributes[i]; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

bool isChineseLang(const char *lang)
{
    return lang && (lang[0] == 'z' || lang[0] == 'Z') && (lang[1] == 'h' || lang[1] == 'H');
}

QString cappedText(ParseState &state, const char *text)
{
    if (!text)
        return {};
    if (std::strlen(text) > size_t(XmltvReader::TextLimit)) {
        state.recordBad = true;
        return {};
    }
    return QString::fromUtf8(text);
}

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto &s = *static_cast<ParseState *>(data);
    ++s.depth;
    if (s.depth == 1) {
        s.rootSeen = true;
        if (std::strcmp(name, "tv") != 0) {
            s.notXmltv = true;
            XML_StopParser(s.parser, XML_FALSE);
        }
        return;
    }
    if (s.depth == 2) {
        s.recordBad = false;
        if (std::strcmp(name, "channel") == 0) {
            s.record = ParseState::Record::Channel;
            s.channel = XmltvChannel{};
            s.channel.id = cappedText(s, attribute(attributes, "id"));
        } else if (std::strcmp(name, "programme") == 0) {
            s.record = ParseState::Record::Programme;
            s.programme = XmltvProgramme{};
            s.title = s.subTitle = s.desc = s.category = Localised{};
            // Programmes come channel by channel: one string for the run of them.
            const char *channel = attribute(attributes, "channel");
            if (channel && !s.lastChannel.isEmpty() && s.lastChannelBytes == channel) {
                s.programme.channel = s.lastChannel;
            } else {
                s.programme.channel = cappedText(s, channel);
                s.lastChannelBytes = channel;
                s.lastChannel = s.programme.channel;
            }
            const char *start = attribute(attributes, "start");
            const qint64 startTime = start ? parseXmltvTime(start).value_or(-1) : -1;
            if (startTime >= 0)
                s.programme.start = startTime;
            else
                s.recordBad = true;
            if (const char *stop = attribute(attributes, "stop")) {
                const qint64 stopTime = parseXmltvTime(stop).value_or(-1);
                if (startTime >= 0 && stopTime > startTime)
                    s.programme.stop = stopTime;
            }
        } else {
            s.record = ParseState::Record::None;
        }
        return;
    }
    if (s.depth != 3 || s.record == ParseState::Record::None)
        return;
    const bool inChannel = s.record == ParseState::Record::Channel;
    s.field = Field::None;
    s.text.clear();
    s.fieldChinese = isChineseLang(attribute(attributes, "lang"));
    if (inChannel) {
        if (std::strcmp(name, "display-name") == 0)
            s.field = Field::DisplayName;
        else if (std::strcmp(name, "url") == 0)
            s.field = Field::ChannelUrl;
        else if (std::strcmp(name, "icon") == 0 && s.channel.icon.isEmpty())
            s.channel.icon = cappedText(s, attribute(attributes, "src"));
    } else {
        if (std::strcmp(name, "title") == 0)
            s.field = Field::Title;
        else if (std::strcmp(name, "sub-title") == 0)
            s.field = Field::SubTitle;
        else if (std::strcmp(name, "desc") == 0)
            s.field = Field::Desc;
        else if (std::strcmp(name, "category") == 0)
            s.field = Field::Category;
        else if (std::strcmp(name, "episode-num") == 0)
            s.field = s.programme.episodeNum.isEmpty() ? Field::EpisodeNum : Field::None;
        else if (std::strcmp(name, "icon") == 0 && s.programme.icon.isEmpty())
            s.programme.icon = cappedText(s, attribute(attributes, "src"));
    }
}

void XMLCALL onText(void *data, const XML_Char *text, int length)
{
    auto &s = *static_cast<ParseState *>(data);
    if (s.depth != 3 || s.field == Field::None)
        return;
    if (s.text.size() + length > XmltvReader::TextLimit) {
        s.recordBad = true;
        s.field = Field::None;
        s.text.clear();
        return;
    }
    s.text.append(text, length);
}

void XMLCALL onEnd(void *data, const XML_Char *)
{
    auto &s = *static_cast<ParseState *>(data);
    if (s.depth == 3 && s.field != Field::None) {
        // Line breaks and the indentation around them go, as the reference tools do, except in a
        // description; spaces within a line are the text's own.
        static const QRegularExpression lineBreak(QStringLiteral("\\s*\\n\\s*"));
        QString value = QString::fromUtf8(s.text).trimmed();
        if (s.field != Field::Desc && value.contains(u'\n'))
            value.replace(lineBreak, QStringLiteral(" "));
        switch (s.field) {
        case Field::DisplayName:
            if (!value.isEmpty())
                s.channel.names.append(value);
            break;
        case Field::ChannelUrl:
            if (s.channel.url.isEmpty())
                s.channel.url = value;
            break;
        case Field::Title: s.title.offer(value, s.fieldChinese); break;
        case Field::SubTitle: s.subTitle.offer(value, s.fieldChinese); break;
        case Field::Desc: s.desc.offer(value, s.fieldChinese); break;
        case Field::Category: s.category.offer(value, s.fieldChinese); break;
        case Field::EpisodeNum: s.programme.episodeNum = value; break;
        case Field::None: break;
        }
        s.field = Field::None;
        s.text.clear();
    } else if (s.depth == 2) {
        if (s.record == ParseState::Record::Channel) {
            if (!s.recordBad && !s.channel.id.isEmpty()) {
                if (s.channel.names.isEmpty())
                    s.channel.names.append(s.channel.id);
                ++s.result->channels;
                s.sink->channel(std::move(s.channel));
            }
        } else if (s.record == ParseState::Record::Programme) {
            s.programme.title = s.title.value;
            s.programme.subTitle = s.subTitle.value;
            s.programme.desc = s.desc.value;
            s.programme.category = s.category.value;
            if (s.recordBad || s.programme.channel.isEmpty() || s.programme.title.isEmpty()) {
                ++s.result->skipped;
            } else {
                ++s.result->programmes;
                s.sink->programme(std::move(s.programme));
            }
        }
        s.record = ParseState::Record::None;
    }
    --s.depth;
}

// A guide file that declares an entity outside itself is refused, not quietly parsed without it.
void XMLCALL onEntityDeclaration(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *,
                                 const XML_Char *systemId, const XML_Char *publicId, const XML_Char *)
{
    auto &s = *static_cast<ParseState *>(data);
    if (systemId || publicId) {
        s.externalEntity = true;
        XML_StopParser(s.parser, XML_FALSE);
    }
}

// The encoding the XML declaration names, lower-case, or empty.
QByteArray declaredEncoding(QByteArray head)
{
    if (head.startsWith("\xef\xbb\xbf"))
        head.remove(0, 3);
    if (!head.startsWith("<?xml"))
        return {};
    const qsizetype end = head.indexOf("?>");
    const QByteArray declaration = head.left(end < 0 ? head.size() : end);
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const auto match = encoding.match(QString::fromLatin1(declaration));
    return match.hasMatch() ? match.captured(1).toLower().toLatin1() : QByteArray();
}

// The name expat knows for an encoding it reads itself, from the spellings files use ("utf8",
// "latin1", "ISO8859-1", "ascii", …); empty for any other. Given to the parser, it stands in for
// the declaration, whose spelling expat would not know.
QByteArray expatEncoding(const QByteArray &declared)
{
    QByteArray key;
    for (char c : declared)
        if (c != '-' && c != '_' && c != '.' && c != ' ')
            key += c;
    if (key == "utf8")
        return "UTF-8";
    if (key == "iso88591" || key == "latin1" || key == "l1" || key == "isolatin1" || key == "iso885911987"
        || key == "cp819" || key == "ibm819")
        return "ISO-8859-1";
    if (key == "usascii" || key == "ascii" || key == "ansix341968" || key == "iso646us" || key == "us")
        return "US-ASCII";
    return {};
}

// UTF-16 is told by its byte order mark or by the zero bytes around the first "<".
QByteArray utf16Encoding(const QByteArray &head)
{
    if (head.startsWith("\xff\xfe") || head.startsWith("\xfe\xff"))
        return "UTF-16";
    if (head.startsWith(QByteArrayView("<\0", 2)))
        return "UTF-16LE";
    if (head.startsWith(QByteArrayView("\0<", 2)))
        return "UTF-16BE";
    return {};
}

bool isChineseCodePage(const QByteArray &encoding)
{
    return encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030" || encoding == "cp936"
        || encoding == "x-gbk" || encoding == "euc-cn" || encoding == "windows-936";
}

} // namespace

XmltvReader::Result XmltvReader::read(QIODevice &input, const Sink &sink) const
{
    Result result;
    ByteSource source(input);

    // Enough of the start to see the declaration.
    QByteArray head;
    while (head.size() < 1024) {
        const QByteArray piece = source.next();
        if (piece.isEmpty())
            break;
        head += piece;
    }
    if (!source.error().isEmpty()) {
        result.error = source.error();
        return result;
    }
    // The parser is told the encoding whenever it reads the text itself, so that it does not
    // depend on the declaration's spelling; other encodings are turned into UTF-8 on the way in.
    QByteArray parserEncoding = utf16Encoding(head);
    const QByteArray declared = parserEncoding.isEmpty() ? declaredEncoding(head) : QByteArray();
    if (parserEncoding.isEmpty() && !declared.isEmpty())
        parserEncoding = expatEncoding(declared);
    std::optional<QStringDecoder> decoder;
    if (parserEncoding.isEmpty() && !declared.isEmpty()) {
        decoder.emplace(isChineseCodePage(declared) ? "GB18030" : declared.constData());
        if (!decoder->isValid()) {
            result.error = QStringLiteral("不支持的编码“%1”。").arg(QString::fromLatin1(declared));
            return result;
        }
        parserEncoding = "UTF-8";
    }

    parserMemory = ParserMemory{0, ParserMemoryLimit};
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate_MM(parserEncoding.isEmpty() ? nullptr : parserEncoding.constData(), &countedMemory,
                            nullptr), &XML_ParserFree);
    if (!parser) {
        result.error = QStringLiteral("内存不足。");
        return result;
    }
    // No external entity, no external DTD: a guide file reaches nothing outside itself.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(parser.get(), nullptr);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 50.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 1024 * 1024);

    ParseState state;
    state.sink = &sink;
    state.result = &result;
    state.parser = parser.get();
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);

    auto fail = [&](const QString &why) {
        result.ok = false;
        result.line = qint64(XML_GetCurrentLineNumber(parser.get()));
        result.column = qint64(XML_GetCurrentColumnNumber(parser.get()));
        result.error = QStringLiteral("节目单文件有误（第 %1 行第 %2 列）：%3").arg(result.line).arg(result.column).arg(why);
        return result;
    };
    auto feed = [&](const QByteArray &bytes, bool final) -> bool {
        QByteArray text = bytes;
        if (decoder) {
            text = QString(decoder->decode(bytes)).toUtf8();
            if (final && decoder->hasError())
                text.append("\xff"); // let the parser report the bad text where it ends
        }
        return XML_Parse(parser.get(), text.constData(), int(text.size()), final) == XML_STATUS_OK;
    };
    auto parserError = [&]() {
        if (state.notXmltv)
            return QStringLiteral("这不是 XMLTV 节目单（根元素不是 tv）。");
        if (state.externalEntity)
            return QStringLiteral("文件引用外部实体，不予读取。");
        const XML_Error code = XML_GetErrorCode(parser.get());
        if (code == XML_ERROR_NO_MEMORY)
            return QStringLiteral("元素或属性过大。");
        if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
            return QStringLiteral("实体展开过多。");
        return QString::fromUtf8(XML_ErrorString(code));
    };

    QByteArray piece = head;
    while (!piece.isEmpty()) {
        if (!feed(piece, false))
            return fail(parserError());
        if (sink.progress && !sink.progress(source.consumed())) {
            result.error = QStringLiteral("已取消。");
            return result;
        }
        piece = source.next();
    }
    if (!source.error().isEmpty())
        return fail(source.error());
    if (!feed({}, true))
        return fail(parserError());
    result.ok = true;
    return result;
}
