#pragma once

// Helpers for tests that work on real files, always inside a temporary
// directory.

#include "io/FileError.h"
#include "support/ReadOnlyFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// How long a test, or a child process it starts, may wait for a file before
// it is ended: a wait that never ends fails within seconds instead of holding
// the run until its time limit.
inline constexpr unsigned ChildTimeLimit = 20;  // seconds

// A bound of its own on a test that could wait in this process for ever (for
// a lock, or to open a named pipe): a wait that never ends (a lock wait
// without a deadline, a read that keeps the file held) ends the run within
// ChildTimeLimit, with a line that names this test, instead of holding it
// until the run's time limit.
class WaitBounded {
public:
    WaitBounded()
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = test ? std::string(test->test_suite_name()) + '.' + test->name() : "a test";
        report() = name + " still waited after " + std::to_string(ChildTimeLimit) + " s: the run is ended\n";
        struct sigaction onAlarm {};
        onAlarm.sa_handler = &reportAndEnd;
        ::sigaction(SIGALRM, &onAlarm, &previous);
        ::alarm(ChildTimeLimit);
    }
    ~WaitBounded()
    {
        ::alarm(0);
        ::sigaction(SIGALRM, &previous, nullptr);
    }
    WaitBounded(const WaitBounded &) = delete;
    WaitBounded &operator=(const WaitBounded &) = delete;

private:
    // Written before the alarm is set and only read in the handler.
    static std::string &report()
    {
        static std::string text;
        return text;
    }
    static void reportAndEnd(int)
    {
        const std::string &text = report();
        if (::write(STDERR_FILENO, text.data(), text.size()) < 0) {
            // Nothing more to say from inside a signal handler.
        }
        ::_exit(1);
    }

    struct sigaction previous {};
};

} // namespace sorrelby::testing
