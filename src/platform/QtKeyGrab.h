#pragma once
#include <QKeyCombination>
#include <QList>

class QWidget;

// Keys of a window that must reach it while the keyboard is in a foreign window embedded in it
// (the web page): X gives a key to the embedded window under the pointer, never to Qt. A passive
// grab on the window's own X window brings these keys to Qt, where its shortcuts take them.
namespace keygrab {
// The keys: F1 to F12, Left, Right, Menu and letters, with Shift, Ctrl and Alt. Nothing happens
// outside X11.
void fromEmbeddedWindows(QWidget *window, const QList<QKeyCombination> &keys);
} // namespace keygrab
