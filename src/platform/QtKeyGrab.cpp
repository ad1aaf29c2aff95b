/*
 * Makes chosen key combinations reach a Qt window's shortcuts while an embedded foreign window
 * holds the keyboard, through passive X key grabs on the window's own X window.
 * keygrab::fromEmbeddedWindows attaches a GrabAtShow filter, which runs grab once the window is
 * shown with its X window and then removes and deletes itself. grab turns each Qt key into a
 * keysym and finds every keycode whose mapping carries it. It grabs each such keycode with the
 * key's modifiers, any Shift its level needs, and every lock combination.
 */
#include "platform/QtKeyGrab.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
// 0 means the key is not handled here, and grab skips it. F-keys are consecutive, so Key_F3 gives
// 0xffbe + 2; Key_C gives 'c'.
uint32_t keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 0xffbe + uint32_t(key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'a' + uint32_t(key - Qt::Key_A);
    // Latin-1 keysyms are the characters' own codes.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Equal || key == Qt::Key_Plus || key == Qt::Key_Minus)
        return uint32_t(key);
    switch (key) {
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Menu: return 0xff67;
    default: return 0;
    }
}

// Only Shift, Ctrl and Alt carry over, with Alt taken as Mod1; any other Qt modifier is dropped.
uint16_t modifiersOf(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    return mask;
}

void grab(QWidget *window, const QList<QKeyCombination> &keys);

// Grabs once the window has its X window, when it is first shown: asking for it earlier would
// make it before Qt has settled the window's kind.
class GrabAtShow : public QObject
{
public:
    GrabAtShow(QWidget *window, const QList<QKeyCombination> &keys) : QObject(window), m_keys(keys)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            // Until the X window exists the filter stays in place and tries again at the next
            // Show.
            if (window->internalWinId()) {
                window->removeEventFilter(this);
                grab(window, m_keys);
                deleteLater();
            }
        }
        return false;
    }

private:
    QList<QKeyCombination> m_keys;
};

void grab(QWidget *window, const QList<QKeyCombination> &keys)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Keycodes run from min_keycode to max_keycode inclusive. The reply lists keysyms_per_keycode
    // keysyms for each, row after row, so a code's row starts at code * perCode.
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!mapping)
        return;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    const auto grabWindow = xcb_window_t(window->internalWinId());
    for (const QKeyCombination &key : keys) {
        const uint32_t keysym = keysymOf(key.key());
        if (!keysym)
            continue;
        for (int code = 0; code < count; ++code) {
            int level = -1;
            // The first level holding the keysym is taken. A keycode without it is skipped, and a
            // keysym found on several keycodes grabs each of them.
            for (int i = 0; i < perCode && level < 0; ++i)
                if (syms[code * perCode + i] == keysym)
                    level = i;
            if (level < 0)
                continue;
            // A character on a key's shifted level (+ on the = key) comes with Shift held.
            const uint16_t shift = level % 2 ? uint16_t(XCB_MOD_MASK_SHIFT) : uint16_t(0);
            // Caps Lock and Num Lock must not make the key a different one.
            for (const uint16_t locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
                xcb_grab_key(connection, false, grabWindow, uint16_t(modifiersOf(key.keyboardModifiers()) | shift | locks),
                             xcb_keycode_t(setup->min_keycode + code), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
    }
    // Freed only after the loop, since syms points into the reply.
    free(mapping);
    // Flushed so the grabs reach the server now rather than with some later request.
    xcb_flush(connection);
}
} // namespace

void keygrab::fromEmbeddedWindows(QWidget *window, const QList<QKeyCombination> &keys)
{
    new GrabAtShow(window, keys);
}
