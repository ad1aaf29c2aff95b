#pragma once
#include "listings/channels/ChannelMap.h"
#include "listings/lines/LineChecks.h"
#include "listings/logos/ChannelLogos.h"
#include "listings/pages/OwnReply.h"
#include "listings/pages/ListingsPages.h"
#include "listings/pages/OwnRequests.h"
#include "listings/reminders/ReminderAlarm.h"
#include "listings/updating/ListingsSources.h"
#include "listings/updating/ListingsUpdater.h"

#include <QDate>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ListingsStore;
class QTimer;
class MediaPlayer;
class ReminderTable;
struct Reminder;

// The XMLTV guide as the windows use it: the user's sources, the store (opened on first use, so
// that start-up never waits for it), its pages, the reminders and the updater. Built once in
// main.cpp.
class Listings : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString programDir;
        QString storePath;
        QString cacheDir;
        std::function<qint64()> now;
        std::function<QDate()> guideDay;
        QStringList panelEntries; // the catalogue's entries in the panel's order
        MediaPlayer *player = nullptr; // where 观看 and 回看 send a stream; none: they say so
    };
    explicit Listings(Settings settings, QObject *parent = nullptr);
    ~Listings() override;

    ListingsSources &sources() { return m_sources; }
    ListingsUpdater &updater() { return m_updater; }
    // The page of one of the program's own addresses.
    QByteArray page(const QUrl &url);
    // What the program's scheme answers: that page, or a channel's logo from the cache.
    OwnReply reply(const QUrl &url);
    ChannelLogos &logos() { return m_logos; }
    // The channels' lines, checked in the background after each update.
    LineChecks &lineChecks() { return m_lineChecks; }
    // Updates the sources that were not checked for the hours the settings give (12), and a
    // guide asked per day on a new day; then again on the same terms while the program runs.
    void updateIfStale();
    void updateNow();
    // The user changed the sources' list: the guide follows its order and drops what left it.
    void sourcesChanged();

    // The local page of the channel a panel entry means, for the guide day and headed by a link
    // to the station's page; empty without a source or when the guide lacks the channel.
    QUrl localPageFor(const QString &entry, const QString &stationAddress);
    // The guide's page (for the guide day) and name of the channel whose station page is at this
    // address: one that a panel entry opened the guide for, or one the guide file names.
    std::optional<std::pair<QUrl, QString>> pageForStation(const QString &address);
    // When the 现在播出 page shown now is out of date.
    std::optional<qint64> nowPageExpiry();

    // Carries out an action of the pages (OwnAddress::actionPaths()) that the user clicked, and
    // says what came of it in a line for the status bar.
    QString act(const QUrl &url);
    // The reminders, in the store; null when it cannot be opened.
    ReminderTable *reminders();
    ReminderAlarm &alarm() { return m_alarm; }
    // The channel's page for the day of a reminder's programme.
    static QUrl pageOf(const Reminder &reminder);

private:
    ListingsStore *store();
    void followMovedProgrammes();
    // The user's edits of the guide that an import kept waiting, made now.
    void applyLaterEdits();
    QString watch(const WatchAction &action);
    QString replay(const ReplayAction &action);

    Settings m_settings;
    ListingsSources m_sources;
    ChannelMap m_channels;
    std::unique_ptr<ListingsStore> m_store;
    bool m_storeFailed = false;
    ChannelLogos m_logos;
    ListingsPages m_pages;
    ListingsUpdater m_updater;
    QList<QUrl> m_laterEdits;
    ReminderAlarm m_alarm;
    QHash<QString, QString> m_stationChannels; // station page → guide channel, as the panel met them
    // 换一个源 goes on along the order 观看 took, though each start moves its line to the front.
    struct WatchRound
    {
        QStringList addresses;
        int at = 0;
    };
    QHash<QString, WatchRound> m_watchRounds; // by guide channel
    QTimer *m_nextCheck; // when to look again whether a source is due
    LineChecks m_lineChecks;
};
