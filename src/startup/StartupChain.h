#pragma once
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "browser/BrowserWindow.h"
#include "startup/DateEntryWindow.h"
#include "startup/ReminderWindow.h"
#include "startup/SplashWindow.h"

struct AppServices;
class ReminderAlerts;

// Opens the windows in their order (reminder, then splash, browser and panel) and carries out
// the quit protocol that ends the program.
class StartupChain : public QObject
{
    Q_OBJECT
public:
    // endProgram ends the program at once, running no window's close handling.
    StartupChain(const AppServices &services, std::function<void()> endProgram);
    ~StartupChain() override;

    void start();
    // Work done while the reminder is read, once it is on the screen (readying the web engine).
    void setWhileReminding(std::function<void()> work) { m_whileReminding = std::move(work); }

    // The reminder, made only when its switch is on.
    ReminderWindow *reminder() const { return m_reminder.get(); }
    SplashWindow *splash() const { return m_splash; }
    BrowserWindow *browser() const { return m_browser.get(); }
    DateEntryWindow *dateEntry() const { return m_dateEntry; }

    // Opens the date entry window with its owner, or shows the open one again.
    void openDateEntry(QWidget *owner);

    // The real end of the program: no close handling, every window gone, the event loop left.
    static void endProgramAtOnce();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handOver();
    void browserClosingForGood();

    const AppServices &m_services;
    std::function<void()> m_endProgram;
    std::function<void()> m_whileReminding;
    std::unique_ptr<ReminderWindow> m_reminder;
    std::unique_ptr<BrowserWindow> m_browser;
    QPointer<SplashWindow> m_splash;
    QPointer<DateEntryWindow> m_dateEntry;
    QPointer<ReminderAlerts> m_reminderAlerts; // owned by the browser window
    bool m_endWithDateEntry = false;
};
