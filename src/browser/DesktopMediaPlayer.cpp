/*
 * Plays a stream in the external player named in the settings and, when it does not start, tells
 * the user why in a message box. play builds a new ExternalMediaPlayer at each call and returns a
 * started result untouched. Otherwise it hands the result to tell, which offers a copy button only
 * for a missing or failed player. The address reaches the clipboard, and the note reaches the
 * returned message, only when that button was clicked.
 */
#include "browser/DesktopMediaPlayer.h"

#include "browser/PlayerSetting.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>

DesktopMediaPlayer::DesktopMediaPlayer(QString programDir, ProcessLauncher &launcher, ExternalMediaPlayer::Finder finder)
    : m_programDir(std::move(programDir)), m_launcher(launcher), m_find(std::move(finder))
{
}

MediaPlayer::Result DesktopMediaPlayer::play(const QString &address, const StreamHeaders &headers)
{
    using Status = Result::Status;
    // The player program is read from the settings in programDir at this call, so a change in the
    // settings applies to the next stream.
    ExternalMediaPlayer player(m_launcher, PlayerSetting(m_programDir).program(), m_find);
    Result result = player.play(address, headers);
    if (result.started())
        return result;
    // A refused address is never handed on, not even to the clipboard.
    const bool offerCopy = result.status == Status::NoPlayer || result.status == Status::Failed;
    if (tell(result, offerCopy)) {
        QGuiApplication::clipboard()->setText(address);
        // The note goes into the returned message as well, so the caller shows that the address
        // was copied.
        result.message += QStringLiteral("\r播放地址已复制到剪贴板。");
    }
    return result;
}

bool DesktopMediaPlayer::tell(const Result &result, bool offerCopy)
{
    // Only a failed start gets the critical icon; a missing player and a refused address get a
    // warning.
    const QMessageBox::Icon icon = result.status == Result::Status::Failed ? QMessageBox::Critical : QMessageBox::Warning;
    // Messages separate their lines with \r, which is turned into \n for the box.
    QMessageBox box(icon, QStringLiteral("播放器"), QString(result.message).replace(u'\r', u'\n'), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("PlayerMessage"));
    QPushButton *copy = nullptr;
    if (offerCopy) {
        copy = box.addButton(QStringLiteral("复制地址"), QMessageBox::ActionRole);
        copy->setObjectName(QStringLiteral("copyAddress"));
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // With no copy button, copy is null and this is false; Ok and Escape also give false.
    return copy && box.clickedButton() == copy;
}
