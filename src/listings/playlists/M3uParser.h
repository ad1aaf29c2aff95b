#pragma once
#include "listings/playlists/PlaylistRecords.h"

#include <optional>

// Extended M3U, line by line: the #EXTM3U header (its guide addresses, x-tvg-url or url-tvg,
// several separated by commas, and catch-up settings for every channel), #EXTINF with its
// attributes and the name after the first comma outside quotes, #EXTGRP, #EXTVLCOPT's user agent
// and referrer, #EXTHTTP's headers, then the address. A plain list of addresses is read too.
class M3uParser
{
public:
    explicit M3uParser(const PlaylistOutput &output) : m_output(output) {}

    void line(const QString &text, qint64 number);
    void finish();

private:
    void header(QStringView text, qint64 number);
    void address(QStringView text, qint64 number);

    const PlaylistOutput &m_output;
    std::optional<PlaylistChannel> m_entry; // an #EXTINF waiting for its address
    StreamHeaders m_options;                 // #EXTVLCOPT and #EXTHTTP headers for the next address
    CatchupSettings m_defaultCatchup;
};
