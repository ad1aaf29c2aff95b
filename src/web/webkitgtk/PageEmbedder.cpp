#include "web/webkitgtk/PageEmbedder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// GLib names a struct member "signals": these come after Qt's headers, built with QT_NO_KEYWORDS.
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <gdk/gdkx.h>
#include <xcb/xcb.h>

// Xlib's event names are macros that would rename QEvent's.
namespace xlib {
constexpr int KeyPressType = KeyPress;
constexpr int KeyReleaseType = KeyRelease;
} // namespace xlib
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut

namespace {
// The XEmbed messages and focus details both sides use.
namespace xembed {
constexpr long WindowActivate = 1;
constexpr long WindowDeactivate = 2;
constexpr long RequestFocus = 3;
constexpr long FocusIn = 4;
constexpr long FocusOut = 5;
constexpr long FocusNext = 6;
constexpr long FocusPrev = 7;
constexpr long FocusCurrent = 0;
constexpr long FocusFirst = 1;
constexpr long FocusLast = 2;
} // namespace xembed

// Keys that the Qt side hands to the page carry this mark (GDK's send_event), so that the
// page's own key handler tells them from keys the X server delivered.
constexpr gint8 FromQt = TRUE;
} // namespace

PageEmbedder::PageEmbedder(GtkWidget *plug, QWidget *container)
    : m_plug(plug), m_container(container)
{
    GdkWindow *own = gtk_widget_get_window(plug);
    m_display = GDK_WINDOW_XDISPLAY(own);
    m_plugId = GDK_WINDOW_XID(own);
    m_xembed = XInternAtom(m_display, "_XEMBED", False);
    container->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    g_signal_connect(plug, "key-press-event", G_CALLBACK(onGtkKey), this);
    g_signal_connect(plug, "key-release-event", G_CALLBACK(onGtkKey), this);
    // Qt moves the plug between its windows; a plug taken from its embedder asks to be
    // deleted, and this one lives as long as the view.
    g_signal_connect(plug, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

PageEmbedder::~PageEmbedder()
{
    qApp->removeNativeEventFilter(this);
    g_signal_handlers_disconnect_by_data(m_plug, this);
}

bool PageEmbedder::pageHasFocus() const
{
    return m_container && m_container->hasFocus();
}

bool PageEmbedder::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        forwardKey(*static_cast<QKeyEvent *>(event));
        return true; // Tab included: the page moves its focus and hands it back at its end
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (m_container->isActiveWindow())
            send(xembed::WindowActivate);
        send(xembed::FocusIn, reason == Qt::TabFocusReason       ? xembed::FocusFirst
                              : reason == Qt::BacktabFocusReason ? xembed::FocusLast
                                                                 : xembed::FocusCurrent);
        // Not passed on: Qt's window container would move the X input focus into the plug,
        // where Qt no longer counts its window as active.
        return true;
    }
    case QEvent::FocusOut:
        send(xembed::FocusOut);
        return false;
    case QEvent::WindowActivate:
        send(xembed::WindowActivate);
        return false;
    case QEvent::WindowDeactivate:
        send(xembed::WindowDeactivate);
        return false;
    default:
        return false;
    }
}

bool PageEmbedder::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    auto *client = reinterpret_cast<xcb_client_message_event_t *>(event);
    if (client->type != m_xembed || client->format != 32 || !m_container || client->window != plugParent())
        return false;
    switch (long(client->data.data32[1])) {
    case xembed::RequestFocus:
        if (!m_container->isActiveWindow())
            m_container->activateWindow();
        if (m_container->hasFocus())
            send(xembed::FocusIn, xembed::FocusCurrent);
        else
            m_container->setFocus(Qt::MouseFocusReason);
        return true;
    case xembed::FocusNext:
        moveFocusOut(true);
        return true;
    case xembed::FocusPrev:
        moveFocusOut(false);
        return true;
    default:
        return false;
    }
}

unsigned long PageEmbedder::plugParent() const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    GdkDisplay *display = gtk_widget_get_display(m_plug);
    gdk_x11_display_error_trap_push(display);
    const Status ok = XQueryTree(m_display, m_plugId, &root, &parent, &children, &count);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (children)
        XFree(children);
    return ok ? parent : 0;
}

void PageEmbedder::send(long message, long detail)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_plugId;
    event.xclient.message_type = m_xembed;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    GdkDisplay *display = gtk_widget_get_display(m_plug);
    gdk_x11_display_error_trap_push(display);
    XSendEvent(m_display, m_plugId, False, NoEventMask, &event);
    XFlush(m_display);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (message == xembed::FocusIn || message == xembed::FocusOut)
        sendFocusChange(message == xembed::FocusIn);
}

// WebKit counts its window active from the window's own focus events, which GDK makes only
// from the X input focus; the embedder's word goes to it in the same form.
void PageEmbedder::sendFocusChange(bool in)
{
    GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(m_plug)));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = in;
    GdkDisplay *display = gtk_widget_get_display(m_plug);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gdk_event_put(event);
    gdk_event_free(event);
}

// The next or previous widget of Qt's focus chain that takes Tab focus.
void PageEmbedder::moveFocusOut(bool forward)
{
    QWidget *w = m_container;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == m_container)
            break;
        if (w->window() == m_container->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(m_container->window())) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    // Nothing else takes the focus: the page keeps it, from its other end.
    send(xembed::FocusIn, forward ? xembed::FocusFirst : xembed::FocusLast);
}

// A key Qt received while the page has its focus goes to the page as GDK would deliver it.
void PageEmbedder::forwardKey(const QKeyEvent &key)
{
    const guint16 keycode = guint16(key.nativeScanCode());
    if (keycode == 0)
        return;
    GdkWindow *own = gtk_widget_get_window(m_plug);
    GdkDisplay *display = gdk_window_get_display(own);
    GdkKeymap *keymap = gdk_keymap_get_for_display(display);
    const guint state = key.nativeModifiers() & 0xffff;
    GdkEvent *event = gdk_event_new(key.type() == QEvent::KeyPress ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(own));
    event->key.send_event = FromQt;
    event->key.time = guint32(key.timestamp());
    event->key.hardware_keycode = keycode;
    event->key.group = guint8(gdk_x11_keymap_get_group_for_state(keymap, state));
    event->key.is_modifier = gdk_x11_keymap_key_is_modifier(keymap, keycode);
    guint keyval = GDK_KEY_VoidSymbol;
    gdk_keymap_translate_keyboard_state(keymap, keycode, GdkModifierType(state), event->key.group, &keyval,
                                        nullptr, nullptr, nullptr);
    event->key.keyval = keyval;
    auto modifiers = GdkModifierType(state);
    gdk_keymap_add_virtual_modifiers(keymap, &modifiers);
    event->key.state = modifiers;
    const QByteArray text = key.text().toUtf8();
    event->key.string = g_strdup(text.constData());
    event->key.length = gint(text.size());
    GdkDevice *keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    gdk_event_set_device(event, keyboard);
    gdk_event_set_source_device(event, keyboard);
    gdk_event_put(event);
    gdk_event_free(event);
}

// The X server gives keys to the window under the pointer when it lies within the focused
// window: over the page that is the plug, whatever widget of Qt's has the focus. Those keys
// go back to Qt's window unless the page has the focus.
int PageEmbedder::onGtkKey(GtkWidget *, GdkEventKey *key, void *self)
{
    auto *embedder = static_cast<PageEmbedder *>(self);
    if (key->send_event || embedder->pageHasFocus() || !embedder->m_container)
        return FALSE;
    embedder->returnKeyToQt(*key);
    return TRUE;
}

void PageEmbedder::returnKeyToQt(const GdkEventKey &key)
{
    const Window target = Window(m_container->window()->winId());
    XEvent event{};
    event.xkey.type = key.type == GDK_KEY_PRESS ? xlib::KeyPressType : xlib::KeyReleaseType;
    event.xkey.display = m_display;
    event.xkey.window = target;
    event.xkey.root = DefaultRootWindow(m_display);
    event.xkey.time = key.time;
    event.xkey.state = key.state & 0xffff;
    event.xkey.keycode = key.hardware_keycode;
    event.xkey.same_screen = True;
    GdkDisplay *display = gtk_widget_get_display(m_plug);
    gdk_x11_display_error_trap_push(display);
    XSendEvent(m_display, target, False, key.type == GDK_KEY_PRESS ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(m_display);
    gdk_x11_display_error_trap_pop_ignored(display);
}
