#include "platform/UserFolder.h"

#include <QDir>
#include <QFileInfo>

QString userFolder(QStandardPaths::StandardLocation location)
{
    const QString home = QDir::homePath();
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty() || QDir::isRelativePath(folder) || QDir::cleanPath(folder) == QDir::rootPath())
        return home;
    // Made with the user's own rights and umask, as a file manager would.
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir() ? QDir::cleanPath(folder) : home;
}
