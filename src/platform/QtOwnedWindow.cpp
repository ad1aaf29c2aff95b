#include "platform/QtOwnedWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace {
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void writeOwner(QWidget *owned, QWidget *owner)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto window = xcb_window_t(owned->winId());
    if (owner) {
        const auto ownerWindow = xcb_window_t(owner->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &ownerWindow);
    } else {
        xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
}

class OwnerLink : public QObject
{
public:
    OwnerLink(QWidget *owned, QWidget *owner) : QObject(owned), m_owned(owned), m_owner(owner)
    {
        owned->installEventFilter(this);
        // Qt reports the window visible before it writes its properties and maps it: the owner
        // goes on afterwards, or Qt's own properties would wipe it.
        connect(owned->windowHandle(), &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible)
                QMetaObject::invokeMethod(this, &OwnerLink::update, Qt::QueuedConnection);
        });
    }

    void update()
    {
        if (m_owned->isVisible() && !m_owned->isMinimized())
            writeOwner(m_owned, m_owner);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            update();
        return false;
    }

private:
    QWidget *m_owned;
    QPointer<QWidget> m_owner;
};
} // namespace

void ownedwindow::attach(QWidget *owned, QWidget *owner)
{
    owner->winId();
    owned->winId();
    if (QWindow *window = owned->windowHandle())
        window->setTransientParent(owner->windowHandle());
    auto *link = new OwnerLink(owned, owner);
    link->update();
}

void ownedwindow::minimise(QWidget *owned)
{
    writeOwner(owned, nullptr);
    owned->setWindowState(owned->windowState() | Qt::WindowMinimized);
}
