#pragma once
#include <QString>

// One INI-format data file of the program directory, in code page 936 (read and written as
// GB18030, its superset). Names are given the old way, "\tv.dat", and found without regard to
// ASCII case. Nothing is kept between calls: each call opens, uses and releases the file.
class ProfileFile
{
public:
    static constexpr int MaxValueBytes = 511;

    ProfileFile(const QString &programDir, const QString &name);

    // The stored value (blanks and one pair of enclosing quotes dropped, cut after 511 bytes,
    // up to its first NUL), or the default. Never fails.
    QString ReadValue(const QString &section, const QString &key, const QString &defaultValue) const;

    // Sets the key, creating the file, section and key where missing, keeping every other line
    // as it was; the file is replaced atomically. False when nothing was written: a value or name
    // that would break the file's structure, or a file that cannot be written.
    bool WriteValue(const QString &section, const QString &key, const QString &value) const;

    // The file in use: the existing file whose name matches, else the name as given.
    QString path() const;

private:
    QString existingPath() const;

    QString m_programDir;
    QString m_name;
};
