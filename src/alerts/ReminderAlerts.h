#pragma once
#include "listings/reminders/ReminderAlarm.h"
#include "platform/DesktopNotifications.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUrl>

#include <functional>

class Listings;
class ProgrammeAlertWindow;

// Tells the user of the guide's reminders: a desktop notification where the desktop has a
// notification service, else a small window of the program's own near the panel. Either one's
// 打开节目单 opens the programme's channel through the function the browser window gives.
class ReminderAlerts : public QObject
{
    Q_OBJECT
public:
    struct Window
    {
        std::function<void(const QUrl &)> openPage; // brings the browser window up with the page
        std::function<QRect()> anchor;              // where the panel stands; none when hidden
    };
    ReminderAlerts(Listings &listings, Window window, QObject *parent);

    // The first check a moment after start, when the windows are up.
    void start(int delayMs);

    // One reminder as the user reads it: "CCTV-5 体育  20:00  足球之夜", and the moved start.
    static QString describe(const Reminder &reminder, bool withDay);

private:
    void tell(ReminderAlarm::Kind kind, const QList<Reminder> &reminders);
    void announce(const QString &title, const QString &text, const QUrl &page);

    Listings &m_listings;
    Window m_window;
    DesktopNotifications m_desktop;
    QHash<uint, QUrl> m_notified; // the page of each notification shown
    QList<QPointer<ProgrammeAlertWindow>> m_windows;
};
