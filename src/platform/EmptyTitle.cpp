/*
 * Makes an X window whose title is empty keep an empty title on screen. emptytitle::keep hangs an
 * EmptyTitle filter on the window. The filter is the window's child, so it is deleted with it. On
 * each Show event it overwrites WM_NAME, and _NET_WM_NAME where the server has both atoms, with
 * empty text. It never consumes the event.
 */
#include "platform/EmptyTitle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// Looks an atom up by name, creating it when the server has none (only_if_exists is false);
// XCB_ATOM_NONE when no reply comes.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Writes the window's two names empty once Qt has made its X window and before it maps it: Qt
// writes them when it makes the window and not again unless the title changes.
class EmptyTitle : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            writeEmptyNames(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void writeEmptyNames(QWidget *window)
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        // Nothing is written outside X11, before the X window exists, or once a non-empty title
        // has been set.
        if (!connection || !window->internalWinId() || !window->windowTitle().isEmpty())
            return;
        const auto id = xcb_window_t(window->internalWinId());
        // Zero elements of format 8 leave the property present with an empty value rather than
        // deleting it.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
        const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
        const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
        if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, "");
        xcb_flush(connection);
    }
};
} // namespace

void emptytitle::keep(QWidget *window)
{
    window->installEventFilter(new EmptyTitle(window));
}
