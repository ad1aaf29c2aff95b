#include "startup/StartupChain.h"

#include "alerts/ReminderAlerts.h"
#include "browser/BrowserWindow.h"
#include "listings/Listings.h"
#include "platform/AppServices.h"
#include "startup/DateEntryWindow.h"
#include "startup/ReminderWindow.h"
#include "startup/SplashWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {
// Once the program is ending, close requests are swallowed before any window sees them.
class CloseSwallower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Close; }
};
} // namespace

StartupChain::StartupChain(const AppServices &services, std::function<void()> endProgram)
    : m_services(services), m_endProgram(std::move(endProgram))
{
}

StartupChain::~StartupChain()
{
    delete m_splash.data();
    m_browser.reset();
    m_reminder.reset();
}

void StartupChain::start()
{
    // The reminder's window is made only to be shown: with its switch off the program goes
    // straight on to the browser.
    if (!ReminderWindow::switchedOn(m_services.programDir)) {
        handOver();
        return;
    }
    m_reminder = std::make_unique<ReminderWindow>(m_services);
    connect(m_reminder.get(), &ReminderWindow::handOverRequested, this, &StartupChain::handOver);
    connect(m_reminder.get(), &ReminderWindow::dateEntryRequested, this,
            [this] { openDateEntry(m_reminder.get()); });
    // Closed through its close box: the program ends, unless a date is still being typed; then it
    // ends when the date entry window closes.
    connect(m_reminder.get(), &ReminderWindow::closedWithoutHandOver, this, [this] {
        if (m_dateEntry && m_dateEntry->isVisible()) {
            // The date entry window is owned by the reminder, so the toolkit counts it for nothing.
            QGuiApplication::setQuitOnLastWindowClosed(false);
            m_endWithDateEntry = true;
        } else
            m_endProgram();
    });
    m_reminder->load();
    // Once the reminder is on the screen, the rest gets ready while the user reads it.
    if (m_whileReminding)
        m_reminder->installEventFilter(this);
}

bool StartupChain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_reminder.get() && event->type() == QEvent::Paint) {
        m_reminder->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            if (!m_browser && m_whileReminding)
                m_whileReminding();
        });
    }
    return false;
}

void StartupChain::handOver()
{
    if (m_browser)
        return;
    if (m_reminder)
        m_reminder->markHandedOver();

    // The splash's load brings up the browser window, whose own load brings up the panel.
    m_splash = new SplashWindow;
    m_splash->load();
    m_browser = std::make_unique<BrowserWindow>(m_services);
    connect(m_browser.get(), &BrowserWindow::exitRequested, this, [this] { m_endProgram(); });
    connect(m_browser.get(), &BrowserWindow::dateEntryRequested, this, [this] { openDateEntry(m_browser.get()); });
    connect(m_browser.get(), &BrowserWindow::closingForGood, this, &StartupChain::browserClosingForGood);
    m_browser->load();
    m_browser->show();
    // The guide's reminders are checked once the windows are up, so that start-up never waits.
    if (m_services.listings) {
        BrowserWindow *browser = m_browser.get();
        auto openPage = [browser](const QUrl &page) { browser->showOwnPage(page); };
        auto anchor = [browser] {
            const LauncherPanel *panel = browser->panel();
            return panel && panel->isVisible() ? panel->frameGeometry() : QRect();
        };
        m_reminderAlerts = new ReminderAlerts(*m_services.listings, ReminderAlerts::Window{openPage, anchor}, browser);
        m_reminderAlerts->start(1500);
    }

    m_splash->show();
    m_splash->raise();
    if (m_reminder)
        m_reminder->close();
}

void StartupChain::openDateEntry(QWidget *owner)
{
    if (m_dateEntry && m_dateEntry->isVisible()) {
        m_dateEntry->open();
        return;
    }
    m_dateEntry = new DateEntryWindow(m_services, owner);
    connect(m_dateEntry, &DateEntryWindow::closed, this, [this] {
        if (m_endWithDateEntry && !m_browser)
            m_endProgram();
    });
    m_dateEntry->open();
}

void StartupChain::browserClosingForGood()
{
    if (m_splash)
        m_splash->close();
    // An open date entry window goes with the browser, so that the program really ends.
    if (m_dateEntry)
        m_dateEntry->close();
}

void StartupChain::endProgramAtOnce()
{
    // Leaving the event loop rather than killing the process: the web engine shuts down its
    // helper processes and writes its profile, and the windows are destroyed without close
    // events. Close requests still queued are swallowed, so no close handling runs at all.
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    app->installEventFilter(new CloseSwallower(app));
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
}
