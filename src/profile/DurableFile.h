#pragma once
#include <QByteArray>
#include <QString>

#include <chrono>
#include <sys/stat.h>

// The file system steps of a profile write that must hold across crashes and a second running
// instance. Each returns 0 or the errno of what failed.
namespace durable {

// The exclusive lock of a folder (flock on the folder itself, so no lock file lies beside the
// user's files), waited for a bounded time. A file system without flock is written unlocked.
class FolderLock
{
public:
    FolderLock(const QString &dir, std::chrono::milliseconds wait);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Another process held the lock for the whole wait.
    bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

// Creates the folder and the missing ones above it (mode 0700), each synced into its parent.
int makeFolders(const QString &dir);

// fsync of a folder, so that the names made or changed in it are on the disk.
int syncFolder(const QString &dir);

// Removes `<name>.new<hex>` files beside `path` that an interrupted write left behind: only the
// running user's, and only those older than a minute (an older instance may still be writing).
void removeLeftovers(const QString &path);

// Puts `bytes` in the place of `path`: a new file, written whole and synced, renamed over the old
// one, and the folder synced. Until the rename, the new file has no name where the file system
// allows (O_TMPFILE), so a crash leaves nothing behind. When the folder cannot be synced the old
// file is put back. `old` is the file being replaced: its mode and owner carry over.
int replaceFile(const QString &path, const QByteArray &bytes, const struct stat *old);

} // namespace durable
