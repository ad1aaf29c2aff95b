#include "listings/names/NameFolding.h"

#include "listings/names/ChineseVariants.h"

#include <array>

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

} // namespace

QString foldedText(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text)
        folded.append(QChar(foldLetter(c.unicode())));
    return folded;
}

QString channelNameKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (QChar c : name) {
        const char16_t folded = foldLetter(c.unicode());
        if (!isSeparator(folded))
            key.append(QChar(folded));
    }
    cutQualities(key);
    if (key.endsWith(u"频道"))
        cutWord(key, u"频道", 1);
    else
        cutWord(key, u"台", 2);
    cutWord(key, u"综合", 1);
    return key;
}
