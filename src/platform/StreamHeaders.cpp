/*
 * Checks a stream's headers before they reach a media player. problem() tests the count and total
 * size first, then the user agent, then the referrer, then each other header in list order. It
 * returns only the first fault it finds.
 */
#include "platform/StreamHeaders.h"

bool hasControlCharacter(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Besides the C0 controls, DEL and the C1 controls, this rejects the line and paragraph
        // separators, the left-to-right and right-to-left marks, and the bidi embedding and
        // isolate controls.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0x200e || u == 0x200f
            || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

bool isHeaderName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum && !QStringView(u"!#$%&'*+-.^_`|~").contains(c))
            return false;
    }
    return true;
}

qsizetype StreamHeaders::size() const
{
    // This counts UTF-16 code units rather than encoded bytes, so MaxBytes is compared against
    // characters.
    qsizetype total = userAgent.size() + referrer.size();
    for (const auto &[name, value] : others)
        total += name.size() + value.size();
    return total;
}

QString StreamHeaders::problem() const
{
    if (others.size() > MaxOthers)
        return QStringLiteral("请求头太多（最多 %1 个）。").arg(MaxOthers);
    if (size() > MaxBytes)
        return QStringLiteral("请求头太长（合计最多 %1 KiB）。").arg(MaxBytes / 1024);
    if (hasControlCharacter(userAgent))
        return QStringLiteral("User-Agent 含控制字符（如换行）。");
    if (hasControlCharacter(referrer))
        return QStringLiteral("Referer 含控制字符（如换行）。");
    for (const auto &[name, value] : others) {
        if (!isHeaderName(name))
            return QStringLiteral("请求头名称“%1”无效。").arg(name.left(64));
        if (hasControlCharacter(value))
            return QStringLiteral("请求头“%1”的值含控制字符（如换行）。").arg(name);
    }
    return {};
}
