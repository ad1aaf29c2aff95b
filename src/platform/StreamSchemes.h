#pragma once
#include <QLatin1StringView>
#include <QStringView>

#include <array>

// The schemes of network streams, the only addresses a media player is ever handed: never a local
// file, a page, a script or the program's own scheme.
inline constexpr std::array<QLatin1StringView, 9> StreamSchemes{
    QLatin1StringView("http"), QLatin1StringView("https"), QLatin1StringView("rtsp"),
    QLatin1StringView("rtmp"), QLatin1StringView("rtmps"), QLatin1StringView("rtp"),
    QLatin1StringView("udp"),  QLatin1StringView("mms"),   QLatin1StringView("mmsh")};

inline bool isStreamScheme(QStringView scheme)
{
    for (QLatin1StringView known : StreamSchemes)
        if (scheme.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
