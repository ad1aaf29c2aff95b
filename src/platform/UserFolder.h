#pragma once
#include <QStandardPaths>
#include <QString>

// The folder a save dialog proposes: the user's folder of that kind (XDG's, as user-dirs.dirs
// names it, e.g. ~/下载, else ~/Downloads or ~/Documents), made if a new account has none yet;
// the home folder when it cannot be made. Never the root or the working folder, where a dialog
// given a missing folder would start.
QString userFolder(QStandardPaths::StandardLocation location);
