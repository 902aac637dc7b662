#pragma once

// A settings file that cannot be written, for tests of what the program does
// then. Always used inside a temporary directory.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorrelby::testing {

inline bool runningAsRoot()
{
    return geteuid() == 0;
}

// Makes a file unwritable for as long as the object lives (or until
// release()). Permissions alone do not stop root, so as root the file is also
// made immutable; `effective()` is false when that is not possible here.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path)
        : filePath(path)
    {
        QFile::setPermissions(filePath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (runningAsRoot())
            immutable = setImmutable(true);
    }
    ~ReadOnlyFile() { release(); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool effective() const { return !runningAsRoot() || immutable; }
    // What the system says when the file is opened for writing.
    QString systemReason() const
    {
        return immutable ? QStringLiteral("Operation not permitted") : QStringLiteral("Permission denied");
    }

    void release()
    {
        if (immutable)
            immutable = !setImmutable(false);
        QFile::setPermissions(filePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                            | QFile::ReadOther);
    }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString filePath;
    bool immutable = false;
};

} // namespace sorrelby::testing
