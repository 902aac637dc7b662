#pragma once

// Helpers for tests that work on real files, always inside a temporary
// directory.

#include "io/FileError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// File contents show as text in failure messages.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << ::testing::PrintToString(bytes.toStdString());
}

namespace sorrelby::testing {

inline bool runningAsRoot()
{
    return geteuid() == 0;
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Inode of the file: a rewrite through a temporary file gives a new one, so a
// changed inode tells that the file was written.
inline ino_t inodeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_ino;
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

#define SKIP_UNLESS_READ_ONLY(file)                                                          \
    if (!(file).effective())                                                                 \
        GTEST_SKIP() << "running as root on a file system without the immutable attribute: " \
                        "root writes read-only files, so no write can be made to fail here"

// The message of the FileError that the call throws, or "<no error>".
template <typename Call>
QString fileErrorOf(Call call)
{
    try {
        call();
    } catch (const FileError &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace sorrelby::testing
