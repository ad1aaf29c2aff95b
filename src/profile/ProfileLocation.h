#pragma once
#include <QString>
#include <QStringList>

// Where the profile files of a program directory lie. A program directory of the user's own (a
// build, a copied folder) holds them itself. An installed one (under /usr, or not the running
// user's) is never written, not even by root: the user's files go to the user's data folder and
// are read from there first, as the old platform's per-user store did for programs that write
// beside themselves.
class ProfileLocation
{
public:
    explicit ProfileLocation(const QString &programDir);

    // The folders to look in, the first that holds the file wins.
    QStringList readDirectories() const;
    // The folder that takes the writes; empty for an installed program without a user folder.
    QString writeDirectory() const;
    bool installed() const { return m_installed; }

    // The per-user folders of the XDG base directory rules (a relative setting is ignored), with
    // the program's own folder inside; empty when neither the setting nor HOME is absolute.
    static QString userDirectory();           // data: $XDG_DATA_HOME/Orvinta
    static QString webDataDirectory();        // the web engine's storage: <userDirectory>/web
    static QString cacheDirectory();          // $XDG_CACHE_HOME/Orvinta
    // Decided by where the program lives, not by whether it can be written.
    static bool isInstalled(const QString &programDir);

private:
    QString m_programDir;
    bool m_installed;
};
