#pragma once
#include <QString>

// The media player the user chose, kept in UserSettings.dat, section PLAYER, key PROGRAM: a
// program name looked up in PATH or an absolute path. Missing, empty or unusable is the first
// player found.
class PlayerSetting
{
public:
    explicit PlayerSetting(QString programDir);

    // The chosen program, or empty for the first found.
    QString program() const;
    // Stores the choice (empty: the first found), keeping the rest of the file; false (with the
    // reason) when it is no program or the file could not take it.
    bool store(const QString &program, QString *why = nullptr) const;

    // A choice as the user gave it, made into one that can be kept: a bare program name or an
    // absolute path, cleaned. Empty when it is neither (a relative path, a control character, a
    // name that would read as an option).
    static QString normalised(const QString &text);

private:
    QString m_programDir;
};
