#pragma once
#include <QString>
#include <QStringList>

// Where the profile files of a program directory lie. A writable program directory (a build,
// a copied folder) holds them itself. An installed one is not the user's to write, so the
// user's files go to the user's data folder and are read from there first, as the old
// platform's per-user store did for programs that write beside themselves.
class ProfileLocation
{
public:
    explicit ProfileLocation(const QString &programDir);

    // The folders to look in, the first that holds the file wins.
    QStringList readDirectories() const;
    // The folder that takes the writes.
    QString writeDirectory() const;

    // The user's data folder (AppDataLocation).
    static QString userDirectory();

private:
    QString m_programDir;
    bool m_programDirWritable;
};
