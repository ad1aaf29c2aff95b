/*
 * Runs enter on Return or Enter and escape on Escape, returning true only for those keys.
 */
#include "platform/DialogKeys.h"

#include <QKeyEvent>

bool answerDialogKey(const QKeyEvent &event, const std::function<void()> &enter, const std::function<void()> &escape)
{
    // Keypad Enter passes; any other modifier, as in Shift+Return, leaves the key unanswered.
    if (event.modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        enter();
        return true;
    case Qt::Key_Escape:
        escape();
        return true;
    default:
        return false;
    }
}
