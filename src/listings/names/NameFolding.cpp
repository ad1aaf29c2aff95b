#include "listings/names/NameFolding.h"

#include "listings/names/ChineseVariants.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

char16_t foldLetter(char16_t c)
{
    if (c >= 0xff01 && c <= 0xff5e)
        c = char16_t(c - 0xfee0); // full-width forms
    else if (c == 0x3000)
        c = u' ';
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return simplifiedChinese(QChar(c).toLower().unicode());
}

bool isSeparator(char16_t c)
{
    switch (c) {
    case u' ': case u'\t': case u'\r': case u'\n': case u'-': case u'_': case u'.': case 0x00a0:
    case u'(': case u')': case u'[': case u']':
    case 0x00b7: case 0x2027: case 0x30fb: case 0xff65: // middle dots
    case 0x2212: case 0x3010: case 0x3011: case 0x3014: case 0x3015: // minus, 【】〔〕
        return true;
    default:
        return c >= 0x2010 && c <= 0x2015; // hyphens and dashes
    }
}

bool isLatinLetter(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// Longer spellings before the shorter ones they end with.
constexpr std::array<std::u16string_view, 10> qualities{u"超高清", u"高清", u"标清", u"超清", u"uhd",
                                                          u"fhd", u"hd", u"sd", u"4k", u"8k"};

bool endsWithQuality(QStringView key)
{
    for (std::u16string_view quality : qualities)
        if (key.endsWith(QStringView(quality)))
            return true;
    return false;
}

// Cuts the picture's description off the end, as long as there is one; stops at one that is
// part of the name.
void cutQualities(QString &key)
{
    for (bool cut = true; cut;) {
        cut = false;
        for (std::u16string_view q : qualities) {
            const QStringView quality(q);
            if (!key.endsWith(quality))
                continue;
            const QStringView rest = QStringView(key).chopped(quality.size());
            if (rest.isEmpty())
                return;
            const bool mayNameTheChannel = quality != u"hd" && quality != u"sd" && quality.front().unicode() < 0x80;
            if (mayNameTheChannel && isLatinLetter(rest.back()) && !endsWithQuality(rest))
                return;
            key.chop(quality.size());
            cut = true;
            break;
        }
    }
}

void cutWord(QString &key, QStringView word, qsizetype shortestRest)
{
    if (key.endsWith(word) && key.size() - word.size() >= shortestRest)
        key.chop(word.size());
}

// Letters of any script, digits and the plus of CCTV-5+; spaces, dashes, brackets, dots and
// decorations (♢, ★, emoji) say nothing of which channel it is.
bool keptInKey(QChar c)
{
    return c.isLetterOrNumber() || c == u'+';
}

// `bracketed`: also the picture's words (HD, 4K), which unbracketed may be part of the name (CCTV 4K).
bool isMarkWord(QStringView word, bool bracketed)
{
    static const QStringList marks{u"hd"_s, u"sd"_s, u"fhd"_s, u"uhd"_s, u"4k"_s, u"8k"_s, u"hdr"_s,
                                   u"geo-blocked"_s, u"geoblocked"_s, u"geo"_s, u"blocked"_s, u"not"_s,
                                   u"24/7"_s, u"backup"_s, u"test"_s, u"高清"_s, u"标清"_s, u"超清"_s,
                                   u"超高清"_s, u"备用"_s, u"测试"_s, u"蓝光"_s, u"hevc"_s, u"h265"_s, u"h264"_s};
    if (bracketed && marks.contains(word))
        return true;
    // 1080p, 720p, 2160p, 1080i, 50fps
    qsizetype digits = 0;
    while (digits < word.size() && word.at(digits).isDigit())
        ++digits;
    const QStringView rest = word.mid(digits);
    return digits >= 2 && (rest == u"p" || rest == u"i" || rest == u"fps" || rest == u"p50" || rest == u"p60");
}

// A bracketed part that only describes the picture or the line, (1080p) [Geo-blocked] [Not 24/7],
// and such words at the end without brackets.
QString withoutMarks(QString text)
{
    static const QString opening = u"([【〔"_s;
    static const QString closing = u")]】〕"_s;
    auto allMarks = [](QStringView inside) {
        bool any = false;
        for (QStringView word : inside.split(u' ', Qt::SkipEmptyParts)) {
            word = word.trimmed();
            while (!word.isEmpty() && (word.back() == u',' || word.back() == u'/' || word.back() == u'|'))
                word.chop(1);
            if (word.isEmpty())
                continue;
            if (!isMarkWord(word, true))
                return false;
            any = true;
        }
        return any;
    };
    static const QRegularExpression openings(u"[(\\[【〔]"_s);
    for (qsizetype open = 0; (open = text.indexOf(openings, open)) >= 0;) {
        const qsizetype close = text.indexOf(closing.at(opening.indexOf(text.at(open))), open + 1);
        if (close < 0)
            break;
        if (allMarks(QStringView(text).mid(open + 1, close - open - 1)))
            text.remove(open, close - open + 1);
        else
            open = close + 1;
    }
    // Unbracketed at the end: CCTV1 1080P, 湖南卫视 4K 50fps.
    for (;;) {
        const QString trimmed = text.trimmed();
        const qsizetype space = trimmed.lastIndexOf(u' ');
        if (space <= 0 || !isMarkWord(QStringView(trimmed).mid(space + 1), false))
            return trimmed;
        text = trimmed.left(space);
    }
}

// Long and short names of one language, as CGTN's channels are written both ways.
constexpr std::pair<std::u16string_view, std::u16string_view> languages[]{
    {u"西班牙语", u"西语"}, {u"阿拉伯语", u"阿语"}, {u"俄罗斯语", u"俄语"}, {u"法兰西语", u"法语"}};

// CGTN英语 and CGTN English are CGTN: English is what a Latin name goes without.
void cutEnglish(QString &key)
{
    for (QStringView word : {QStringView(u"英语"), QStringView(u"english")})
        if (key.endsWith(word) && key.size() > word.size() && isLatinLetter(key.at(key.size() - word.size() - 1))) {
            key.chop(word.size());
            return;
        }
}

// A province before a channel of its own name: 吉林延边卫视 is 延边卫视, 北京卡酷少儿 卡酷少儿.
void cutProvince(QString &key)
{
    static const QStringList provinces{
        u"北京"_s, u"天津"_s, u"上海"_s, u"重庆"_s, u"河北"_s, u"山西"_s, u"辽宁"_s, u"吉林"_s,
        u"黑龙江"_s, u"江苏"_s, u"浙江"_s, u"安徽"_s, u"福建"_s, u"江西"_s, u"山东"_s, u"河南"_s,
        u"湖北"_s, u"湖南"_s, u"广东"_s, u"海南"_s, u"四川"_s, u"贵州"_s, u"云南"_s, u"陕西"_s,
        u"甘肃"_s, u"青海"_s, u"内蒙古"_s, u"广西"_s, u"西藏"_s, u"宁夏"_s, u"新疆"_s};
    static const QStringList ownNames{u"卫视"_s, u"卡通"_s, u"少儿"_s};
    for (const QString &province : provinces) {
        if (!key.startsWith(province))
            continue;
        const QStringView rest = QStringView(key).mid(province.size());
        for (const QString &own : ownNames)
            if (rest.endsWith(own) && rest.size() - own.size() >= 2) {
                key.remove(0, province.size());
                return;
            }
        return;
    }
}

} // namespace

QString foldedText(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text)
        folded.append(QChar(foldLetter(c.unicode())));
    return folded;
}

QString exactNameKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (QChar c : name) {
        const char16_t folded = foldLetter(c.unicode());
        if (!isSeparator(folded))
            key.append(QChar(folded));
    }
    return key;
}

namespace {

// The name with its marks, decorations and padding gone, and languages spelt one way.
QString unmarkedKey(QStringView name)
{
    const QString folded = withoutMarks(foldedText(name));
    QString key;
    key.reserve(folded.size());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QChar c = folded.at(i);
        if (!keptInKey(c))
            continue;
        // Zero-padded numbers: CCTV-01 is CCTV-1.
        if (c == u'0' && (key.isEmpty() || !key.back().isDigit()) && i + 1 < folded.size() && folded.at(i + 1).isDigit())
            continue;
        key.append(c);
    }
    for (const auto &[longForm, shortForm] : languages)
        key.replace(QStringView(longForm).toString(), QStringView(shortForm).toString());
    return key;
}

} // namespace

QString plainNameKey(QStringView name)
{
    QString key = unmarkedKey(name);
    cutEnglish(key);
    cutProvince(key);
    return key;
}

QString channelNameKey(QStringView name)
{
    QString key = unmarkedKey(name);
    cutQualities(key);
    cutEnglish(key);
    cutQualities(key);
    if (key.endsWith(u"频道"))
        cutWord(key, u"频道", 1);
    else
        cutWord(key, u"台", 2);
    cutWord(key, u"综合", 1);
    cutProvince(key);
    return key;
}
