/*
 * Sends notifications to the freedesktop notification service on the session bus and passes back
 * their ids. Until the service has answered a capabilities request, each show first asks whether
 * bodies are read as markup; once the answer is known, it is cached and later shows call Notify at
 * once. The service's ActionInvoked signal is subscribed when the bus is first opened, and it is
 * passed on as actionInvoked for the default action only.
 */
#include "platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// A service that does not answer in this time is taken for none.
constexpr int ReplyTimeoutMs = 5000;
} // namespace

DesktopNotifications::DesktopNotifications(QObject *parent)
    : QObject(parent)
{
}

QDBusConnection &DesktopNotifications::bus()
{
    // Opened with the first notification, not during start-up.
    if (!m_bus) {
        // Fetched once; later calls return the same connection, whether or not it is connected.
        m_bus = QDBusConnection::sessionBus();
        // Bound to the service's name: QtDBus delivers only what its owner sends, so no other
        // program on the bus can press the action.
        if (m_bus->isConnected())
            m_bus->connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                           SLOT(onActionInvoked(uint, QString)));
    }
    return *m_bus;
}

void DesktopNotifications::show(const QString &summary, const QString &body, const QString &actionLabel,
                                 std::function<void(std::optional<uint>)> done)
{
    if (!bus().isConnected()) {
        // Queued, so done does not run inside show.
        QTimer::singleShot(0, this, [done] { done(std::nullopt); });
        return;
    }
    if (m_bodyMarkup) {
        notify(summary, body, actionLabel, std::move(done));
        return;
    }
    // Whether the body is read as markup decides whether its text must be escaped.
    const QDBusMessage ask = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(ask, ReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body, actionLabel, done = std::move(done)](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                // On an error the capability stays unknown, so the next show asks again; several
                // shows made before the first reply each ask.
                if (reply.isError()) {
                    done(std::nullopt);
                    return;
                }
                m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                notify(summary, body, actionLabel, done);
            });
}

void DesktopNotifications::notify(const QString &summary, const QString &body, const QString &actionLabel,
                                  std::function<void(std::optional<uint>)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.orvinta.Orvinta")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // Arguments in Notify's order: app name, 0 to replace no earlier notification, icon, summary,
    // body (escaped when read as markup, so its characters show as text), actions as key and label
    // pairs, hints, and -1 for the server's default timeout.
    call << QStringLiteral("Orvinta") << uint(0) << QStringLiteral("org.orvinta.Orvinta") << summary
         << (m_bodyMarkup.value_or(false) ? body.toHtmlEscaped() : body)
         << QStringList{QStringLiteral("default"), actionLabel} << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, ReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher *reply) {
        reply->deleteLater();
        const QDBusPendingReply<uint> id = *reply;
        done(id.isError() ? std::nullopt : std::optional<uint>(id.value()));
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    // Other action keys are dropped; only the default action, which every Notify offers, is
    // reported.
    if (action == u"default")
        emit actionInvoked(id);
}
