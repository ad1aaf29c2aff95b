/*
 * Example: "ＣＣＴＶ５ 高清" becomes "cctv5". Full-width forms are shifted down by 0xfee0, separators are
 * dropped, and letters are lowered. Each of 高清, 标清, hd and sd is then cut once, in that order,
 * unless it is the whole key.
 */
#include "listings/channels/ChannelNames.h"

QString channelKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (QChar c : name) {
        char16_t u = c.unicode();
        if (u >= 0xff01 && u <= 0xff5e)
            u = char16_t(u - 0xfee0);
        if (u == ' ' || u == '-' || u == '_' || u == '.' || u == 0x3000 || u == 0x00b7 || u == 0x2010 || u == 0x2013
            || u == 0x2014 || u == '\t')
            continue;
        key.append(QChar(u).toLower());
    }
    for (const QString &suffix : {QStringLiteral("高清"), QStringLiteral("标清"), QStringLiteral("hd"), QStringLiteral("sd")})
        if (key.size() > suffix.size() && key.endsWith(suffix))
            key.chop(suffix.size());
    return key;
}
