#pragma once
#include "listings/reading/ListingsCounts.h"
#include "listings/reading/XmltvRecords.h"

#include <QString>

#include <functional>

class QIODevice;

// Reads an XMLTV file as it streams in, plain or gzip-compressed (told by its first bytes), in
// the encoding its declaration names (GBK, GB2312 and GB18030 included), and hands out one
// channel or programme at a time; nothing of the document is kept beyond the record at hand.
// A hostile file gets nowhere: no external entity or DTD is fetched, entity expansion is capped,
// and the parser's memory and every text kept are bounded.
class XmltvReader
{
public:
    struct Sink
    {
        std::function<void(XmltvChannel &&)> channel;
        std::function<void(XmltvProgramme &&)> programme;
        // Bytes of the input consumed so far; false stops the reading.
        std::function<bool(qint64)> progress;
    };

    struct Result : ListingsCounts
    {
        bool ok = false;
        QString error;        // why the file was refused, in Chinese, with line and column
        qint64 line = 0;
        qint64 column = 0;
    };

    // The parser may hold this much memory at most; a longer token (a huge attribute) fails.
    static constexpr qint64 ParserMemoryLimit = 32 * 1024 * 1024;
    // A text of a record longer than this makes the record bad.
    static constexpr qsizetype TextLimit = 64 * 1024;

    Result read(QIODevice &input, const Sink &sink) const;
};
