#include "listings/updating/JsonGuideImport.h"

#include "listings/reading/JsonGuideReader.h"
#include "listings/updating/JsonGuideCache.h"

#include <QSet>

#include <vector>

XmltvReader::Result readJsonGuide(const QString &cacheFile, const XmltvReader::Sink &sink)
{
    XmltvReader::Result result;
    QString channel;     // the name whose answers are being read (the file keeps a name's days together)
    bool declared = false;
    QSet<qint64> starts; // of the channel's programmes handed out
    qint64 bytes = 0;
    bool cancelled = false;
    std::vector<XmltvProgramme> day;
    JsonGuideCache::read(cacheFile, [&](const QString &name, QDate date, qint64, const QByteArray &answer) {
        bytes += answer.size();
        if (sink.progress && !sink.progress(bytes)) {
            cancelled = true;
            return false;
        }
        if (name != channel) {
            channel = name;
            declared = false;
            starts.clear();
        }
        if (answer.isEmpty())
            return true;
        day.clear();
        const XmltvReader::Result read = JsonGuideReader::read(answer, name, date, name,
                                                               [&](XmltvProgramme &&p) { day.push_back(std::move(p)); });
        // Answers that cannot be read were not kept; one that is now (a file of an older reader)
        // counts as nothing.
        if (!read.ok)
            return true;
        result.skipped += read.skipped;
        for (XmltvProgramme &p : day) {
            if (starts.contains(p.start))
                continue;
            if (!declared) {
                declared = true;
                ++result.channels;
                if (sink.channel)
                    sink.channel(XmltvChannel{name, {name}, {}, {}});
            }
            starts.insert(p.start);
            ++result.programmes;
            if (sink.programme)
                sink.programme(std::move(p));
        }
        return true;
    });
    if (cancelled) {
        result.error = QStringLiteral("已取消。");
        return result;
    }
    result.ok = true;
    return result;
}
