#pragma once

// Another program's hold on a file, as a save in place (exclusive, LOCK_EX) or
// a read (shared, LOCK_SH) takes it, let go when released or destroyed. Its
// own opening of the file, so that it conflicts with this program's locks.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sorrelby::testing {

class OtherProgramsLock {
public:
    OtherProgramsLock(const QString &file, int kind)
        : fd(::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC))
        , locked(fd >= 0 && ::flock(fd, kind) == 0)
    {
    }
    ~OtherProgramsLock() { release(); }
    OtherProgramsLock(const OtherProgramsLock &) = delete;
    OtherProgramsLock &operator=(const OtherProgramsLock &) = delete;

    // False when the file could not be opened or locked.
    bool held() const { return locked; }
    int descriptor() const { return fd; }
    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        locked = false;
    }

private:
    int fd;
    bool locked;
};

} // namespace sorrelby::testing
