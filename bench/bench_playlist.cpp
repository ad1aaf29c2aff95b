// The playlist reader's figures: a playlist of 100,000 channels, made in a temporary file as
// playlists come (attributes, catch-up, headers, Chinese names and groups), read three times.
// Prints "RESULT name value" lines: the median time of a read and the most resident memory a read
// added; then the same for the playlist read into the store and matched against a guide of 1,000
// channels (the import as the updater runs it).
#include "listings/names/ChannelNameRules.h"
#include "listings/playlists/PlaylistReader.h"
#include "listings/store/ListingsStore.h"
#include "listings/store/StreamTable.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/PlaylistImport.h"

#include <QBuffer>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Both the count of channels written and the count each read and each import must report; any
// other count ends the run with 1.
constexpr int Channels = 100000;

// Returns the number after the key on its line in kB, e.g. "VmRSS:   123456 kB" gives 123456; 0
// when the file cannot be opened or no line starts with the key.
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// The peak resident size starts again from the present one (Linux's clear_refs "5").
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // When the file cannot be opened nothing is reset, and VmHWM then still holds the process's
    // earlier peak.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Each channel has its information line and its address; every tenth also gets two option lines,
// every seventh a "|" header suffix on its address, groups cycle through six and hosts through 50.
// False when the file cannot be opened or reports an error.
bool writePlaylist(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#EXTM3U x-tvg-url=\"http://epg.example.cn/e.xml.gz,http://epg.example.cn/backup.xml\" catchup=\"append\" "
               "catchup-days=\"7\"\n");
    const char *groups[] = {"央视频道", "卫视频道", "地方频道", "体育", "Movies", "News"};
    QByteArray block;
    for (int i = 0; i < Channels; ++i) {
        const QByteArray n = QByteArray::number(i);
        block += "#EXTINF:-1 tvg-id=\"ch" + n + ".example.cn\" tvg-name=\"频道" + n + "\" tvg-logo=\"http://logo.example.cn/"
            + n + ".png\" group-title=\"" + groups[i % 6] + "\" catchup-source=\"?playseek=${(b)yyyyMMddHHmmss}-${(e)yyyyMMddHHmmss}\","
            + "频道 " + n + " 高清\n";
        if (i % 10 == 0)
            block += "#EXTVLCOPT:http-user-agent=Mozilla/5.0 (X11; Linux x86_64)\n#EXTVLCOPT:http-referrer=http://www.example.cn/\n";
        block += "http://stream" + QByteArray::number(i % 50) + ".example.cn:8080/live/" + n + "/index.m3u8?token=abcdef0123456789";
        if (i % 7 == 0)
            block += "|User-Agent=okhttp%2F4.9&Origin=http%3A%2F%2Fwww.example.cn";
        block += '\n';
        // Writes in chunks once past 256 KiB, so the buffer stays near that size; the last partial
        // chunk is written after the loop.
        if (block.size() > 256 * 1024) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    return file.error() == QFile::NoError;
}

constexpr int GuideChannels = 1000;

// A guide of 1,000 channels, a third met by the playlist's tvg-ids, a third by its tvg-names and
// the rest by none; one programme each.
QByteArray guideFile()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int i = 0; i < GuideChannels; ++i) {
        // n = i × 97: i = 3 gives id "ch291.example.cn", the playlist's tvg-id for channel 291; i
        // = 1 gives id "g1" with the tvg-name form for 97; i = 2 matches neither. The largest n,
        // 999 × 97 = 96,903, is below Channels, so every id or name used exists in the playlist.
        const QByteArray n = QByteArray::number(i * 97);
        const QByteArray id = i % 3 == 0 ? "ch" + n + ".example.cn" : "g" + QByteArray::number(i);
        const QByteArray name = i % 3 == 1 ? "频道" + n : "另一台 " + QByteArray::number(i);
        xml += "<channel id=\"" + id + "\"><display-name>" + name + "</display-name></channel>\n";
        xml += "<programme channel=\"" + id + "\" start=\"20261213100000 +0800\" stop=\"20261213110000 +0800\"><title>t</title></programme>\n";
    }
    return xml + "</tv>\n";
}

// The playlist read into a store holding that guide and matched, three times: the median time
// and the most resident memory added; 1 when it fails.
int matchRows(const QString &playlist, const QString &storePath)
{
    // The same rules serve the guide's import and each playlist import.
    const ChannelNameRules rules;
    ListingsStore store(storePath);
    QBuffer guide;
    guide.setData(guideFile());
    guide.open(QIODevice::ReadOnly);
    ListingsStore::Source source;
    source.address = QStringLiteral("http://epg.example.cn/e.xml");
    const qint64 now = 1797166800;
    // The guide goes in once, before any timing; a failed open or import ends with 1.
    if (!store.open() || !importListings(guide, store, source, now, {}, &rules).ok) {
        std::fprintf(stderr, "bench_playlist: the guide was not imported\n");
        return 1;
    }
    std::vector<double> times;
    std::vector<double> cpu;
    long addedKiB = 0;
    // The same source object is reused, now with the playlist's address, for the three imports
    // below.
    source.address = QStringLiteral("http://iptv.example.cn/list.m3u");
    // User plus system CPU time of the whole process, every thread included, in ms.
    auto cpuMs = [] {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
    };
    for (int run = 0; run < 3; ++run) {
        QFile input(playlist);
        input.open(QIODevice::ReadOnly);
        // Present size, then peak reset, so VmHWM minus this is what the import added; the largest
        // over the three runs is kept.
        const long before = statusKiB("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        const double cpuBefore = cpuMs();
        const PlaylistImportOutcome outcome = importPlaylist(input, store, source, now, rules);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - cpuBefore);
        addedKiB = std::max(addedKiB, statusKiB("VmHWM:") - before);
        // The import must report every channel written, not just succeed.
        if (!outcome.ok || outcome.entries != Channels) {
            std::fprintf(stderr, "bench_playlist: imported %d of %d channels: %s\n", outcome.entries, Channels,
                         qPrintable(outcome.error));
            return 1;
        }
    }
    // The exit status is 0 only when at least one guide channel ended up with a watchable stream.
    const int matched = int(store.streams()->watchable().size());
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    // A line starting with "#" carries the context; only "RESULT" lines hold the figures.
    std::printf("# %d channels matched against %d, %d guide channels with a stream; %.0f ms of CPU time\n", Channels,
                GuideChannels, matched, cpu[cpu.size() / 2]);
    std::printf("RESULT playlist_match_ms %.1f\n", times[times.size() / 2]);
    std::printf("RESULT playlist_match_rss_added_mib %.2f\n", double(addedKiB) / 1024.0);
    return matched > 0 ? 0 : 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channels.m3u"));
    // No temporary folder or a failed write ends the run with 1 before any reading.
    if (!dir.isValid() || !writePlaylist(path)) {
        std::fprintf(stderr, "bench_playlist: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::vector<double> times;
    long addedKiB = 0;
    // Kept outside the loop so the last run's counts are printed after it.
    PlaylistReader::Result result;
    for (int run = 0; run < 3; ++run) {
        QFile input(path);
        input.open(QIODevice::ReadOnly);
        qint64 channels = 0;
        // Only channels are counted; the sink's second callback is left empty.
        PlaylistReader::Sink sink{[&](PlaylistChannel &&) { ++channels; }, {}};
        const long before = statusKiB("VmRSS:");
        resetPeak();
        QElapsedTimer t;
        t.start();
        result = PlaylistReader().read(input, sink);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        addedKiB = std::max(addedKiB, statusKiB("VmHWM:") - before);
        if (!result.ok || channels != Channels) {
            std::fprintf(stderr, "bench_playlist: read %lld of %d channels: %s\n", qint64(channels), Channels,
                         qPrintable(result.error));
            return 1;
        }
    }
    // Three samples sorted, so the median is the middle one at index 1.
    std::sort(times.begin(), times.end());
    std::printf("# %d channels, %d refused, %.1f MB of playlist\n", result.channels, result.refused,
                double(QFile(path).size()) / 1e6);
    std::printf("RESULT playlist_read_ms %.1f\n", times[times.size() / 2]);
    std::printf("RESULT playlist_peak_rss_added_mib %.2f\n", double(addedKiB) / 1024.0);
    // The program's exit status is the match step's: 0, or 1 on failure or no matches.
    return matchRows(path, dir.filePath(QStringLiteral("guide.sqlite")));
}
