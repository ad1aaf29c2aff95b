/*
 * Tells, before any toolkit object exists, what stops the program from starting here: a missing
 * display first, otherwise whatever the web engine reports.
 */
#include "startup/StartChecks.h"

#include "web/WebEngine.h"

QString startProblem()
{
    // All three empty means there is no X11 or Wayland display and no platform plugin chosen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QStringLiteral(
            "Orvinta needs a graphical display and there is none (DISPLAY is not set): start it from a desktop "
            "session, over ssh -X, or in a virtual one with xvfb-run -a make run.");
    // The web engine's own condition.
    return webengine::startProblem();
}
