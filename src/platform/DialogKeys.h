#pragma once
#include <functional>

class QKeyEvent;

// Enter and Escape as a dialog answers them: Enter the default answer, wherever the focus is but
// on another button (which takes Enter itself), and Escape the close box. True when the key was
// one of them, with no modifier but the keypad's, and its answer has run; the window hands any
// other key on.
bool answerDialogKey(const QKeyEvent &event, const std::function<void()> &enter, const std::function<void()> &escape);
