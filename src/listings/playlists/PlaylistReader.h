#pragma once
#include "listings/playlists/PlaylistRecords.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// Reads a playlist as it streams in, of any size in constant memory, and hands out one channel at
// a time: extended M3U/M3U8 or the TXT form, told by the content and not the name, in UTF-8 or
// GBK/GB18030. Addresses that are not streams, a line over the limit and entries without an
// address are refused and counted with their reason; they never stop the reading.
class PlaylistReader
{
public:
    enum class Format { Unknown, M3u, Txt };

    struct Sink
    {
        std::function<void(PlaylistChannel &&)> channel;
        // Bytes of the input consumed so far; false stops the reading. May be empty.
        std::function<bool(qint64)> progress;
    };

    struct Refusal
    {
        qint64 line = 0;
        QString reason;

        QString text() const { return QStringLiteral("第 %1 行：%2").arg(line).arg(reason); }
    };

    struct Result
    {
        bool ok = false;
        QString error; // why the input was not read as a playlist, in Chinese
        Format format = Format::Unknown;
        QString encoding;
        QStringList guideAddresses; // from the header, every one, in order, each once
        int channels = 0;
        int refused = 0;
        QList<Refusal> refusals; // the first RefusalsKept of them
    };

    static constexpr qsizetype LineLimit = 64 * 1024;
    static constexpr qsizetype RefusalsKept = 100;
    static constexpr qsizetype GuideAddressesKept = 32;

    Result read(QIODevice &input, const Sink &sink) const;

    // Whether the first bytes of a file (a few KiB) show a playlist rather than anything else (an
    // XMLTV guide, gzip, HTML): the same judgement read() makes, for a source of either kind.
    static bool looksLikePlaylist(QByteArrayView head);
    // The guide addresses a playlist's header names, read no further than its first channel.
    static QStringList guideAddresses(QIODevice &input);
};
