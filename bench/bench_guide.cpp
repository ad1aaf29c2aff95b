// The guide's figures for one XMLTV file, or for two sources of one guide merged (the second file's
// channels are the first's, its programmes at other times): the import as the program runs it (the updater on its
// worker thread, the event loop ticking every 10 ms beside it and making a channel's page every
// tenth tick), the memory it adds, then the pages made from the store. Prints one JSON object.
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsUpdater.h"
#include "listings/reading/XmltvReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// This thread's time on a core and its time waiting for one (ready to run), in µs, from the
// scheduler's accounts: a gap between ticks is then the thread's own work, the machine's load,
// or the thread blocked.
struct ThreadTimes
{
    qint64 ran = 0;
    qint64 waited = 0;
};
ThreadTimes threadTimes()
{
    static const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    char text[128] = {};
    if (file < 0 || pread(file, text, sizeof text - 1, 0) <= 0)
        return {};
    long long ran = 0, waited = 0;
    std::sscanf(text, "%lld %lld", &ran, &waited);
    return {ran / 1000, waited / 1000};
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename F> double medianMs(int runs, F work, double *worst = nullptr)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (worst)
        *worst = times.back();
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_guide FILE [day yyyy-mm-dd [SECOND_SOURCE [PLAYLIST]]]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QDate day = argc > 2 ? QDate::fromString(QString::fromLatin1(argv[2]), Qt::ISODate) : QDate(2026, 12, 13);
    QStringList files{file};
    if (argc > 3)
        files << QString::fromLocal8Bit(argv[3]);
    // A playlist imported after the guide, the user's writes going on during that import too.
    const QString playlist = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    bool playlistStarted = false;
    const qint64 now = QDateTime(day, QTime(20, 0)).toSecsSinceEpoch();
    QTemporaryDir dir;
    // BENCH_GUIDE_STORE names a store to keep: when it holds a guide already, only the pages are
    // measured on it (for working on the queries without importing again).
    const QString kept = qEnvironmentVariable("BENCH_GUIDE_STORE");
    const QString storePath = kept.isEmpty() ? dir.filePath(QStringLiteral("guide.sqlite")) : kept;
    QJsonObject out;
    const bool pagesOnly = !kept.isEmpty() && QFile::exists(kept);

    if (!pagesOnly) {
        // The reading alone, nothing stored: how much of the import is the parser's.
        QElapsedTimer t;
        t.start();
        for (const QString &each : files) {
            QFile input(each);
            input.open(QIODevice::ReadOnly);
            XmltvReader::Sink sink{[](XmltvChannel &&) {}, [](XmltvProgramme &&) {}, [](qint64) { return true; }};
            XmltvReader().read(input, sink);
        }
        out[QStringLiteral("read_only_ms")] = double(t.nsecsElapsed()) / 1e6;
    }
    if (!pagesOnly) {
        const long before = residentKiB();
        ListingsUpdater updater(ListingsUpdater::Settings{storePath, dir.filePath(QStringLiteral("cache")), [now] { return now; }});
        // The user-interface thread reads the guide meanwhile, as the program's pages do: its own
        // connection, opened before the update starts (as the program's check at start does).
        ListingsStore uiStore(storePath);
        uiStore.open();
        ListingsPages uiPages(ListingsPages::Context{[&uiStore] { return &uiStore; }, [day] { return day; }, [now] { return now; }});
        int ticks = 0;
        qint64 slowestUiPage = 0;
        bool favourite = false;
        int userWrites = 0;
        qint64 slowestUserWrite = 0;
        QElapsedTimer clock;
        qint64 lastTick = 0, largestGap = 0;
        ThreadTimes lastTimes = threadTimes(), largestGapTimes;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 t = clock.elapsed();
            const ThreadTimes times = threadTimes();
            if (t - lastTick > largestGap) {
                largestGap = t - lastTick;
                largestGapTimes = {times.ran - lastTimes.ran, times.waited - lastTimes.waited};
            }
            lastTick = t;
            lastTimes = times;
            // The user's own writes go on meanwhile: ☆ on a channel and off again, twice a second
            // (refused while the guide has no such channel yet, in the first import).
            if (ticks % 50 == 25) {
                QElapsedTimer write;
                write.start();
                const bool done = uiStore.setFavourite(QStringLiteral("ch0.tv.cn"), !favourite);
                const qint64 took = write.nsecsElapsed();
                if (done) {
                    favourite = !favourite;
                    ++userWrites;
                    slowestUserWrite = std::max(slowestUserWrite, took);
                }
            }
            if (++ticks % 10 == 0) {
                QElapsedTimer page;
                page.start();
                uiPages.render(OwnAddress::of(ChannelDayRequest{.channel = QStringLiteral("ch0.tv.cn"), .day = day}));
                slowestUiPage = std::max(slowestUiPage, page.nsecsElapsed());
            }
        });
        qint64 playlistFrom = 0;
        auto guideFigures = [&] {
            out[QStringLiteral("ui_largest_gap_ms")] = double(largestGap);
            out[QStringLiteral("ui_page_worst_ms")] = double(slowestUiPage) / 1e6;
            out[QStringLiteral("ui_largest_gap_ran_ms")] = double(largestGapTimes.ran) / 1000;
            out[QStringLiteral("ui_largest_gap_waited_ms")] = double(largestGapTimes.waited) / 1000;
            out[QStringLiteral("import_added_peak_mib")] = double(peakKiB() - before) / 1024.0;
        };
        QObject::connect(&updater, &ListingsUpdater::finished, [&](const QString &text, bool) {
            if (playlistStarted) {
                out[QStringLiteral("playlist_import_ms")] = double(clock.nsecsElapsed() - playlistFrom) / 1e6;
                out[QStringLiteral("playlist_outcome")] = text;
                return;
            }
            out[QStringLiteral("import_ms")] = double(clock.nsecsElapsed()) / 1e6;
            out[QStringLiteral("outcome")] = text;
        });
        QObject::connect(&updater, &ListingsUpdater::searchIndexReady, [&] {
            if (playlistStarted || playlist.isEmpty()) {
                if (!playlistStarted)
                    out[QStringLiteral("index_ms")] = double(clock.nsecsElapsed()) / 1e6;
                app.quit();
                return;
            }
            out[QStringLiteral("index_ms")] = double(clock.nsecsElapsed()) / 1e6;
            // The guide's figures are the guide's alone.
            guideFigures();
            playlistStarted = true;
            playlistFrom = clock.nsecsElapsed();
            updater.update({playlist});
        });
        clock.start();
        ticker.start();
        updater.update(files);
        app.exec();
        if (!playlistStarted)
            guideFigures();
        out[QStringLiteral("user_writes")] = userWrites;
        out[QStringLiteral("user_write_worst_ms")] = double(slowestUserWrite) / 1e6;
    }

    ListingsStore store(storePath);
    store.open();
    ListingsPages pages(ListingsPages::Context{[&store] { return &store; }, [day] { return day; }, [now] { return now; }});
    const auto channels = store.channels();
    out[QStringLiteral("programmes")] = double(store.programmeCount());
    double worst = 0;
    out[QStringLiteral("day_page_ms")] = medianMs(std::min<int>(50, int(channels.size())), [&](int i) {
        pages.render(OwnAddress::of(ChannelDayRequest{.channel = channels[i % channels.size()].id, .day = day}));
    }, &worst);
    out[QStringLiteral("day_page_worst_ms")] = worst;
    double nowWorst = 0;
    medianMs(5, [&](int) { pages.render(OwnAddress::of(NowRequest{})); }, &nowWorst);
    out[QStringLiteral("now_page_ms")] = nowWorst;
    // 节目表: a page of 40 channels over the whole day, each page of channels in turn.
    const int gridPages = std::max(1, int(channels.size() / 40));
    out[QStringLiteral("grid_page_ms")] = medianMs(20, [&](int i) {
        pages.render(OwnAddress::of(GridRequest{day, 1 + i % gridPages}));
    }, &worst);
    out[QStringLiteral("grid_page_worst_ms")] = worst;
    // A programme's page with its title's other airings: one at noon on each of 50 channels.
    QList<ProgrammeRequest> programmes;
    const qint64 noon = day.startOfDay().toSecsSinceEpoch() + 12 * 3600;
    for (qsizetype i = 0; i < std::min<qsizetype>(50, channels.size()); ++i)
        for (const auto &p : store.programmes(channels[i].id, noon, noon + 1))
            programmes.append({p.channel, p.start});
    if (!programmes.isEmpty()) {
        out[QStringLiteral("programme_page_ms")] = medianMs(int(programmes.size()), [&](int i) {
            pages.render(OwnAddress::of(programmes[i % programmes.size()]));
        }, &worst);
        out[QStringLiteral("programme_page_worst_ms")] = worst;
    }
    const QStringList queries[] = {{QStringLiteral("球"), QStringLiteral("新"), QStringLiteral("剧")},
                                   {QStringLiteral("足球"), QStringLiteral("新闻"), QStringLiteral("天气")},
                                   {QStringLiteral("足球之夜"), QStringLiteral("天气预报"), QStringLiteral("没有这个节目")}};
    const char *names[] = {"search_1_char_ms", "search_2_chars_ms", "search_3plus_chars_ms"};
    for (int k = 0; k < 3; ++k) {
        double slowest = 0;
        for (const QString &q : queries[k]) {
            double w = 0;
            medianMs(5, [&](int) { pages.render(OwnAddress::of(SearchRequest{q})); }, &w);
            slowest = std::max(slowest, w);
        }
        out[QString::fromLatin1(names[k])] = slowest;
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}
