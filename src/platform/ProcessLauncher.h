#pragma once
#include <QString>
#include <QStringList>

// Starts a program detached, with an argument list and never through a shell.
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};
