#pragma once

// Saving and reading files as another program or another user would: a child
// process that runs a call and reports its FileError, and folders where the
// save goes beside the file or into it.

#include "FileTestSupport.h"
#include "core/Simulation.h"
#include "io/SettingsKeys.h"
#include "io/WholeFileSystemCalls.h"
#include "support/SystemCallsKept.h"
#include "support/TiedChild.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <exception>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelby::testing {

inline const QString NoError = QStringLiteral("<no error>");
inline const QString NoSuchUser = QStringLiteral("<cannot become another user>");

// Where the save goes: beside the file and renamed over it, or, in a folder
// the user may not write to, into the file itself.
enum class Path { Beside, InPlace };

inline const char *nameOf(Path path)
{
    return path == Path::Beside ? "beside" : "in place";
}

inline struct stat statOf(const QString &file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info;
}

// Runs the call in a child process and returns the message of the FileError
// it threw, or NoError. As root the child first becomes `user` (unless it is
// Root); with a size limit, files cannot grow beyond it, the signal of a write
// past it left at its default (which ends a program). A child still running
// after ChildTimeLimit is ended, so that a save that waits fails the test.
// Like every child of the file tests, it ends with this program in any case
// (see support/TiedChild.h).
inline constexpr uid_t Root = 0;

inline QString inChild(uid_t user, rlim_t sizeLimit, const std::function<void()> &call)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(ChildTimeLimit);
        QByteArray result;
        if (user != Root && runningAsRoot() && !becomeUser(user)) {
            result = NoSuchUser.toUtf8();
        } else {
            if (sizeLimit > 0) {
                const rlimit limit{sizeLimit, sizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            try {
                call();
                result = NoError.toUtf8();
            } catch (const FileError &error) {
                result = error.message().toUtf8();
            } catch (const std::exception &error) {
                result = QByteArray("<other error> ") + error.what();
            }
        }
        [[maybe_unused]] const ssize_t written = ::write(channel[1], result.constData(), size_t(result.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            result.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("<child ended by signal %1>").arg(WTERMSIG(status));
    return QString::fromUtf8(result);
}

class SavingFolderTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A user who gives up root must reach the folder.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }

    // A fresh folder holding the file with the old content. For the in-place
    // path the folder takes no new file from the user who saves: as root it
    // is root's with mode 0755 and the file has mode 0666 (the save then runs
    // as nobody); otherwise the folder loses its write right while the save
    // runs (see save).
    QString folderWith(const QString &name, const QByteArray &old, Path where)
    {
        const QString folder = path(QStringLiteral("f%1").arg(++folders));
        EXPECT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        const QString file = folder + '/' + name;
        writeBytes(file, old);
        if (where == Path::InPlace)
            ::chmod(QFile::encodeName(file).constData(), 0666);
        return folder;
    }

    // Runs the save in a child on the given path.
    QString save(Path where, const QString &folder, rlim_t sizeLimit, const std::function<void()> &call)
    {
        const bool locked = where == Path::InPlace && !runningAsRoot();
        if (locked)
            ::chmod(QFile::encodeName(folder).constData(), 0555);
        const QString result = inChild(where == Path::InPlace ? Nobody : Root, sizeLimit, call);
        if (locked)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        return result;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    int folders = 0;
};

#define SKIP_WITHOUT_USER(result)                                                                 \
    if ((result) == NoSuchUser) {                                                                 \
        GTEST_SKIP() << "running as root without the right to become another user: no user " \
                        "without rights to the folder can be had here";                         \
    }

// Numbered lines of text: "<text>, line 0\n" and so on.
inline QByteArray numberedLines(const char *text, int count)
{
    QByteArray bytes;
    for (int line = 0; line < count; ++line)
        bytes += QByteArray(text) + ", line " + QByteArray::number(line) + "\n";
    return bytes;
}

// The settings of a window closed with every saved value changed: each
// floating one to `value`, each integer one to its whole part plus 40.
inline Simulation closedWith(double value, const QString &file)
{
    Simulation sim = makeDefaultSimulation();
    sim.IniFileName = file;
    for (const SettingsKey *key : settingsKeysInWrittenOrder()) {
        if (key->kind == SettingsKind::Floating)
            sim.*key->floatingVariable = value;
        else
            sim.*key->integerVariable = int(value) + 40;
    }
    return sim;
}

// Starts two programs at the same moment: two child processes that (as root)
// first become nobody, then wait for a common start and run `run` with their
// number, 0 or 1, which returns how many of their saves failed.
inline constexpr int CannotBecomeNobody = 100;  // a child's exit status

inline std::array<pid_t, 2> startTwoAtOnce(const std::function<int(int program)> &run)
{
    int start[2];
    EXPECT_EQ(::pipe(start), 0);
    std::array<pid_t, 2> children{};
    for (int program = 0; program < 2; ++program) {
        children[program] = ::fork();
        if (children[program] == 0) {
            ::close(start[1]);
            ::alarm(ChildTimeLimit);
            if (runningAsRoot() && !becomeUser(Nobody))
                ::_exit(CannotBecomeNobody);
            char go = 0;
            [[maybe_unused]] const ssize_t started = ::read(start[0], &go, 1);  // the end of the pipe
            ::_exit(run(program));
        }
    }
    ::close(start[0]);
    ::close(start[1]);  // both start
    return children;
}

// How such programs ended, added up.
struct ProgramEnds {
    int failedSaves = 0;
    int endedBySignal = 0;
    bool noUser = false;

    void add(int status)
    {
        if (!WIFEXITED(status))
            ++endedBySignal;
        else if (WEXITSTATUS(status) == CannotBecomeNobody)
            noUser = true;
        else
            failedSaves += WEXITSTATUS(status);
    }
};

} // namespace sorrelby::testing
