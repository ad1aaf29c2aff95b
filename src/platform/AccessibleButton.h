#pragma once
#include <QString>

// Screen readers see a widget of the named class that takes the keyboard focus as a push button
// (and one that does not as a picture): its accessible name, the button role and one action,
// press, that calls the widget's invokable activate(). The call is queued, so that a menu it
// opens does not hold the reader's request until the menu closes.
namespace accessibility {
// Idempotent; call before the first widget of the class is made: Qt makes an interface once.
void registerButtonClass(const char *className);
} // namespace accessibility
