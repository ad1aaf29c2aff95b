/*
 * Vets a playlist address: scheme() takes the text before the first colon when it forms a valid
 * scheme name, and refusal() runs a fixed series of checks, returning the first reason that
 * applies, in Chinese, or an empty string when the address may be played.
 */
#include "listings/playlists/StreamAddress.h"

#include "listings/pages/OwnScheme.h"
#include "platform/StreamHeaders.h"
#include "platform/StreamSchemes.h"

QStringView StreamAddress::scheme(QStringView address)
{
    const qsizetype colon = address.indexOf(u':');
    // Rejects both text with no colon and text starting with one.
    if (colon <= 0)
        return {};
    const QStringView name = address.left(colon);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return {};
    }
    return name;
}

QString StreamAddress::refusal(QStringView address)
{
    if (address.trimmed().isEmpty())
        return QStringLiteral("地址为空。");
    if (hasControlCharacter(address))
        return QStringLiteral("地址含控制字符。");
    const QStringView name = scheme(address);
    if (name.isEmpty())
        return QStringLiteral("“%1”不是完整的地址（没有协议名）。").arg(address.left(200));
    // The named refusals compare the scheme lower-cased, so "FILE:" is refused like "file:".
    const QString lower = name.toString().toLower();
    if (lower == OwnScheme)
        return QStringLiteral("本程序自己的地址（%1:）不能当作流播放。").arg(lower);
    if (lower == u"file")
        return QStringLiteral("本地文件（file:）不能当作流播放。");
    if (lower == u"data")
        return QStringLiteral("内嵌数据（data:）不能当作流播放。");
    if (lower == u"javascript")
        return QStringLiteral("脚本（javascript:）不能当作流播放。");
    if (!isStreamScheme(name))
        return QStringLiteral("“%1:”不是流媒体协议（只接受 http、https、rtsp、rtmp、rtmps、rtp、udp、mms、mmsh）。").arg(lower);
    const QStringView rest = address.mid(name.size() + 1);
    if (!rest.startsWith(u"//") || rest.size() == 2 || rest[2] == u'/')
        return QStringLiteral("“%1”不是完整的地址（没有主机）。").arg(address.left(200));
    return {};
}
