#pragma once

class QWidget;

// An empty window title stays empty on the screen: Qt puts the program's name on an X window
// whose title is empty.
namespace emptytitle {
// Each time the window is shown; nothing happens outside X11.
void keep(QWidget *window);
} // namespace emptytitle
