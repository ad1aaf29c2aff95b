/*
 * Tells the user about reminders when the listings' alarm signals. tell turns the reminders into
 * announcements, and announce tries a desktop notification first. The notification's callback
 * either records its id with the page in m_notified or, with no id, opens a ProgrammeAlertWindow
 * stacked below the panel. start only delays the alarm's first run.
 */
#include "alerts/ReminderAlerts.h"

#include "alerts/ProgrammeAlertWindow.h"
#include "listings/Listings.h"
#include "listings/pages/OwnAddress.h"

#include <QDateTime>
#include <QTimer>

ReminderAlerts::ReminderAlerts(Listings &listings, Window window, QObject *parent)
    : QObject(parent), m_listings(listings), m_window(std::move(window))
{
    connect(&listings.alarm(), &ReminderAlarm::alert, this, &ReminderAlerts::tell);
    connect(&m_desktop, &DesktopNotifications::actionInvoked, this, [this](uint id) {
        // take removes the entry, so each notification opens its page at most once.
        if (m_notified.contains(id))
            m_window.openPage(m_notified.take(id));
    });
}

void ReminderAlerts::start(int delayMs)
{
    QTimer::singleShot(delayMs, this, [this] { m_listings.alarm().start(); });
}

QString ReminderAlerts::describe(const Reminder &reminder, bool withDay)
{
    // Missed reminders may be from another day, so only they get the date.
    auto when = [withDay](qint64 seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds).toString(withDay ? QStringLiteral("M月d日 HH:mm") : QStringLiteral("HH:mm"));
    };
    QString text = QStringLiteral("%1　%2　%3").arg(reminder.channelName, when(reminder.start), reminder.title);
    if (reminder.movedFrom)
        text += QStringLiteral("（时间已改，原定 %1）").arg(when(*reminder.movedFrom));
    return text;
}

void ReminderAlerts::tell(ReminderAlarm::Kind kind, const QList<Reminder> &reminders)
{
    // Upcoming reminders each get their own alert. Missed ones share one alert, which opens the
    // reminder's own page when there is one reminder and the reminders list when there are
    // several.
    if (kind == ReminderAlarm::Kind::Soon) {
        for (const Reminder &r : reminders)
            announce(QStringLiteral("即将播出"), describe(r, false), Listings::pageOf(r));
        return;
    }
    QStringList lines;
    for (const Reminder &r : reminders)
        lines << describe(r, true);
    announce(QStringLiteral("错过的提醒"), lines.join(u'\n'),
             reminders.size() == 1 ? Listings::pageOf(reminders.first()) : OwnAddress::of(RemindersRequest{}));
}

void ReminderAlerts::announce(const QString &title, const QString &text, const QUrl &page)
{
    m_desktop.show(title, text, QStringLiteral("打开节目单"), [this, title, text, page](std::optional<uint> id) {
        // An id means the desktop showed it; its page waits there for actionInvoked.
        if (id) {
            m_notified.insert(*id, page);
            return;
        }
        // No notification service: the program's own window, below the panel and any still open.
        auto *window = new ProgrammeAlertWindow(title, text, page);
        connect(window, &ProgrammeAlertWindow::openRequested, this, [this](const QUrl &shown) { m_window.openPage(shown); });
        // Windows closed since then have deleted themselves, leaving null pointers. With two still
        // open, 120 and 130 px tall, the offset is 120+8+130+8 = 266.
        m_windows.removeAll(nullptr);
        int offset = 0;
        for (const auto &open : std::as_const(m_windows))
            offset += open->frameGeometry().height() + 8;
        window->placeNear(m_window.anchor(), offset);
        m_windows << window;
        window->show();
    });
}
