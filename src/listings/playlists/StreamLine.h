#pragma once
#include "listings/playlists/PlaylistRecords.h"

#include <QStringView>

// A playlist's address as written: the address, then perhaps "|User-Agent=…&Referer=…" (values
// URL-encoded) with the headers it needs, which win over those given before it (#EXTVLCOPT).
class StreamLine
{
public:
    struct Parsed
    {
        PlaylistStream stream;
        QString refusal; // why the address or its headers cannot be used; empty when they can
    };

    static Parsed parse(QStringView text, const StreamHeaders &given = {});
};
