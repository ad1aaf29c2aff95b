// One file for expat's callbacks and the state they share: a record's fields, the text caps and
// the counts are read in one pass, and splitting the callbacks apart would spread that state.
#include "listings/reading/XmltvReader.h"

#include "listings/reading/XmltvInput.h"
#include "listings/reading/XmltvTime.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

// The entity expansion limits are declared for builds with DTD support, as Debian's is.
#define XML_DTD
#include <expat.h>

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
                if (startTime >= 0 && stopTime > startTime) {
                    s.programme.stop = stopTime;
                } else if (startTime >= 0 && stopTime >= 0) {
                    // Guides write the midnight that ends a day's last programme with the start's
                    // date: a stop at or before the start is the next day's when that gives a
                    // programme of under a day; otherwise the record is wrong, and skipped.
                    constexpr qint64 Day = 24 * 3600;
                    if (stopTime + Day > startTime && stopTime + Day - startTime < Day)
                        s.programme.stop = stopTime + Day;
                    else
                        s.recordBad = true;
                }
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
    XmltvInput source(input);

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
