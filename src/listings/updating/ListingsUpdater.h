#pragma once
#include "listings/reading/ListingsCounts.h"

#include "listings/updating/JsonGuideFetch.h"
#include "listings/updating/ListingsSources.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QThread;

// Brings the guide up to date from the user's sources, one after the other, in the background:
// a web source is downloaded (conditionally, so an unchanged one costs one small request) into
// the cache folder, then every changed file is imported on a worker thread with its own
// connection to the store, and the search index is rebuilt after the new guide is committed.
// The user-interface thread never waits for any of it; it hears progress and outcome as text.
// A guide asked per channel and day (JsonGuideSource) is asked for the channels the playlists
// play and the user's own, after the other sources, and its kept answers are imported as one
// source through the same import.
class ListingsUpdater : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString storePath;
        QString cacheDir;
        std::function<qint64()> now; // Unix seconds
        // Where the sources' list (their order and corrections) and the channel alias tables are
        // read; without it sources keep the order they came in and channels join by id alone.
        QString programDir = {};
    };
    explicit ListingsUpdater(Settings settings, QObject *parent = nullptr);
    ~ListingsUpdater() override;

    // Every source (立即更新); a run in progress goes on and this one follows nothing.
    void update(const QStringList &sources);
    // Only the sources not checked for this long (at start); with none, the search index if
    // it was left unfinished.
    void updateStale(const QStringList &sources, qint64 maxAgeSeconds);
    bool isRunning() const { return m_running; }
    // The user changed the list: the guide follows its order, and a source no longer in it
    // leaves the guide, in the background (after a run in progress).
    void applySourceList(const QStringList &sources);

signals:
    void progress(const QString &text);
    // The run's outcome, for the status bar; imported is true when the guide changed.
    void finished(const QString &text, bool imported);
    void searchIndexReady();
    // A playlist was imported whose header names these guides.
    void playlistGuides(const QString &playlist, const QStringList &guides);

private:
    struct Job
    {
        QString source;
        QString file;
        QString etag;
        QString lastModified;
        bool json = false; // the file holds a guide's answers asked per channel and day
    };
    void start(const QStringList &sources);
    void next();
    void download(const QString &address);
    void fetchJson(const QString &source);
    void jsonFetched(const QString &source, const QString &cached, const JsonGuideFetch::Outcome &outcome);
    void import(const Job &job);
    void sourceFailed(const QString &source, const QString &why);
    void finishRun();
    void rebuildSearchIndex();
    QString cacheFile(const QString &address, const QString &kind = QStringLiteral("xmltv-")) const;
    ListingsSources::DiskLimits diskLimits() const;
    // Writes what came of the download, unless it passes a limit: then it stops, and says why.
    void keepDownloaded(const QByteArray &bytes);
    void inBackground(std::function<void()> work);

    Settings m_settings;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_download = nullptr;
    qint64 m_downloaded = 0;
    ListingsSources::DiskLimits m_limits;
    QString m_downloadStopped; // why the download was cut off, when it was
    QList<QPointer<QThread>> m_workers;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    QStringList m_queue;
    QStringList m_failures;
    QStringList m_notes; // said after the outcome, not failures
    QStringList m_outdated; // the sources whose programmes had all ended long ago, with their last day
    JsonGuideFetch::Hosts m_jsonHosts; // the servers of guides asked per channel, through one run
    QPointer<JsonGuideFetch> m_fetch;
    ListingsCounts m_total; // of the sources imported in this run
    int m_imported = 0;
    std::optional<QStringList> m_listPending;
};
