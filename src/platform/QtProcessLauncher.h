/*
 * Implements the ProcessLauncher interface with a detached start through Qt's QProcess.
 */
#pragma once
#include "platform/ProcessLauncher.h"

class QtProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
