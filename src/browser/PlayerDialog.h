#pragma once
#include "platform/ExternalMediaPlayer.h"

#include <QDialog>

class Dialogs;
class QLabel;
class QListWidget;

// 播放器…: which media program a stream is handed to. 自动 (the first of mpv, VLC, Celluloid and
// Totem found, named), each of them that is installed, or another program chosen by its path;
// whether the chosen one is found shows below. 确定 stores the choice in UserSettings.dat, and the
// next stream goes to it.
class PlayerDialog : public QDialog
{
    Q_OBJECT
public:
    PlayerDialog(QString programDir, Dialogs &dialogs, QWidget *parent,
                 ExternalMediaPlayer::Finder finder = {});

    // The setting the selected row stands for: empty for 自动, else a name or a path.
    QString choice() const;
    // Adds a program chosen by its path (or name) and selects it; false, with a message, when it
    // cannot be kept as a choice.
    bool chooseProgram(const QString &text);
    // Stores the choice and closes; a choice the file could not take is said and keeps it open.
    void accept() override;

private:
    void chooseFile();
    void addRow(const QString &caption, const QString &value);
    QString rowCaption(const QString &value) const;
    QString found(const QString &value) const;
    void showWhetherFound();

    QString m_programDir;
    Dialogs &m_dialogs;
    ExternalMediaPlayer::Finder m_find;
    QListWidget *m_list;
    QLabel *m_found;
};
