#include "web/qtwebengine/EngineSandbox.h"

#include <unistd.h>

QString webEngineSandboxProblem()
{
    if (geteuid() != 0)
        return {};
    // Qt's documented ways to run without the sandbox, chosen knowingly by whoever starts us.
    if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 1
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox")))
        return {};
    return QStringLiteral(
        "Orvinta cannot start as root, because Qt WebEngine's sandbox does not run as root: start it as an "
        "ordinary user, or, knowing that web pages then run without the sandbox, with "
        "QTWEBENGINE_DISABLE_SANDBOX=1 (for example QTWEBENGINE_DISABLE_SANDBOX=1 make run).");
}
