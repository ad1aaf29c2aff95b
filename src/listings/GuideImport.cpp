/*
 * Reads one XMLTV file through XmltvReader as the new content of one source, inside a single
 * Import transaction. It returns the counts on success, or an error text on failure.
 */
#include "listings/GuideImport.h"

#include "listings/XmltvReader.h"

GuideImportOutcome importGuide(QIODevice &file, GuideStore &store, const GuideStore::Source &source, qint64 now,
                               const std::function<bool(qint64, int)> &progress)
{
    GuideImportOutcome outcome;
    GuideStore::Import import(store, source.address, now);
    if (!import.ok()) {
        outcome.error = QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }
    int programmes = 0;
    XmltvReader::Sink sink;
    sink.channel = [&](GuideChannel &&channel) { import.add(channel); };
    sink.programme = [&](GuideProgramme &&programme) {
        import.add(programme);
        ++programmes;
    };
    // Returning false stops the reader, either after a failed write or when the caller's callback
    // asks it to stop.
    sink.progress = [&](qint64 bytes) { return import.ok() && (!progress || progress(bytes, programmes)); };
    const XmltvReader::Result read = XmltvReader().read(file, sink);
    if (!read.ok) {
        // When a failed write stopped the read, the database error is reported instead of the
        // reader's own error.
        outcome.error = import.ok() ? read.error : QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }
    GuideStore::Source record = source;
    record.imported = now;
    record.checked = now;
    record.channels = read.channels;
    // Programmes dropped as older than a week are not counted: 1200 read with 200 dropped gives
    // 1000.
    record.programmes = read.programmes - import.dropped();
    record.skipped = read.skipped;
    if (!import.commit(record)) {
        outcome.error = QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }
    outcome.ok = true;
    outcome.channels = record.channels;
    outcome.programmes = record.programmes;
    outcome.skipped = record.skipped;
    return outcome;
}
