#pragma once
#include "platform/MediaPlayer.h"

#include <QStringList>

#include <functional>

class ProcessLauncher;

// Hands a stream to a player program: the one the user set (a name looked up in PATH, or an
// absolute path), else the first of mpv, VLC, Celluloid and Totem installed. The stream's headers
// go in that player's own options, each value in the one form that player reads as one value (a
// header it cannot take so is left out and named), and "--" ends the options where the player
// knows it, so the address is never read as one. Started detached, never through a shell.
class ExternalMediaPlayer final : public MediaPlayer
{
public:
    enum class Kind { Mpv, Vlc, Celluloid, Totem, Other };
    // Finds a program by name as QStandardPaths::findExecutable does; empty when it is not there.
    using Finder = std::function<QString(const QString &name)>;

    ExternalMediaPlayer(ProcessLauncher &launcher, QString chosenPlayer = {}, Finder finder = {});

    Result play(const QString &address, const StreamHeaders &headers) override;

    // The program that would be started, as a path; empty, with the reason in *why, when none.
    QString findPlayer(QString *why = nullptr) const;

    // The players looked for when the user has set none, in order.
    static QStringList knownPlayers();
    static Kind kindOf(const QString &program);
    // How the user knows the program: "mpv", "VLC", …, or its file name.
    static QString displayName(const QString &program);
    // The arguments for a player of this kind; what it cannot take of the headers is said in
    // *unsupported (empty when it takes them all). The headers must have no problem().
    static QStringList arguments(Kind kind, const QString &address, const StreamHeaders &headers,
                                 QString *unsupported = nullptr);

private:
    ProcessLauncher &m_launcher;
    QString m_chosen;
    Finder m_find;
};
