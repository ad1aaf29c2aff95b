/*
 * Reads a playlist through PlaylistReader, hands each parsed channel to a StreamImport opened on
 * the store for the source's address, then commits a copy of the source record with fresh times
 * and counts. The importer's state is checked before the read, after it and at commit. Any failure
 * returns at once with only the error text set.
 */
#include "listings/updating/PlaylistImport.h"

#include "listings/playlists/PlaylistReader.h"
#include "listings/store/StreamImport.h"

PlaylistImportOutcome importPlaylist(QIODevice &file, ListingsStore &store, const ListingsStore::Source &source,
                                     qint64 now, const ChannelNameRules &rules,
                                     const std::function<bool(qint64, int)> &progress)
{
    PlaylistImportOutcome outcome;
    StreamImport import(store, source.address, rules);
    if (!import.ok()) {
        outcome.error = QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }
    // One thread is enough: a playlist's rows are few and short beside a guide's programmes.
    int channels = 0;
    bool cancelled = false;
    PlaylistReader::Sink sink;
    sink.channel = [&](PlaylistChannel &&channel) {
        import.add(channel);
        ++channels;
    };
    sink.progress = [&](qint64 bytes) {
        // Cancels when the store has failed or the caller's callback says stop; with no callback,
        // only a store failure stops the read.
        cancelled = !import.ok() || (progress && !progress(bytes, channels));
        return !cancelled;
    };
    const PlaylistReader::Result read = PlaylistReader().read(file, sink);
    if (!read.ok || !import.ok()) {
        // A store failure outranks the reader's own error text.
        outcome.error = !import.ok() ? QStringLiteral("无法写入节目单数据库。") : read.error;
        return outcome;
    }
    ListingsStore::Source record = source;
    record.imported = now;
    record.checked = now;
    record.counts = {read.channels, 0, read.refused};
    if (!import.commit(record)) {
        outcome.error = QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }
    outcome.ok = true;
    // Told apart from the guide's channels: entries, and how many of them the guide has.
    outcome.entries = read.channels;
    outcome.matched = import.matched();
    outcome.skipped = read.refused;
    outcome.guideAddresses = read.guideAddresses;
    return outcome;
}
