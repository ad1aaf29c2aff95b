// Fuzz target: any text as an XMLTV time. A zone text that is a path never gives a time, and
// every time lies within its date's reach.
#include "listings/reading/XmltvTime.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto time = parseXmltvTime(text);
    if (!time)
        return 0;
    if (text.contains("/.") || text.contains("./") || text.contains(" /") || text.contains("//"))
        std::abort();
    // Years 1 to 9999, a day either side for the zones' oldest local mean times.
    constexpr qint64 Earliest = -62135596800 - 86400, Latest = 253402300799 + 86400;
    if (*time < Earliest || *time > Latest)
        std::abort();
    return 0;
}
