#pragma once
#include <QString>
#include <QStringView>

// Which addresses of a playlist are streams that may reach a player: http, https, rtsp, rtmp(s),
// rtp, udp and mms(h) only. A local file, data, a script, the program's own pages, a relative or
// schemeless text and anything with a control character are refused.
class StreamAddress
{
public:
    // Why the text is not a stream address, in a sentence; empty when it is one.
    static QString refusal(QStringView address);
    static bool isStream(QStringView address) { return refusal(address).isEmpty(); }
    // The scheme before the first ":", when the text starts with one (letters first); else empty.
    static QStringView scheme(QStringView address);
};
