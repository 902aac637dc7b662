#include "io/WholeFile.h"

#include "io/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorrelby {

namespace {

FileError createError(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason));
}

FileError writeError(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Unable to write file \"%1\": %2").arg(path, reason));
}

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

// Every byte at the offset, short writes continued; false with errno set when
// a write fails.
bool writeAllAt(int fd, QByteArrayView bytes, off_t offset)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), size_t(bytes.size()), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes = bytes.sliced(written);
        offset += written;
    }
    return true;
}

bool readAll(int fd, qsizetype expectedSize, QByteArray &bytes)
{
    bytes = QByteArray(expectedSize + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::pread(fd, bytes.data() + filled, size_t(bytes.size() - filled), filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return true;
}

// Closing a duplicate reports what closing the file would (a late write error
// on some file systems) while the file stays open to be put right.
bool closesCleanly(int fd)
{
    const int copy = ::dup(fd);
    return copy >= 0 && ::close(copy) == 0;
}

QByteArray randomNameBeside(const QByteArray &target)
{
    return target + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// A new empty file in the folder, writable. Where the system can (Linux's
// O_TMPFILE) it has no name until it is complete, so that a kill during the
// write leaves nothing behind; elsewhere it gets a random name beside the
// target at once, returned in `name`. -1 with errno set when the folder takes
// no new file.
int createTemporary(const QByteArray &folder, const QByteArray &target, QByteArray &name)
{
    name.clear();
    const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return unnamed;
    for (;;) {
        name = randomNameBeside(target);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// Gives the unnamed file a random name beside the target; false with errno set.
bool nameTemporary(int fd, const QByteArray &target, QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (;;) {
        name = randomNameBeside(target);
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

// The content goes to a temporary file in the target's folder, which is
// flushed to the disk, closed and checked before it takes the target's name.
// Returns 0, or the system's error code when the folder takes no new file
// (nothing is then left behind).
int replaceThroughTemporary(const QString &path, const QByteArray &target, const QByteArray &bytes,
                            const struct stat *old)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    QByteArray name;
    Descriptor file(createTemporary(folder, target, name));
    if (!file.valid())
        return errno;

    const auto fail = [&](int error) {
        if (!name.isEmpty())
            ::unlink(name.constData());
        return writeError(path, qt_error_string(error));
    };
    if (old)
        keepOwnerAndMode(file.get(), *old);
    if (!writeAllAt(file.get(), bytes, 0) || ::fsync(file.get()) != 0)
        throw fail(errno);
    if (name.isEmpty() && !nameTemporary(file.get(), target, name)) {
        const int error = errno;
        name.clear();
        throw fail(error);
    }
    if (!file.close() || ::rename(name.constData(), target.constData()) != 0)
        throw fail(errno);

    // The new name on the disk too; the file is complete whatever this says.
    const Descriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid())
        ::fsync(directory.get());
    return 0;
}

// Opens the file for writing without waiting (a named pipe put at the path
// meanwhile would wait for a reader) and refuses what is no regular file.
int openRegularFile(const QString &path, const QByteArray &target, int access, struct stat &info)
{
    Descriptor file(::open(target.constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        throw createError(path, qt_error_string(errno));
    if (::fstat(file.get(), &info) != 0)
        throw createError(path, qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        throw createError(path, notRegularReason(info.st_mode));
    return file.release();
}

// The file keeps its inode, owner, mode and links. Its old bytes are kept in
// memory; the new content goes over them from the start in one write (longer
// only where the system writes it in parts), then the file is cut to the new
// length: it is never shorter than both the old and the new content. On a
// failure the old bytes go back.
void writeInPlace(const QString &path, const QByteArray &target, const QByteArray &bytes)
{
    struct stat info {};
    Descriptor file(openRegularFile(path, target, O_RDWR, info));
    QByteArray old;
    if (!readAll(file.get(), qsizetype(info.st_size), old))
        throw FileError(QStringLiteral("Unable to read file \"%1\": %2").arg(path, qt_error_string(errno)));

    if (writeAllAt(file.get(), bytes, 0) && ::ftruncate(file.get(), bytes.size()) == 0 && ::fsync(file.get()) == 0
        && closesCleanly(file.get()))
        return;
    const QString reason = qt_error_string(errno);
    const bool restored = writeAllAt(file.get(), old, 0) && ::ftruncate(file.get(), old.size()) == 0
                          && ::fsync(file.get()) == 0;
    throw writeError(path, restored ? reason : reason + QStringLiteral(" (the old content could not be put back)"));
}

} // namespace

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
    const bool exists = ::stat(target.constData(), &old) == 0;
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

    const int error = replaceThroughTemporary(path, target, bytes, exists ? &old : nullptr);
    if (error == 0)
        return;
    // A folder of others holding a file the user may write.
    if (exists && (error == EACCES || error == EPERM)) {
        writeInPlace(path, target, bytes);
        return;
    }
    throw createError(path, qt_error_string(error));
}

} // namespace sorrelby
