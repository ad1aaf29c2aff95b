// The guide's pages made from a stored guide, page by page: a guide file is imported into the
// store once (kept, so that the next run measures again at once), then each page kind is made
// again and again. Prints one JSON object of medians and the slowest, in ms.
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnAddress.h"
#include "listings/store/ListingsStore.h"
#include "listings/updating/ListingsUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Only the pages named in BENCH_PAGES (comma-separated), when it is set: for a profiler.
bool wanted(const char *name)
{
    const QByteArray only = qgetenv("BENCH_PAGES");
    return only.isEmpty() || only.split(',').contains(QByteArray(name));
}

template <typename F> void measure(QJsonObject &out, const char *name, int runs, F work)
{
    if (!wanted(name))
        return;
    std::vector<double> times, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const qint64 ran = threadCpuNs();
        t.start();
        work(i);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(double(threadCpuNs() - ran) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    out[QString::fromLatin1(name) + QStringLiteral("_ms")] = times[times.size() / 2];
    out[QString::fromLatin1(name) + QStringLiteral("_worst_ms")] = times.back();
    // The thread's own time on a core: the page's work apart from a busy machine's waits.
    out[QString::fromLatin1(name) + QStringLiteral("_cpu_ms")] = cpu[cpu.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_pages STORE GUIDE_FILE [day yyyy-mm-dd]\n");
        return 2;
    }
    const QString storePath = QString::fromLocal8Bit(argv[1]);
    const QDate day = argc > 3 ? QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate) : QDate(2026, 12, 13);
    const qint64 now = QDateTime(day, QTime(20, 0)).toSecsSinceEpoch();
    if (!QFileInfo::exists(storePath)) {
        ListingsUpdater updater(ListingsUpdater::Settings{storePath, storePath + QStringLiteral(".cache"), [now] { return now; }});
        QObject::connect(&updater, &ListingsUpdater::searchIndexReady, &app, &QCoreApplication::quit);
        updater.update({QString::fromLocal8Bit(argv[2])});
        app.exec();
    }
    ListingsStore store(storePath);
    if (!store.open())
        return 1;
    ListingsPages pages(ListingsPages::Context{[&store] { return &store; }, [day] { return day; }, [now] { return now; }});
    const QList<ListingsStore::Channel> channels = store.channels(false);
    QJsonObject out;
    out[QStringLiteral("channels")] = double(channels.size());
    const int gridPages = std::max(1, int(channels.size() / 40));
    measure(out, "grid_page", 20, [&](int i) { pages.render(OwnAddress::of(GridRequest{day, 1 + i % gridPages})); });
    QList<ProgrammeRequest> programmes;
    const qint64 noon = day.startOfDay().toSecsSinceEpoch() + 12 * 3600;
    for (qsizetype i = 0; i < std::min<qsizetype>(50, channels.size()); ++i)
        for (const auto &p : store.programmes(channels[i].id, noon, noon + 1))
            programmes.append({p.channel, p.start});
    if (!programmes.isEmpty())
        measure(out, "programme_page", int(programmes.size()),
                [&](int i) { pages.render(OwnAddress::of(programmes[i % programmes.size()])); });
    measure(out, "day_page", 50, [&](int i) {
        pages.render(OwnAddress::of(ChannelDayRequest{.channel = channels[i % channels.size()].id, .day = day}));
    });
    measure(out, "all_channels_page", 10, [&](int) { pages.render(OwnAddress::of(AllChannelsRequest{})); });
    measure(out, "now_page", 10, [&](int) { pages.render(OwnAddress::of(NowRequest{})); });
    measure(out, "search_page", 5, [&](int) { pages.render(OwnAddress::of(SearchRequest{QStringLiteral("足球")})); });
    // To look at: the pages as they were made, written to BENCH_DUMP's folder.
    if (const QString dump = qEnvironmentVariable("BENCH_DUMP"); !dump.isEmpty()) {
        const std::pair<const char *, QUrl> kinds[] = {{"grid", OwnAddress::of(GridRequest{day})},
                                                       {"channels", OwnAddress::of(AllChannelsRequest{})},
                                                       {"search", OwnAddress::of(SearchRequest{QStringLiteral("足球")})},
                                                       {"programme", programmes.isEmpty() ? QUrl() : OwnAddress::of(programmes.first())}};
        for (const auto &[name, url] : kinds) {
            QFile file(dump + u'/' + QString::fromLatin1(name) + QStringLiteral(".html"));
            if (file.open(QIODevice::WriteOnly))
                file.write(pages.render(url));
        }
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}
