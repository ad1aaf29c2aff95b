/*
 * Carries out crash-safe profile writes with POSIX calls, reporting errno or 0. A flock on the
 * folder keeps instances apart, and makeFolders creates missing folders and syncs each into its
 * parent. replaceFile writes an unnamed O_TMPFILE or a random sibling, syncs it, keeps the old
 * file under a hard-linked second name, renames over the target and syncs the folder. If that sync
 * fails it restores what it can. removeLeftovers clears the sibling names an interrupted write
 * left behind.
 */
#include "profile/DurableFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace durable {

namespace {
QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString parentOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// A fresh name beside `target` for a new file or for the old one kept aside.
QByteArray sideName(const QByteArray &target)
{
    // generate() is 32 bits, printed as 1 to 8 lowercase hex digits, the form removeLeftovers
    // matches; 0x1a2b gives "custom.dat.new1a2b".
    return target + ".new" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
}

int closeChecked(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes with data left counts as a full disk, so the loop cannot spin.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Gives the unnamed file a name; ENOENT without /proc, where the second way needs privilege.
int nameAnonymous(int fd, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // AT_SYMLINK_FOLLOW links the open file itself rather than the /proc entry that points to it.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    // A taken name comes back at once, so the caller retries with a fresh name.
    if (errno == EEXIST)
        return EEXIST;
    return ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}
} // namespace

FolderLock::FolderLock(const QString &dir, std::chrono::milliseconds wait)
{
    m_fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return; // the write that follows fails with its own reason
    const QDeadlineTimer deadline(wait);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // no flock here (some network file systems): written as before, unlocked
        if (deadline.hasExpired()) {
            m_busy = true;
            return;
        }
        // Retries every 1 to 3 ms, randomised so waiting instances do not poll in step.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + QRandomGenerator::global()->bounded(3)));
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

int syncFolder(const QString &dir)
{
    const int fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int makeFolders(const QString &dir)
{
    QStringList missing;
    struct stat st {};
    // Walks up until stat succeeds, collecting the missing levels outermost first; for /a/b/c with
    // only /a present, missing becomes [/a/b, /a/b/c].
    QString level = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    while (::stat(native(level).constData(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        missing.prepend(level);
        level = parentOf(level);
    }
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    for (const QString &folder : missing) {
        // EEXIST is accepted, since the folder may have appeared meanwhile.
        if (::mkdir(native(folder).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (const int error = syncFolder(parentOf(folder)))
            return error;
    }
    return 0;
}

void removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QRegularExpression pattern(u'^' + QRegularExpression::escape(info.fileName())
                                     + QStringLiteral("\\.new[0-9a-f]{1,8}$"));
    const QDir dir = info.absoluteDir();
    const time_t minuteAgo = ::time(nullptr) - 60;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray leftover = native(dir.filePath(name));
        struct stat st {};
        // lstat keeps symlinks out. Only regular files of the effective user that are unmodified
        // for over 60 seconds are removed.
        if (::lstat(leftover.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && st.st_mtime < minuteAgo)
            ::unlink(leftover.constData());
    }
}

int replaceFile(const QString &path, const QByteArray &bytes, const struct stat *old)
{
    const QByteArray target = native(path);
    const QString dir = parentOf(path);

    int fd = ::open(native(dir).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool anonymous = fd >= 0;
    // EOPNOTSUPP, EISDIR or EINVAL mean O_TMPFILE is unavailable, and a named side file is used
    // instead; any other error ends the write.
    if (!anonymous && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    QByteArray temp;
    // O_EXCL fails on an existing name, so up to 100 fresh names are tried.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = sideName(target);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    // temp stays empty for an unnamed file, which disappears when it is closed.
    auto discard = [&](int error) {
        ::close(fd);
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        return error;
    };

    if (old) {
        // As root, the user's file stays the user's; elsewhere a failure leaves it the writer's.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int owned = ::fchown(fd, old->st_uid, old->st_gid);
        }
        // The permission bits, setuid, setgid and sticky included, carry over; failing here aborts
        // the write.
        if (::fchmod(fd, old->st_mode & 07777) != 0)
            return discard(errno);
    }
    if (const int error = writeAll(fd, bytes))
        return discard(error);
    // The data is on disk before the file gets a name, so the rename never exposes a partial file.
    if (::fsync(fd) != 0)
        return discard(errno);
    if (anonymous) {
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            temp = sideName(target);
            error = nameAnonymous(fd, temp);
        }
        if (error) {
            // The last name tried was never created, so it must not be unlinked.
            temp.clear();
            return discard(error);
        }
    }
    // close can report a deferred write error; by then the file has a name, which is removed.
    if (const int error = closeChecked(fd)) {
        ::unlink(temp.constData());
        return error;
    }

    // The old file keeps a second name until the new one is surely in the folder.
    QByteArray kept;
    if (old) {
        kept = sideName(target);
        // The second name lets the old contents be restored if the folder sync fails after the
        // rename.
        if (::link(target.constData(), kept.constData()) != 0)
            kept.clear(); // no hard links here: the old file cannot be put back
    }
    // The rename swaps the target in one step; on failure the target is untouched and both side
    // names go.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        if (!kept.isEmpty())
            ::unlink(kept.constData());
        return error;
    }
    // The old file comes back from its second name, or a target that did not exist before is
    // removed. Without hard links, the new file stays.
    if (const int error = syncFolder(dir)) {
        if (!kept.isEmpty())
            ::rename(kept.constData(), target.constData());
        else if (!old)
            ::unlink(target.constData());
        (void)syncFolder(dir); // best effort: the folder has just failed once
        return error;
    }
    // The second name goes only once the new name is synced.
    if (!kept.isEmpty())
        ::unlink(kept.constData());
    return 0;
}

} // namespace durable
