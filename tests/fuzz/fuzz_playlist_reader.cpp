// Fuzz target: a playlist of either form. Whatever comes in, every channel handed out has a name
// and at least one address, each a stream the reader accepts with headers a player can be given,
// and a TXT channel keeps no more addresses than its limit.
#include "listings/playlists/PlaylistReader.h"
#include "listings/playlists/StreamAddress.h"
#include "listings/playlists/TxtPlaylistParser.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    PlaylistReader::Sink sink;
    sink.channel = [](PlaylistChannel &&channel) {
        if (channel.name.isEmpty() || channel.streams.isEmpty() || channel.streams.size() > TxtPlaylistParser::StreamLimit)
            std::abort();
        for (const PlaylistStream &stream : channel.streams)
            if (!StreamAddress::refusal(stream.address).isEmpty() || !stream.headers.problem().isEmpty())
                std::abort();
    };
    const PlaylistReader::Result result = PlaylistReader().read(buffer, sink);
    if (result.refusals.size() > PlaylistReader::RefusalsKept || result.guideAddresses.size() > PlaylistReader::GuideAddressesKept)
        std::abort();
    return 0;
}
