// Fuzz target: any bytes as the answer of a guide asked per channel and day. An answer past the
// limits is refused; otherwise every programme handed out has a title within the text limit, a
// stop after its start when it has one, and a day holds at most the cap.
#include "listings/reading/JsonGuideReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    int handed = 0;
    const auto result = JsonGuideReader::read(answer, QStringLiteral("CCTV1"), QDate(2026, 12, 14), QStringLiteral("id"),
                                              [&](XmltvProgramme &&p) {
                                                  ++handed;
                                                  if (p.title.isEmpty() || p.title.size() > JsonGuideReader::TextLimit
                                                      || p.desc.size() > JsonGuideReader::TextLimit || p.channel != u"id"
                                                      || (p.stop && *p.stop <= p.start))
                                                      std::abort();
                                              });
    if (handed != result.programmes || handed > JsonGuideReader::ProgrammesPerDay || (!result.ok && handed > 0))
        std::abort();
    return 0;
}
