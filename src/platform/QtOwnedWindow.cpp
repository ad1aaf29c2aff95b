/*
 * Ties a Qt window to an owner window under X11 by writing WM_TRANSIENT_FOR itself and following
 * the owner's minimising. attach creates an OwnedWindow, a child of the owned window that filters
 * events of both windows. It rewrites the property when the owned window becomes visible or
 * changes state, and hides the owned window while the owner is minimised, showing it again
 * afterwards. It also raises the owned window when the owner is shown or activated.
 */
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

// A null owner deletes the property; outside X11 nothing is written.
void writeTransientFor(QWidget *owned, QWidget *owner)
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
} // namespace

OwnedWindow::OwnedWindow(QWidget *owned, QWidget *owner) : QObject(owned), m_owned(owned), m_owner(owner)
{
    owned->installEventFilter(this);
    owner->installEventFilter(this);
    // Qt reports the window visible before it writes its properties and maps it: the owner
    // goes on afterwards, or Qt's own properties would wipe it.
    connect(owned->windowHandle(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            QMetaObject::invokeMethod(this, &OwnedWindow::writeOwner, Qt::QueuedConnection);
    });
}

OwnedWindow *OwnedWindow::attach(QWidget *owned, QWidget *owner)
{
    // winId() makes each X window now, so the property written below has windows to refer to.
    owner->winId();
    owned->winId();
    if (QWindow *window = owned->windowHandle())
        window->setTransientParent(owner->windowHandle());
    auto *link = new OwnedWindow(owned, owner);
    link->writeOwner();
    return link;
}

void OwnedWindow::minimise(QWidget *owned)
{
    writeTransientFor(owned, nullptr);
    owned->setWindowState(owned->windowState() | Qt::WindowMinimized);
}

void OwnedWindow::writeOwner()
{
    // Nothing is written while hidden or minimised, so the state change after minimise does not
    // put back the property it deleted.
    if (m_owned->isVisible() && !m_owned->isMinimized())
        writeTransientFor(m_owned, m_owner);
}

bool OwnedWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_owned) {
        if (type == QEvent::WindowStateChange)
            writeOwner();
    } else if (type == QEvent::WindowStateChange) {
        followOwnersState();
    } else if (type == QEvent::Show || type == QEvent::WindowActivate) {
        keepInFront();
    }
    return false;
}

void OwnedWindow::followOwnersState()
{
    if (!m_owner)
        return;
    if (m_owner->isMinimized()) {
        if (m_owned->isVisible() && !m_owned->isMinimized()) {
            // The flag records that this code did the hiding, so a window the user had hidden or
            // minimised is not brought back when the owner returns.
            m_hiddenWithOwner = true;
            m_owned->hide();
        }
    } else if (m_hiddenWithOwner) {
        m_hiddenWithOwner = false;
        m_owned->show();
        keepInFront();
    }
}

void OwnedWindow::keepInFront()
{
    // Window managers keep an owned window above its owner; without one we see to it ourselves.
    if (m_owned->isVisible())
        m_owned->raise();
}
