#pragma once
#include <QString>

// The program's files are named the old way, "\name" after the directory; this joins such a
// name to the real directory with the platform's separator.
QString programFile(const QString &programDir, const QString &backslashName);
