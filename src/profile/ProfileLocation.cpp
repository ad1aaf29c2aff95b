/*
 * Decides once, for a program directory, whether it counts as installed, and from that which
 * folders profile files are read from and written to. The constructor stores the isInstalled
 * result, and readDirectories and writeDirectory depend only on that flag and the per-user folder.
 * That folder is derived from the environment again on each call, through baseDirectory and then
 * withProgramFolder.
 */
#include "profile/ProfileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// An XDG base directory: the variable when it holds an absolute path, else HOME's default.
QString baseDirectory(const char *variable, const QString &underHome)
{
    const QString value = qEnvironmentVariable(variable);
    // An empty or relative setting fails this test and falls through to HOME: XDG_DATA_HOME=data
    // is ignored.
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + u'/' + underHome);
    // Empty when neither is absolute, which callers take to mean there is no user folder.
    return {};
}

QString withProgramFolder(const QString &base)
{
    if (base.isEmpty())
        return {};
    QString name = QCoreApplication::applicationName();
    // Before the application name is set, a fixed name stands in, so the result is never the bare
    // base folder.
    if (name.isEmpty())
        name = QStringLiteral("Orvinta");
    return base + u'/' + name;
}
} // namespace

ProfileLocation::ProfileLocation(const QString &programDir)
    : m_programDir(programDir), m_installed(isInstalled(programDir))
{
}

bool ProfileLocation::isInstalled(const QString &programDir)
{
    // A directory that is not there is no installed program: its writes fail as they are.
    const QString real = QFileInfo(programDir).canonicalFilePath();
    if (real.isEmpty())
        return false;
    // The canonical path has its symlinks resolved, so a link into /usr counts as installed, while
    // /usrlocal does not because of the slash.
    if (real == u"/usr" || real.startsWith(u"/usr/"))
        return true;
    struct stat st {};
    // Owned by another user means installed, and a failed stat counts as not installed.
    return ::stat(QFile::encodeName(real).constData(), &st) == 0 && st.st_uid != ::geteuid();
}

QStringList ProfileLocation::readDirectories() const
{
    if (!m_installed)
        return {m_programDir};
    const QString user = userDirectory();
    // The user folder comes first, so the user's copy wins over the program directory's.
    return user.isEmpty() ? QStringList{m_programDir} : QStringList{user, m_programDir};
}

QString ProfileLocation::writeDirectory() const
{
    return m_installed ? userDirectory() : m_programDir;
}

QString ProfileLocation::userDirectory()
{
    return withProgramFolder(baseDirectory("XDG_DATA_HOME", QStringLiteral(".local/share")));
}

QString ProfileLocation::webDataDirectory()
{
    const QString user = userDirectory();
    return user.isEmpty() ? QString() : user + QStringLiteral("/web");
}

QString ProfileLocation::cacheDirectory()
{
    return withProgramFolder(baseDirectory("XDG_CACHE_HOME", QStringLiteral(".cache")));
}
