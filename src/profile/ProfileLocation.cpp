#include "profile/ProfileLocation.h"

#include <QFileInfo>
#include <QStandardPaths>

ProfileLocation::ProfileLocation(const QString &programDir)
    : m_programDir(programDir)
{
    // A directory that is not there is no installed program: its writes fail as they are.
    const QFileInfo dir(programDir);
    m_programDirWritable = !dir.isDir() || dir.isWritable();
}

QStringList ProfileLocation::readDirectories() const
{
    if (m_programDirWritable)
        return {m_programDir};
    const QString user = userDirectory();
    return user.isEmpty() ? QStringList{m_programDir} : QStringList{user, m_programDir};
}

QString ProfileLocation::writeDirectory() const
{
    if (m_programDirWritable)
        return m_programDir;
    const QString user = userDirectory();
    return user.isEmpty() ? m_programDir : user;
}

QString ProfileLocation::userDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
