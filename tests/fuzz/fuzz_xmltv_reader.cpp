// Fuzz target: any bytes, plain or gzip, through the XMLTV reader from memory.
#include "listings/reading/XmltvReader.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer input;
    input.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    input.open(QIODevice::ReadOnly);
    int channels = 0, programmes = 0;
    XmltvReader::Sink sink;
    sink.channel = [&](XmltvChannel &&channel) {
        ++channels;
        if (channel.id.isEmpty() || channel.names.isEmpty())
            std::abort();
    };
    sink.programme = [&](XmltvProgramme &&programme) {
        ++programmes;
        if (programme.channel.isEmpty() || programme.title.isEmpty()
            || programme.title.size() > XmltvReader::TextLimit || (programme.stop && *programme.stop <= programme.start))
            std::abort();
    };
    const XmltvReader::Result result = XmltvReader().read(input, sink);
    // What was handed out is what is counted; a refusal always says why.
    if (channels != result.channels || programmes != result.programmes || result.ok == !result.error.isEmpty())
        std::abort();
    return 0;
}
