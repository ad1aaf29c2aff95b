#include "listings/updating/ListingsImport.h"

#include "listings/reading/XmltvReader.h"
#include "listings/store/StoreImport.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Records go from the reading thread to the writing one in batches, a few batches at most in
// between: reading (inflating, parsing) and SQLite's inserts run on two cores side by side, and
// memory stays bounded whatever the file's size.
struct Batch
{
    std::vector<XmltvChannel> channels;
    std::vector<XmltvProgramme> programmes;
    qint64 bytes = 0;     // of the input read so far
    qsizetype text = 0;   // UTF-16 code units of the records' texts
    size_t size() const { return channels.size() + programmes.size(); }
};
// A batch is handed over at this many records, or sooner when its texts are long (a file of
// long descriptions), which bounds the memory between the threads either way.
constexpr size_t BatchSize = 2048;
constexpr qsizetype BatchText = 512 * 1024;
constexpr size_t BatchesQueued = 4;

class BatchQueue
{
public:
    // Waits while the queue is full; false once the writer has stopped.
    bool push(Batch &&batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_batches.size() < BatchesQueued || m_stopped; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // A batch the writer is done with goes back to the reader, whose thread frees its records
    // (cheaper for the allocator than freeing them on another thread) and refills it.
    void giveBack(Batch &&batch)
    {
        std::lock_guard lock(m_mutex);
        if (m_spent.size() < BatchesQueued)
            m_spent.push_back(std::move(batch));
    }
    Batch fresh()
    {
        std::unique_lock lock(m_mutex);
        if (m_spent.empty()) {
            lock.unlock();
            Batch batch;
            batch.programmes.reserve(BatchSize);
            return batch;
        }
        Batch batch = std::move(m_spent.front());
        m_spent.pop_front();
        lock.unlock();
        batch.channels.clear();
        batch.programmes.clear();
        batch.text = 0;
        return batch;
    }
    // Waits for the next batch; none after the reader's end.
    std::optional<Batch> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_batches.empty() || m_ended; });
        if (m_batches.empty())
            return std::nullopt;
        Batch batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return batch;
    }
    // The reader has no more.
    void end()
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    // The writer takes no more.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_batches.clear();
        m_changed.notify_all();
    }
    bool stopped()
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    std::deque<Batch> m_spent;
    bool m_ended = false;
    bool m_stopped = false;
};

} // namespace

ListingsImportOutcome importListings(QIODevice &file, ListingsStore &store, const ListingsStore::Source &source,
                                     qint64 now, const std::function<bool(qint64, int)> &progress,
                                     const ChannelNameRules *rules)
{
    return importRecords([&file](const XmltvReader::Sink &sink) { return XmltvReader().read(file, sink); }, store, source,
                         now, progress, rules);
}

ListingsImportOutcome importRecords(const ListingsRecordReader &readRecords, ListingsStore &store,
                                    const ListingsStore::Source &source, qint64 now,
                                    const std::function<bool(qint64, int)> &progress, const ChannelNameRules *rules)
{
    ListingsImportOutcome outcome;
    StoreImport import(store, source.address, now, rules, source.offset);
    if (!import.ok()) {
        outcome.error = QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }

    BatchQueue queue;
    XmltvReader::Result read;
    std::thread reader([&] {
        Batch batch = queue.fresh();
        auto handOver = [&] {
            if (batch.size() >= BatchSize || batch.text >= BatchText)
                queue.push(std::exchange(batch, queue.fresh()));
        };
        XmltvReader::Sink sink;
        sink.channel = [&](XmltvChannel &&channel) {
            batch.text += channel.id.size() + channel.icon.size() + channel.url.size();
            for (const QString &name : std::as_const(channel.names))
                batch.text += name.size();
            batch.channels.push_back(std::move(channel));
            handOver();
        };
        sink.programme = [&](XmltvProgramme &&p) {
            batch.text += p.channel.size() + p.title.size() + p.subTitle.size() + p.desc.size() + p.category.size()
                + p.episodeNum.size() + p.icon.size();
            batch.programmes.push_back(std::move(p));
            handOver();
        };
        sink.progress = [&](qint64 bytes) {
            batch.bytes = bytes;
            return !queue.stopped();
        };
        read = readRecords(sink);
        if (read.ok)
            queue.push(std::move(batch));
        queue.end();
    });

    int programmes = 0;
    bool cancelled = false;
    while (std::optional<Batch> batch = queue.pop()) {
        for (const XmltvChannel &channel : batch->channels)
            import.add(channel);
        for (const XmltvProgramme &programme : batch->programmes)
            import.add(programme);
        programmes += int(batch->programmes.size());
        const qint64 bytes = batch->bytes;
        queue.giveBack(std::move(*batch));
        cancelled = progress && !progress(bytes, programmes);
        if (cancelled || !import.ok())
            break;
    }
    // Stopped early: the reader ends at its next piece of input and says it was cancelled.
    queue.stop();
    reader.join();

    if (cancelled || !read.ok || !import.ok()) {
        outcome.error = !import.ok() ? QStringLiteral("无法写入节目单数据库。")
            : cancelled              ? QStringLiteral("已取消。")
                                     : read.error;
        return outcome;
    }
    ListingsStore::Source record = source;
    record.imported = now;
    record.checked = now;
    record.counts = read;
    record.counts.programmes -= import.dropped();
    record.counts.outdated = import.dropped();
    record.counts.lastEnd = import.lastEnd();
    if (!import.commit(record)) {
        outcome.error = QStringLiteral("无法写入节目单数据库。");
        return outcome;
    }
    outcome.ok = true;
    static_cast<ListingsCounts &>(outcome) = record.counts;
    return outcome;
}
