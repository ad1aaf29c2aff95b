// Fuzz target: any address given to the program's own scheme. What reads as a request is wholly
// one: made into its address again, it reads as the same request, and that address is ours.
#include "listings/pages/OwnAddress.h"
#include "listings/pages/OwnScheme.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QUrl &url : {QUrl::fromEncoded(bytes), QUrl(QString::fromUtf8(bytes))}) {
        const std::optional<OwnRequest> request = OwnAddress::parse(url);
        if (!request)
            continue;
        const QUrl again = OwnAddress::of(*request);
        if (again.scheme() != OwnScheme)
            std::abort();
        const std::optional<OwnRequest> reread = OwnAddress::parse(again);
        if (!reread || !(*reread == *request))
            std::abort();
    }
    return 0;
}
