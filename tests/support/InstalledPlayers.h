#pragma once
// A finder for ExternalMediaPlayer that sees only the players a test names: names in /usr/bin, an
// absolute path when it is listed itself.
#include "platform/ExternalMediaPlayer.h"

#include <QStringList>

inline ExternalMediaPlayer::Finder installed(const QStringList &programs)
{
    return [programs](const QString &name) {
        if (name.startsWith(u'/'))
            return programs.contains(name) ? name : QString();
        return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
}
