/*
 * Works through the user's sources one at a time as a queue on the user-interface thread. next()
 * sends a per-channel guide template to fetchJson, a web address to download and any other source
 * straight to import, and each of these paths ends by calling next() again until finishRun closes
 * the run. Downloads stream into a QSaveFile beside the cache file and are checked against the
 * size and free-disk limits as bytes arrive. Imports and search-index rebuilds run on their own
 * threads, each opening its own ListingsStore and reporting back to this thread through queued
 * calls. m_running stays true from start until the run ends without an import or the index rebuild
 * returns, and a source list applied in between waits in m_listPending.
 */
#include "listings/updating/ListingsUpdater.h"

#include "listings/names/ChannelNameRules.h"
#include "listings/playlists/PlaylistReader.h"
#include "listings/reading/JsonGuideReader.h"
#include "listings/updating/JsonGuideImport.h"
#include "listings/updating/JsonGuideSource.h"
#include "listings/updating/ListingsImport.h"
#include "listings/updating/PlaylistImport.h"
#include "listings/updating/ListingsSources.h"
#include "listings/store/ListingsStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThread>

#include <sys/resource.h>

namespace {
// Qt aborts a transfer when no data moves for this long, and the reply then ends with
// OperationCanceledError, which the finished handler reports as a timeout.
constexpr int TransferTimeoutMs = 60 * 1000;
// The names a guide asked per channel is asked for, at most (before folding repeats).
constexpr int AskedNamesLimit = 5000;

// One decimal place, e.g. 3,670,016 bytes → "3.5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

// Always groups digits the English way, whatever the system locale, e.g. 2000000 → "2,000,000".
QString grouped(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}
// What the disk has left where a file goes, beyond the floor; false when it would fall below.
bool leavesFloor(const QString &folder, qint64 adding, qint64 floor)
{
    // Storage that cannot be read counts as enough space, so the check never blocks on it.
    // Example: 100 MB available, 40 MB adding and a 64 MB floor gives 60 < 64, so false.
    QStorageInfo disk(folder);
    return !disk.isValid() || disk.bytesAvailable() - adding >= floor;
}

QString lowDiskText(qint64 floor)
{
    // The floor is shown in whole megabytes by shifting out 20 bits, e.g. 64 << 20 → 64.
    return QStringLiteral("磁盘剩余空间不足（要留 %1 MB），已停止；节目单没有改动。请腾出空间后再更新。").arg(floor >> 20);
}
} // namespace

ListingsUpdater::ListingsUpdater(Settings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings)) {}

ListingsUpdater::~ListingsUpdater()
{
    // Set first, so that background imports and index rebuilds see it in their progress callbacks
    // and stop early.
    m_cancel = true;
    // Its questions go before the network access they were asked through.
    delete m_fetch;
    if (m_reply)
        m_reply->abort();
    // Only threads not yet deleted are still held by their QPointer. Each one is waited for,
    // because its work uses this object's members.
    for (const QPointer<QThread> &worker : std::as_const(m_workers))
        if (worker) {
            worker->wait();
            delete worker;
        }
}

// Each worker runs its work once. Its finished signal deletes the QThread later, which nulls its
// QPointer in m_workers, and such entries are pruned before a new one is added.
void ListingsUpdater::inBackground(std::function<void()> work)
{
    // The thread ends by itself after its last word to this thread; nobody here waits for it,
    // as it may still be copying the log into the database file.
    QThread *worker = QThread::create([work = std::move(work)] {
        // Behind the user-interface thread when both want a core (Qt's thread priorities do not
        // change the ordinary scheduling class). On Linux this sets the calling thread's nice
        // value alone; the import's reading thread inherits it.
        setpriority(PRIO_PROCESS, 0, 10);
        work();
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_workers.removeIf([](const QPointer<QThread> &gone) { return gone.isNull(); });
    m_workers.append(worker);
    worker->start();
}

void ListingsUpdater::update(const QStringList &sources)
{
    // A call during a run is dropped, not queued.
    if (m_running)
        return;
    start(sources);
}

void ListingsUpdater::updateStale(const QStringList &sources, qint64 maxAgeSeconds)
{
    if (m_running || sources.isEmpty())
        return;
    ListingsStore store(m_settings.storePath);
    // With no store, nothing starts and no finished signal comes.
    if (!store.open())
        return;
    QStringList stale;
    const qint64 now = m_settings.now();
    // A guide asked per day is asked again on a new day, for that day.
    const qint64 today = QDateTime::fromSecsSinceEpoch(now).date().startOfDay().toSecsSinceEpoch();
    for (const QString &source : sources) {
        // A source is stale when the store has no record of it or it was last checked longer ago
        // than maxAgeSeconds. A local file also counts when it was modified after its last import,
        // and a template source when it was last checked before today's local midnight. E.g. with
        // maxAgeSeconds 43200, a source checked 50000 s ago is stale.
        const auto record = store.source(source);
        const bool fileChanged = !ListingsSources::isWebAddress(source) && !JsonGuideSource::isTemplate(source) && record
            && QFileInfo(source).lastModified().toSecsSinceEpoch() > record->imported;
        const bool newDay = JsonGuideSource::isTemplate(source) && record && record->checked < today;
        if (!record || now - record->checked > maxAgeSeconds || fileChanged || newDay)
            stale << source;
    }
    if (!stale.isEmpty()) {
        start(stale);
    } else if (!store.searchReady()) {
        // The program ended while the index was being built: build it now.
        m_running = true;
        // m_running is set first because the rebuild's completion is what clears it.
        rebuildSearchIndex();
    }
}

void ListingsUpdater::start(const QStringList &sources)
{
    m_running = true;
    // Guides asked per channel come last: they ask for the channels the playlists of this run
    // bring. Their place in the guide is their place in the list, as for every source.
    m_queue.clear();
    // Template sources move to the end in their own order, e.g. [T1, A, T2, B] → [A, B, T1, T2].
    QStringList asked;
    for (const QString &source : sources)
        (JsonGuideSource::isTemplate(source) ? asked : m_queue) << source;
    m_queue += asked;
    // Everything reported at the end of a run is reset here, so each run's message covers that run
    // alone.
    m_failures.clear();
    m_notes.clear();
    m_outdated.clear();
    m_jsonHosts.clear();
    m_total = {};
    m_imported = 0;
    // An empty list still reaches finishRun, so finished is emitted and m_running is cleared.
    if (sources.isEmpty()) {
        finishRun();
        return;
    }
    next();
}

void ListingsUpdater::next()
{
    // Every path a source takes ends, directly or from a callback, in another call here. That is
    // what drives the queue.
    if (m_queue.isEmpty()) {
        finishRun();
        return;
    }
    const QString source = m_queue.takeFirst();
    if (JsonGuideSource::isTemplate(source)) {
        fetchJson(source);
    } else if (ListingsSources::isWebAddress(source)) {
        download(source);
    } else {
        import(Job{source, source, {}, {}});
    }
}

QString ListingsUpdater::cacheFile(const QString &address, const QString &kind) const
{
    // The first 16 hex digits of the SHA-1 of the UTF-8 address, after the kind prefix, give each
    // address one stable name in the cache folder.
    const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(m_settings.cacheDir).filePath(kind + QString::fromLatin1(hash));
}

void ListingsUpdater::fetchJson(const QString &source)
{
    std::optional<ChannelNameRules> rules;
    // Without a program folder, default-constructed rules are used to build keys.
    if (!m_settings.programDir.isEmpty())
        rules.emplace(m_settings.programDir);
    const ChannelNameRules plain;
    QStringList names;
    {
        ListingsStore store(m_settings.storePath);
        QString why;
        if (!store.open(&why)) {
            sourceFailed(source, why);
            next();
            return;
        }
        // Each channel once, by the guide's name key, asked by the name a playlist plays it by
        // (the live-TV program's own, more likely the server's than a guide's name); my channels
        // first, so that the bound on questions leaves them in.
        const ListingsStore::AskedNames asked = store.askedChannelNames(AskedNamesLimit);
        const ChannelNameRules &by = rules ? *rules : plain;
        QHash<QString, QString> played; // key → the name a playlist plays it by
        QStringList playedKeys;
        // The first played name for each key wins, and playedKeys keeps the order in which keys
        // first appeared.
        for (const QString &name : asked.played) {
            const QString key = by.key(name);
            if (!key.isEmpty() && !played.contains(key)) {
                played.insert(key, name);
                playedKeys << key;
            }
        }
        QSet<QString> taken;
        // My channels come first, each under its played name when a playlist plays the same key.
        // Example: mine [A], played [B, C], where A and B give the same key, yields names [B, C].
        for (const QString &name : asked.mine) {
            const QString key = by.key(name);
            if (!key.isEmpty() && !taken.contains(key)) {
                taken.insert(key);
                names << played.value(key, name);
            }
        }
        // Then the played channels that none of mine already covered, in playlist order.
        for (const QString &key : std::as_const(playedKeys))
            if (!taken.contains(key)) {
                taken.insert(key);
                names << played.value(key);
            }
    }
    if (names.isEmpty()) {
        sourceFailed(source, QStringLiteral("没有要询问的频道：播放列表和我的频道里还没有频道。"));
        next();
        return;
    }
    JsonGuideFetch::Settings settings;
    settings.source = source;
    settings.names = names;
    settings.now = m_settings.now();
    settings.today = JsonGuideReader::beijingDate(settings.now);
    // The days asked are today through today+after, then yesterday last; with after 2 that is
    // today, +1, +2, −1.
    const int after = m_settings.programDir.isEmpty() ? ListingsSources::DefaultJsonGuideDays
                                                      : ListingsSources(m_settings.programDir).jsonGuideDays();
    for (int day = 0; day <= after; ++day)
        settings.days << settings.today.addDays(day);
    settings.days << settings.today.addDays(-1);
    QDir().mkpath(m_settings.cacheDir);
    settings.cacheFile = cacheFile(source, QStringLiteral("json-"));
    // One network manager, made on first use and owned by this object, serves every download and
    // fetch.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // m_jsonHosts, cleared at each start, is handed to every fetch of the run.
    m_fetch = new JsonGuideFetch(m_network, settings, m_jsonHosts, this);
    connect(m_fetch, &JsonGuideFetch::progress, this, &ListingsUpdater::progress);
    connect(m_fetch, &JsonGuideFetch::finished, this, [this, source, cached = settings.cacheFile](const JsonGuideFetch::Outcome &outcome) {
        // Deleted later because this runs inside the fetch's own signal.
        m_fetch->deleteLater();
        jsonFetched(source, cached, outcome);
    });
    emit progress(QStringLiteral("正在更新节目单：向 %1 询问各频道的节目……").arg(JsonGuideSource::host(source)));
    m_fetch->start();
}

void ListingsUpdater::jsonFetched(const QString &source, const QString &cached, const JsonGuideFetch::Outcome &outcome)
{
    const QString host = JsonGuideSource::host(source);
    // A host that was given up on fails the source and counts both the channel-days left and those
    // failed. Otherwise failed channel-days are only a note.
    if (!outcome.givenUp.isEmpty())
        sourceFailed(source, QStringLiteral("%1 %2，本次更新不再向它询问（%3 个频道日没有问到）")
                                 .arg(host, outcome.givenUp, grouped(outcome.left + outcome.failed)));
    else if (outcome.failed > 0)
        m_notes << QStringLiteral("%1 有 %2 个频道日没有回答").arg(host, grouped(outcome.failed));
    if (outcome.refused > 0)
        m_notes << QStringLiteral("%1 的 %2 个回答无法读取，没有采用").arg(host, grouped(outcome.refused));
    // Days left are noted only when the host was not given up on, since that failure already
    // counted them.
    if (outcome.givenUp.isEmpty() && outcome.left > 0)
        m_notes << QStringLiteral("%1 还有 %2 个频道日留待下次更新").arg(host, grouped(outcome.left));
    // Without a saved cache file there is nothing to import, whatever else the outcome says.
    if (!outcome.saved) {
        sourceFailed(source, QStringLiteral("无法写入缓存文件夹 %1。").arg(m_settings.cacheDir));
        next();
        return;
    }
    ListingsStore store(m_settings.storePath);
    const bool imported = store.open() && store.source(source).has_value() && store.source(source)->imported > 0;
    // Nothing new, or nothing at all to import: the guide stays as it is.
    if (!outcome.changed && (imported || outcome.kept == 0)) {
        store.markChecked(source, m_settings.now());
        next();
        return;
    }
    // The cache file is imported in place. The json flag selects the JSON reader and keeps the
    // file out of the download rename step.
    Job job{source, cached, {}, {}};
    job.json = true;
    import(job);
}

void ListingsUpdater::download(const QString &address)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(TransferTimeoutMs);
    // Redirects are followed unless they go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvinta"));
    const QString cached = cacheFile(address);
    {
        ListingsStore store(m_settings.storePath);
        // The validators are sent only while a cached copy exists; without one the server is asked
        // for the whole body.
        if (store.open() && QFileInfo::exists(cached))
            if (const auto record = store.source(address)) {
                if (!record->etag.isEmpty())
                    request.setRawHeader("If-None-Match", record->etag.toUtf8());
                if (!record->lastModified.isEmpty())
                    request.setRawHeader("If-Modified-Since", record->lastModified.toUtf8());
            }
    }
    QDir().mkpath(m_settings.cacheDir);
    // Bytes go to "<cache>.download" through QSaveFile, so nothing lands under that name until the
    // finished handler commits. Cancelling discards the data.
    m_download = new QSaveFile(cached + QStringLiteral(".download"), this);
    if (!m_download->open(QIODevice::WriteOnly)) {
        sourceFailed(address, QStringLiteral("无法写入缓存文件夹 %1。").arg(m_settings.cacheDir));
        // Cleared so that keepDownloaded drops any bytes that still arrive.
        delete std::exchange(m_download, nullptr);
        next();
        return;
    }
    m_downloaded = 0;
    m_downloadStopped.clear();
    // The limits are read once per download and used for every chunk.
    m_limits = diskLimits();
    m_reply = m_network->get(request);
    emit progress(QStringLiteral("正在下载节目单……"));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // A length said beforehand that is past the limit stops it before anything is written.
        const qint64 said = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // A missing length reads as 0 and never stops the download. The emptiness check keeps an
        // earlier reason from being overwritten.
        if (said > m_limits.maxDownloadBytes && m_downloadStopped.isEmpty()) {
            m_downloadStopped = QStringLiteral("节目单有 %1 MB，超过下载上限 %2 MB，没有下载（上限可在 UserSettings.dat 的 MAXDOWNLOADMB 改设）。")
                                    .arg(megabytes(said), megabytes(m_limits.maxDownloadBytes));
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        // Only a 200 body is written, so a 304 or an error page never reaches the file.
        if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            keepDownloaded(m_reply->readAll());
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        emit progress(QStringLiteral("正在下载节目单：已下载 %1 MB").arg(megabytes(received)));
    });
    connect(m_reply, &QNetworkReply::finished, this, [this, address, cached] {
        // Taken into a local pointer, since the QPointer is not guaranteed to hold the reply once
        // it is released.
        QNetworkReply *reply = m_reply;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Taken out of m_download so that later keepDownloaded calls return early.
        QSaveFile *file = std::exchange(m_download, nullptr);
        file->deleteLater();
        // Not modified: the temporary file is discarded and the source is only marked as checked,
        // with no import.
        if (reply->error() == QNetworkReply::NoError && status == 304) {
            file->cancelWriting();
            ListingsStore store(m_settings.storePath);
            if (store.open())
                store.markChecked(address, m_settings.now());
            next();
            return;
        }
        // Picks up any bytes not yet read, under the same limits.
        if (status == 200 && m_downloadStopped.isEmpty())
            keepDownloaded(reply->readAll());
        // A reason recorded by the limits comes before the network error that its own abort
        // produced.
        if (!m_downloadStopped.isEmpty()) {
            file->cancelWriting();
            sourceFailed(address, m_downloadStopped);
            next();
            return;
        }
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            file->cancelWriting();
            // The own aborts were handled above, so a cancelled operation here is the transfer
            // timeout. Status 0 means no HTTP answer, so Qt's error text is used.
            const QString why = reply->error() == QNetworkReply::OperationCanceledError
                ? QStringLiteral("下载超时。")
                : status ? QStringLiteral("服务器回答 %1。").arg(status) : reply->errorString();
            sourceFailed(address, why);
            next();
            return;
        }
        if (!file->commit()) {
            sourceFailed(address, QStringLiteral("无法保存下载的节目单：%1").arg(file->errorString()));
            next();
            return;
        }
        // The downloaded file takes the cached one's place only once the import has read it.
        import(Job{address, cached + QStringLiteral(".download"), QString::fromUtf8(reply->rawHeader("ETag")),
                   QString::fromUtf8(reply->rawHeader("Last-Modified"))});
    });
}

ListingsSources::DiskLimits ListingsUpdater::diskLimits() const
{
    // Without a program folder the built-in defaults apply.
    return m_settings.programDir.isEmpty() ? ListingsSources::DiskLimits{} : ListingsSources(m_settings.programDir).diskLimits();
}

void ListingsUpdater::keepDownloaded(const QByteArray &bytes)
{
    // Once stopped, or once the finished handler has taken the file, further bytes are dropped.
    if (!m_downloadStopped.isEmpty() || !m_download)
        return;
    const ListingsSources::DiskLimits &limits = m_limits;
    m_downloaded += bytes.size();
    // The running total is checked before writing, so the chunk that crosses the limit is not
    // written. E.g. with a 2048 MB limit, 2047 MB written and a 2 MB chunk gives 2049 > 2048, so
    // it stops.
    if (m_downloaded > limits.maxDownloadBytes) {
        m_downloadStopped = QStringLiteral("节目单超过下载上限 %1 MB，已停止下载（上限可在 UserSettings.dat 的 MAXDOWNLOADMB 改设）。")
                                .arg(megabytes(limits.maxDownloadBytes));
    } else if (!leavesFloor(m_settings.cacheDir, bytes.size(), limits.minFreeBytes)) {
        m_downloadStopped = lowDiskText(limits.minFreeBytes);
    } else {
        m_download->write(bytes);
        return;
    }
    // Aborting ends the reply, and the finished handler then fails the source with
    // m_downloadStopped.
    if (m_reply)
        m_reply->abort();
}

void ListingsUpdater::import(const Job &job)
{
    // These values are captured by value so the worker thread does not read m_settings.
    const QString storePath = m_settings.storePath;
    const QString programDir = m_settings.programDir;
    const qint64 now = m_settings.now();
    emit progress(QStringLiteral("正在导入节目单……"));
    const qint64 floor = diskLimits().minFreeBytes;
    inBackground([this, job, storePath, programDir, now, floor] {
        PlaylistImportOutcome outcome;
        ListingsStore store(storePath);
        QFile file(job.file);
        // A store that will not open leaves its reason in outcome.error.
        if (!store.open(&outcome.error)) {
        } else if (!file.open(QIODevice::ReadOnly)) {
            outcome.error = QStringLiteral("无法读取 %1：%2").arg(job.file, file.errorString());
        } else {
            ListingsStore::Source record;
            record.address = job.source;
            record.etag = job.etag;
            record.lastModified = job.lastModified;
            std::optional<ChannelNameRules> rules;
            if (!programDir.isEmpty()) {
                const ListingsSources sources(programDir);
                // The correction is stored in minutes and the record keeps seconds, e.g. +8 hours
                // = 480 minutes → 28800.
                record.offset = qint64(sources.offsetOf(job.source)) * 60;
                rules.emplace(programDir);
                // The user's order, so that the new guide takes its place in it.
                store.setSourceOrder(sources.list());
            }
            // The store's folder keeps the floor free: the import stops (and changes nothing) below it.
            const QString storeFolder = QFileInfo(storePath).absolutePath();
            bool lowDisk = false;
            qint64 nextDiskCheck = 0;
            // Free space is checked at most once per 4 MB read, at read offsets 0, 4 MB, 8 MB and
            // so on. lowDisk remembers a failed check for the error message.
            auto diskHolds = [&](qint64 read) {
                if (read < nextDiskCheck)
                    return true;
                nextDiskCheck = read + (4 << 20);
                lowDisk = !leavesFloor(storeFolder, 0, floor);
                return !lowDisk;
            };
            int lastReported = 0;
            // Progress is posted to this thread at most once per 5000 programmes. Returning false
            // stops the import on low disk or on cancel.
            auto reported = [&](qint64 read, int programmes) {
                if (!diskHolds(read))
                    return false;
                if (programmes - lastReported >= 5000) {
                    lastReported = programmes;
                    QMetaObject::invokeMethod(this, [this, programmes] {
                        emit progress(QStringLiteral("正在导入节目单：已导入 %1 个节目").arg(grouped(programmes)));
                    }, Qt::QueuedConnection);
                }
                return !m_cancel.load();
            };
            // A source is a guide or a playlist as its content says, at every import.
            const ChannelNameRules plain;
            if (job.json)
                static_cast<ListingsImportOutcome &>(outcome) = importRecords(
                    [&job](const XmltvReader::Sink &sink) { return readJsonGuide(job.file, sink); }, store, record, now,
                    reported, rules ? &*rules : nullptr);
            else if (PlaylistReader::looksLikePlaylist(file.peek(8192)))
                outcome = importPlaylist(file, store, record, now, rules ? *rules : plain,
                                         [&](qint64 read, int) { return diskHolds(read) && !m_cancel.load(); });
            else
                static_cast<ListingsImportOutcome &>(outcome) =
                    importListings(file, store, record, now, reported, rules ? &*rules : nullptr);
            // The low-disk text replaces the import's own error only when the import failed after
            // a failed disk check.
            if (lowDisk && !outcome.ok)
                outcome.error = lowDiskText(floor);
        }
        // The outcome is captured by value and handled on this thread.
        QMetaObject::invokeMethod(this, [this, job, outcome] {
            // Only downloads take this step: their file differs from the source, and JSON answers
            // keep their own cache file.
            if (job.file != job.source && !job.json) {
                // A download: keep it as the cached copy that conditional requests refer to.
                const QString cached = job.file.chopped(int(qstrlen(".download")));
                // The old copy is removed first because QFile::rename does not overwrite. After a
                // failed import both are gone, so the next download is unconditional.
                QFile::remove(cached);
                if (outcome.ok)
                    QFile::rename(job.file, cached);
                else
                    QFile::remove(job.file);
            }
            if (outcome.ok) {
                ++m_imported;
                m_total += outcome;
                // A guide that brought no programmes except ones long over is named with the date
                // its last programme ended.
                if (outcome.programmes == 0 && outcome.outdated > 0)
                    m_outdated << QStringLiteral("%1（最后的节目在 %2 结束）")
                                      .arg(job.source, QDateTime::fromSecsSinceEpoch(outcome.lastEnd)
                                                           .toString(QStringLiteral("yyyy年M月d日")));
                if (!outcome.guideAddresses.isEmpty())
                    emit playlistGuides(job.source, outcome.guideAddresses);
            } else {
                sourceFailed(job.source, outcome.error);
            }
            // The next source starts before the checkpoint below is done on the worker thread.
            next();
        }, Qt::QueuedConnection);
        // The pages show the new guide already; now it goes to the disk for sure.
        if (outcome.ok)
            store.checkpoint();
    });
}

void ListingsUpdater::sourceFailed(const QString &source, const QString &why)
{
    // One entry per failure, as "source：reason", joined in the run's message.
    m_failures << QStringLiteral("%1：%2").arg(source, why);
}

void ListingsUpdater::applySourceList(const QStringList &sources)
{
    if (m_running) {
        // Only the latest list waits; an earlier pending one is replaced.
        m_listPending = sources;
        return;
    }
    m_running = true;
    const QString storePath = m_settings.storePath;
    inBackground([this, storePath, sources] {
        ListingsStore store(storePath);
        // changed is false when the store does not open or setSourceOrder returns false.
        const bool changed = store.open() && store.setSourceOrder(sources);
        if (changed)
            store.checkpoint();
        QMetaObject::invokeMethod(this, [this, changed] {
            // On failure m_running is cleared here. On success it stays true until the index
            // rebuild returns.
            if (!changed) {
                m_running = false;
                emit finished(QStringLiteral("无法写入节目单数据库。"), false);
                return;
            }
            emit finished(QString(), true);
            rebuildSearchIndex();
        }, Qt::QueuedConnection);
    });
}

void ListingsUpdater::finishRun()
{
    QString text;
    if (m_imported > 0) {
        // A run that brought playlist entries but no channels or programmes is reported as a
        // playlist update.
        const bool playlistsOnly = m_total.entries > 0 && m_total.channels == 0 && m_total.programmes == 0;
        text = playlistsOnly ? QStringLiteral("播放列表已更新")
                             : QStringLiteral("节目单已更新：%1 个频道，%2 个节目").arg(grouped(m_total.channels), grouped(m_total.programmes));
        if (m_total.entries > 0)
            text += (playlistsOnly ? QStringLiteral("：") : QStringLiteral("；播放列表 "))
                + QStringLiteral("%1 个条目，已匹配 %2/%1").arg(grouped(m_total.entries), grouped(m_total.matched));
        if (m_total.skipped > 0)
            text += QStringLiteral("；跳过 %1 个").arg(grouped(m_total.skipped));
        // Each guide that brought nothing but programmes long over is named.
        if (!m_outdated.isEmpty())
            text += QStringLiteral("；节目单已过期：") + m_outdated.join(QStringLiteral("、"));
        if (m_total.outdated > 0)
            text += QStringLiteral("；%1 个一周前已结束的节目没有导入").arg(grouped(m_total.outdated));
    } else if (m_failures.isEmpty()) {
        text = QStringLiteral("节目单没有变化。");
    }
    // Notes are added in every case, after the outcome and before any failures.
    if (!m_notes.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("；")) + m_notes.join(QStringLiteral("；"));
    if (!m_failures.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("；")) + QStringLiteral("节目单更新失败：")
            + m_failures.join(QStringLiteral("；"));
    const bool imported = m_imported > 0;
    // With nothing imported no index is rebuilt, so the run ends here and a waiting list is
    // applied.
    if (!imported) {
        m_running = false;
        emit finished(text, false);
        if (m_listPending)
            applySourceList(*std::exchange(m_listPending, std::nullopt));
        return;
    }
    // m_running stays true until rebuildSearchIndex returns, and any waiting list is applied then.
    emit finished(text, true);
    // The new guide shows at once; its search index follows.
    rebuildSearchIndex();
}

void ListingsUpdater::rebuildSearchIndex()
{
    const QString storePath = m_settings.storePath;
    inBackground([this, storePath] {
        ListingsStore store(storePath);
        // Given up when the program ends; the next start builds it again.
        if (store.open())
            store.rebuildSearchIndex([this] { return m_cancel.load(); });
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the pending list is applied, so applySourceList runs at once and its
            // own rebuild follows.
            m_running = false;
            emit searchIndexReady();
            if (m_listPending)
                applySourceList(*std::exchange(m_listPending, std::nullopt));
        }, Qt::QueuedConnection);
    });
}
