#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The desktop's notification service (org.freedesktop.Notifications on the session bus).
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject *parent = nullptr);

    // Asks the service to show a notification with one action; `done` learns its id, or nothing
    // when no service answered (none runs, none can be started, or it failed).
    void show(const QString &summary, const QString &body, const QString &actionLabel,
              std::function<void(std::optional<uint> id)> done);

signals:
    // The user chose the action of a notification this object showed.
    void actionInvoked(uint id);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);

private:
    void notify(const QString &summary, const QString &body, const QString &actionLabel,
                std::function<void(std::optional<uint>)> done);

    QDBusConnection &bus();

    std::optional<QDBusConnection> m_bus; // opened with the first notification
    std::optional<bool> m_bodyMarkup; // the service reads the body as markup
};
