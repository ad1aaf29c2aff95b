#pragma once

class QWidget;

// An owned top-level window (the launcher panel and its browser window): in front of its owner
// whatever the user clicks, with a taskbar entry of its own. Under X11 the window manager learns
// the owner from WM_TRANSIENT_FOR, which Qt writes only for dialog-like windows and drops again
// at every show; so it is written here each time the window is mapped or comes back to normal.
namespace ownedwindow {
void attach(QWidget *owned, QWidget *owner);
// Minimises the owned window alone: a window manager iconifies a transient window's owner with it.
void minimise(QWidget *owned);
} // namespace ownedwindow
