#pragma once
#include "platform/ExternalMediaPlayer.h"

class ProcessLauncher;

// The media player of the desktop: the program set in 播放器… (read again at each stream, so a
// change applies at once), and a message box when nothing could start: which Debian package to
// install or why the player failed, with 复制地址 to take the stream elsewhere; a refused stream
// says why. The result goes back for the status bar.
class DesktopMediaPlayer final : public MediaPlayer
{
public:
    DesktopMediaPlayer(QString programDir, ProcessLauncher &launcher, ExternalMediaPlayer::Finder finder = {});

    Result play(const QString &address, const StreamHeaders &headers) override;

private:
    // True when the user asked for the address to be copied.
    bool tell(const Result &result, bool offerCopy);

    QString m_programDir;
    ProcessLauncher &m_launcher;
    ExternalMediaPlayer::Finder m_find;
};
