// Fuzz target: a catch-up style and template, a channel's address and a programme's times. A
// replay address that comes out is a stream the reader would accept, never a file or one of the
// program's own addresses, and never far longer than what it was made of.
#include "listings/playlists/CatchupAddress.h"
#include "listings/playlists/StreamAddress.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 16)
        return 0;
    qint64 times[2];
    std::memcpy(times, data, sizeof times);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 16, qsizetype(size - 16));
    // style \n template \n address
    const QStringList parts = text.split(u'\n');
    CatchupSettings catchup;
    catchup.style = parts.value(0).left(32).toLower();
    catchup.source = parts.value(1);
    catchup.days = 7;
    const QString address = parts.value(2);
    const qint64 now = 1797166800;
    const qint64 start = now - qint64(quint64(times[0]) % (8 * 86400));
    const qint64 stop = start + qint64(quint64(times[1]) % (2 * 86400));
    const CatchupAddress::Result result = CatchupAddress(QTimeZone(QByteArrayLiteral("Asia/Shanghai"))).build(catchup, address, start, stop, now);
    if (result.ok()) {
        if (!StreamAddress::refusal(result.address).isEmpty())
            std::abort();
        if (result.address.size() > 64 * (catchup.source.size() + address.size() + 64))
            std::abort();
    }
    return 0;
}
