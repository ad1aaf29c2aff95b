/*
 * Starts a program detached through QProcess and returns whether it started.
 */
#include "platform/QtProcessLauncher.h"

#include <QProcess>

bool QtProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
