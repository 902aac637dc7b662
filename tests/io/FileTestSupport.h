#pragma once

// Helpers for tests that work on real files, always inside a temporary
// directory.

#include "io/FileError.h"
#include "support/ReadOnlyFile.h"
#include "support/TestBound.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>

// File contents and messages show as text in failure messages.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << ::testing::PrintToString(bytes.toStdString());
}

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << ::testing::PrintToString(text.toStdString());
}

namespace sorrelby::testing {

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
