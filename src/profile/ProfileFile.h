#pragma once
#include <QList>
#include <QString>

#include <utility>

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

    // Why a write left the file as it was.
    enum class WriteFailure {
        None, BadText, ReadOnly, Unreadable, DiskFull, CannotWrite,
        Busy,               // another instance kept writing the folder for the whole wait
        UserFolderUnusable, // an installed program's per-user folder cannot be made or written
    };

    // Sets the key, creating the file, section and key where missing, keeping every other line
    // as it was. True only once the new file is on the disk; false leaves the old file byte for
    // byte: a value or name that would break the file's structure, a file without its owner's
    // write permission (for root too), an existing file that cannot be read whole, or any failed
    // write (a full disk). The file's folder stays locked from the read to the rename, so a
    // second running instance neither loses nor overwrites this change.
    bool WriteValue(const QString &section, const QString &key, const QString &value,
                    WriteFailure *why = nullptr) const;
    // Several keys of one section as one change: all of them are stored, or none.
    bool WriteValues(const QString &section, const QList<std::pair<QString, QString>> &entries,
                     WriteFailure *why = nullptr) const;

    // A short Chinese sentence for a failure, for the messages that report it.
    static QString describe(WriteFailure failure);

    // The file in use: of the entries whose names match without ASCII case, the first in byte
    // order, so that every spelling finds the same one (the user's own first where the program
    // directory is read-only); with none, the name as given in the folder that takes writes.
    QString path() const;

private:
    QString existingPath() const;
    QString existingPathIn(const QString &dir) const;

    QString m_programDir;
    QString m_name;
};
