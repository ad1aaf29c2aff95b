#pragma once
#include <QDir>

// Whether the machine offers a GPU render node; without one, web engines render in software.
inline bool hasGpuRenderNode()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}
