#include "io/WholeFile.h"

#include "io/FileError.h"
#include "io/WholeFileSystemCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorrelby {

WholeFileSystemCalls &wholeFileSystemCalls()
{
    static WholeFileSystemCalls calls{
        [](const char *path, struct stat *info) { return ::stat(path, info); },
        [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::pread,
        ::fsync,
        ::rename,
        ::flock,
        std::chrono::seconds(3),
    };
    return calls;
}

namespace {

WholeFileSystemCalls &calls()
{
    return wholeFileSystemCalls();
}

FileError createError(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason));
}

FileError writeError(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Unable to write file \"%1\": %2").arg(path, reason));
}

FileError openError(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Unable to open file \"%1\": %2").arg(path, reason));
}

FileError readError(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Unable to read file \"%1\": %2").arg(path, reason));
}

// Why a save or a read gave up waiting for another program that holds the
// file, reading or writing it.
const QString BusyReason = QStringLiteral("the file is busy (another program is using it)");

QString notRegularReason(mode_t mode)
{
    return S_ISDIR(mode) ? qt_error_string(EISDIR) : QStringLiteral("not a regular file");
}

// An open file descriptor, closed when the scope is left unless closed before.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release() { return std::exchange(fd, -1); }

    // Closes it; false (errno set) when the system reports an error, as some
    // file systems do for a write that failed late.
    bool close()
    {
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// A write past the limit on file size (RLIMIT_FSIZE) would end the program
// with SIGXFSZ. While an object lives the signal is blocked in this thread, so
// that such a write fails with EFBIG like any other failed write; the signal
// it raised is then taken off unseen and the thread's mask put back. Blocking
// it in the calling thread only (rather than ignoring it for the whole
// process) leaves every other thread's handling as it was.
class SizeLimitSignalHeld {
public:
    SizeLimitSignalHeld()
    {
        sigemptyset(&sizeLimit);
        sigaddset(&sizeLimit, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &sizeLimit, &previousMask);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        pendingBefore = sigismember(&pending, SIGXFSZ) == 1;
    }
    ~SizeLimitSignalHeld()
    {
        const int savedErrno = errno;
        if (!pendingBefore) {
            const timespec now{0, 0};
            ::sigtimedwait(&sizeLimit, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        errno = savedErrno;
    }
    SizeLimitSignalHeld(const SizeLimitSignalHeld &) = delete;
    SizeLimitSignalHeld &operator=(const SizeLimitSignalHeld &) = delete;

private:
    sigset_t sizeLimit;
    sigset_t previousMask;
    bool pendingBefore = false;
};

// Writes the bytes at the offset, short writes continued. Returns how many
// were written: all of them, or fewer with errno set when a write failed.
qsizetype writeAt(int fd, QByteArrayView bytes, off_t offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (written == 0) {
            errno = ENOSPC;
            break;
        }
        done += written;
    }
    return done;
}

bool writeAllAt(int fd, QByteArrayView bytes, off_t offset)
{
    return writeAt(fd, bytes, offset) == bytes.size();
}

enum class ReadResult { Whole, Failed, TooLarge };
constexpr qint64 NoSizeLimit = std::numeric_limits<qint64>::max() - 1;

// Reads the file from its start to its end, short reads continued. The size
// may change while the file is read: the buffer holds one byte past the
// expected size, to see whether the file has grown, and more as it does, up
// to one byte past the limit. Failed leaves errno set.
ReadResult readAll(int fd, qsizetype expectedSize, QByteArray &bytes, qint64 limit = NoSizeLimit)
{
    bytes = QByteArray(expectedSize + 1, Qt::Uninitialized);  // exactly, not rounded up
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                return ReadResult::TooLarge;
            bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, limit + 1)));
        }
        const ssize_t got = calls().pread(fd, bytes.data() + filled, size_t(bytes.size() - filled), filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Failed;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return ReadResult::Whole;
}

// Closing a duplicate reports what closing the file would (a late write error
// on some file systems) while the file stays open to be put right.
bool closesCleanly(int fd)
{
    const int copy = ::dup(fd);
    return copy >= 0 && ::close(copy) == 0;
}

// The longest file name the folder takes.
qsizetype nameLimitOf(const QByteArray &folder)
{
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : NAME_MAX;
}

// A random name beside the target that tells whose temporary file it is: the
// target's name, a dot and a random suffix, the target's name cut short where
// the whole would not fit the folder's limit (at the start of a UTF-8
// character, so that the name stays readable).
QByteArray randomNameBeside(const QByteArray &target, qsizetype nameLimit)
{
    const qsizetype nameStart = target.lastIndexOf('/') + 1;
    const QByteArray suffix =
        '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36).rightJustified(13, '0');
    qsizetype kept = target.size() - nameStart;
    if (kept + suffix.size() > nameLimit) {
        kept = std::max<qsizetype>(nameLimit - suffix.size(), 0);
        while (kept > 0 && (uchar(target[nameStart + kept]) & 0xC0) == 0x80)
            --kept;
    }
    return target.first(nameStart + kept) + suffix;
}

// A new empty file in the folder, writable. Where the system can (Linux's
// O_TMPFILE) it has no name until it is complete, so that a kill during the
// write leaves nothing behind; elsewhere it gets a random name beside the
// target at once, returned in `name`. -1 with errno set when the folder takes
// no new file.
int createTemporary(const QByteArray &folder, const QByteArray &target, QByteArray &name)
{
    name.clear();
    const int unnamed = calls().open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return unnamed;
    const qsizetype nameLimit = nameLimitOf(folder);
    for (;;) {
        name = randomNameBeside(target, nameLimit);
        const int fd = calls().open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// Gives the unnamed file a random name beside the target; false with errno set.
bool nameTemporary(int fd, const QByteArray &folder, const QByteArray &target, QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const qsizetype nameLimit = nameLimitOf(folder);
    for (;;) {
        name = randomNameBeside(target, nameLimit);
        if (::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0
            || ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
}

// The owner where the system allows it (as root), then the mode, as a change
// of owner clears the set-user-ID bits. Neither stops the save when refused.
void keepOwnerAndMode(int fd, const struct stat &old)
{
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root gives a file away: the new file stays the user's.
    }
    ::fchmod(fd, old.st_mode & 07777);
}

// A refusal for lack of rights: the folder takes no new file, or (a folder
// with the sticky bit) no new file over another user's.
bool refusedForRights(int error)
{
    return error == EACCES || error == EPERM;
}

// The content goes to a temporary file in the target's folder, which is
// flushed to the disk, closed and checked before it takes the target's name.
// Returns 0, or, for an existing target, the system's error code when the
// folder takes no new file or refuses it the target's name for lack of rights
// (nothing is then left behind and the file may still be written in place).
int replaceThroughTemporary(const QString &path, const QByteArray &target, const QByteArray &bytes,
                            const struct stat *old)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    QByteArray name;
    Descriptor file(createTemporary(folder, target, name));
    if (!file.valid()) {
        if (old && refusedForRights(errno))
            return errno;
        throw createError(path, qt_error_string(errno));
    }

    const auto removeTemporary = [&] {
        if (!name.isEmpty())
            ::unlink(name.constData());
    };
    const auto fail = [&](int error) {
        removeTemporary();
        return writeError(path, qt_error_string(error));
    };
    if (old)
        keepOwnerAndMode(file.get(), *old);
    if (!writeAllAt(file.get(), bytes, 0) || calls().fsync(file.get()) != 0)
        throw fail(errno);
    if (name.isEmpty() && !nameTemporary(file.get(), folder, target, name)) {
        const int error = errno;
        name.clear();
        throw fail(error);
    }
    if (!file.close())
        throw fail(errno);
    if (calls().rename(name.constData(), target.constData()) != 0) {
        const int error = errno;
        if (old && refusedForRights(error)) {
            removeTemporary();
            return error;
        }
        throw fail(error);
    }

    // The new name on the disk too; the file is complete whatever this says.
    const Descriptor directory(calls().open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (directory.valid())
        calls().fsync(directory.get());
    return 0;
}

// Opens the file for writing without waiting (a named pipe put at the path
// meanwhile would wait for a reader) and refuses what is no regular file.
int openRegularFile(const QString &path, const QByteArray &target, int access, struct stat &info)
{
    Descriptor file(calls().open(target.constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
    if (!file.valid())
        throw createError(path, qt_error_string(errno));
    if (::fstat(file.get(), &info) != 0)
        throw createError(path, qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        throw createError(path, notRegularReason(info.st_mode));
    return file.release();
}

// Takes the open file's lock: exclusive (LOCK_EX) for a save in place, which
// then has the file to itself, shared (LOCK_SH) for a read, which many may
// hold at once. While another program holds a lock that conflicts, this one
// tries again until the wait runs out: false then. On a file system that has
// no such locks (any other error) the file is used unlocked, as before. The
// lock goes with the last descriptor of this opening.
bool holdAgainstOthers(int fd, int kind)
{
    constexpr auto Retry = std::chrono::milliseconds(1);
    const auto deadline = std::chrono::steady_clock::now() + calls().lockWait;
    while (calls().flock(fd, kind | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(Retry);
    }
    return true;
}

// Puts the old content back after a failed write: the first `overwritten`
// bytes (the rest of the old bytes were never touched), then the old length.
// True when the file, read back, holds the old content and is flushed.
bool putBack(int fd, const QByteArray &old, qsizetype overwritten)
{
    QByteArray now;
    return writeAllAt(fd, QByteArrayView(old).first(overwritten), 0) && ::ftruncate(fd, old.size()) == 0
           && calls().fsync(fd) == 0 && readAll(fd, old.size(), now) == ReadResult::Whole && now == old;
}

// The file keeps its inode, owner, mode and links. Its old bytes are kept in
// memory; the new content goes over them from the start in one write (longer
// only where the system writes it in parts), then the file is cut to the new
// length: it is never shorter than both the old and the new content. On a
// failure the old bytes go back. Another program saving or reading the file
// meanwhile waits until this one has flushed it (and this one for it); past
// the wait the file is reported as busy, unchanged.
void writeInPlace(const QString &path, const QByteArray &target, const QByteArray &bytes)
{
    struct stat info {};
    Descriptor file(openRegularFile(path, target, O_RDWR, info));
    if (!holdAgainstOthers(file.get(), LOCK_EX))
        throw writeError(path, BusyReason);
    QByteArray old;
    if (readAll(file.get(), qsizetype(info.st_size), old) != ReadResult::Whole)
        throw readError(path, qt_error_string(errno));

    const qsizetype written = writeAt(file.get(), bytes, 0);
    bool cut = false;
    if (written == bytes.size() && (cut = ::ftruncate(file.get(), bytes.size()) == 0)
        && calls().fsync(file.get()) == 0 && closesCleanly(file.get()))
        return;
    const QString reason = qt_error_string(errno);
    // Once cut to a shorter new length, the old tail has to go back too.
    const qsizetype overwritten = cut ? old.size() : std::min(written, old.size());
    const bool restored = putBack(file.get(), old, overwritten);
    throw writeError(path, restored ? reason : reason + QStringLiteral(" (the old content could not be put back)"));
}

} // namespace

std::optional<QByteArray> readWholeFile(const QString &path, qint64 sizeLimit)
{
    const Descriptor file(calls().open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!file.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw openError(path, qt_error_string(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw openError(path, qt_error_string(errno));
    if (S_ISDIR(info.st_mode))
        throw openError(path, QStringLiteral("file to open is a directory"));
    if (!S_ISREG(info.st_mode))
        throw openError(path, QStringLiteral("not a regular file"));

    if (!holdAgainstOthers(file.get(), LOCK_SH))
        throw readError(path, BusyReason);
    // A save in place that was waited for may have changed the size.
    if (::fstat(file.get(), &info) != 0)
        throw openError(path, qt_error_string(errno));
    const QString tooLarge = QStringLiteral("larger than %1 MiB").arg(sizeLimit / (1024 * 1024));
    if (info.st_size > sizeLimit)
        throw openError(path, tooLarge);
    QByteArray bytes;
    switch (readAll(file.get(), qsizetype(info.st_size), bytes, sizeLimit)) {
    case ReadResult::Whole:
        return bytes;
    case ReadResult::TooLarge:
        throw openError(path, tooLarge);
    case ReadResult::Failed:
        break;
    }
    throw readError(path, qt_error_string(errno));
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString linkTarget = info.isSymLink() ? info.canonicalFilePath() : QString();
    const QByteArray target = QFile::encodeName(linkTarget.isEmpty() ? path : linkTarget);

    // What stands at the path decides: nothing, a regular file that takes a
    // write, or something that is refused before anything is opened for
    // writing (a named pipe would make an open wait, a device would take the
    // bytes).
    struct stat old {};
    const bool exists = calls().stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        throw createError(path, qt_error_string(errno));
    if (exists) {
        if (!S_ISREG(old.st_mode))
            throw createError(path, notRegularReason(old.st_mode));
        // Opening for writing changes nothing but refuses as the system would
        // refuse the write (a read-only file).
        struct stat opened {};
        const Descriptor probe(openRegularFile(path, target, O_WRONLY, opened));
    }

    const SizeLimitSignalHeld sizeLimitReportedAsAnError;
    // A folder of others holding a file the user may write, or a folder with
    // the sticky bit holding another user's file that the user may write.
    if (replaceThroughTemporary(path, target, bytes, exists ? &old : nullptr) != 0)
        writeInPlace(path, target, bytes);
}

} // namespace sorrelby
