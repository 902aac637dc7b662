// Reading a settings or parameter file while another program saves it in
// place: a read never sees a save half done, a save waits for a read, and a
// read that waits too long reports the file as busy without changing it.

#include "io/WholeFile.h"
#include "io/WholeFileSystemCalls.h"

#include "FileTestSupport.h"
#include "WholeFileFixture.h"
#include "core/Simulation.h"
#include "io/FileError.h"
#include "io/ParameterFiles.h"
#include "io/Settings.h"
#include "io/SettingsKeys.h"
#include "support/OtherProgramsLock.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelby {
namespace {

using namespace testing;

using WholeFileReadTest = SavingFolderTest;

// Set when a lock request of the reader or writer found the file held.
std::atomic<bool> foundHeld{false};
int toldWhenHeld = -1;  // a pipe's writing end, or -1

int lockNoticingAWait(int fd, int operation)
{
    const int result = ::flock(fd, operation);
    if (result != 0 && errno == EWOULDBLOCK && !foundHeld.exchange(true) && toldWhenHeld >= 0) {
        const int error = errno;
        [[maybe_unused]] const ssize_t told = ::write(toldWhenHeld, "w", 1);
        errno = error;
    }
    return result;
}

// Waits until the descriptor has something to read, at most `seconds`.
bool readableWithin(int fd, int seconds)
{
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, seconds * 1000) == 1;
}

// A signal comes in during the read's first lock request, or its first read.
bool interrupted = false;

// True the first time only, errno then EINTR.
bool interruptedNow()
{
    if (std::exchange(interrupted, true))
        return false;
    errno = EINTR;
    return true;
}

int lockInterruptedOnce(int fd, int operation)
{
    return interruptedNow() ? -1 : lockNoticingAWait(fd, operation);
}

ssize_t readInterruptedOnce(int fd, void *buffer, size_t size, off_t offset)
{
    return interruptedNow() ? -1 : ::pread(fd, buffer, size, offset);
}

// A read that starts while another program is saving the file in place waits
// for that save and then returns its whole content: here the other program
// writes the new content in two parts with a pause between, then cuts the file
// to its length and lets go. The size that counts is the one after the save,
// and a signal that interrupts the read's lock request or its read is no
// failure. A file system without locks is read at once.
TEST_F(WholeFileReadTest, AReadWaitsForASaveInPlaceAndGetsItsWholeContent)
{
    const QByteArray old = "[PSTH]\nTimeScale=1\n";
    const QByteArray fresh = numberedLines("the other program's settings", 30);
    struct Case {
        const char *name;
        QByteArray old;
        qint64 sizeLimit;
        decltype(WholeFileSystemCalls::flock) lock;
        decltype(WholeFileSystemCalls::pread) read;
    };
    const Case cases[] = {
        {"a save that grows the file", old, 1 << 20, lockNoticingAWait, ::pread},
        {"a file over the size limit that the save shrinks below it", QByteArray(3 * fresh.size(), 'o'),
         2 * fresh.size(), lockNoticingAWait, ::pread},
        {"the first lock request interrupted by a signal", old, 1 << 20, lockInterruptedOnce, ::pread},
        {"the first read interrupted by a signal", old, 1 << 20, lockNoticingAWait, readInterruptedOnce},
    };
    const QString file = path("shared.ini");
    const SystemCallsKept kept;
    for (const Case &c : cases) {
        writeBytes(file, c.old);
        wholeFileSystemCalls().flock = c.lock;
        wholeFileSystemCalls().pread = c.read;
        foundHeld = false;
        interrupted = false;

        OtherProgramsLock saving(file, LOCK_EX);
        EXPECT_TRUE(saving.held()) << c.name;
        std::optional<QByteArray> read;
        QString message;
        {
            // Joined however the read ends.
            const std::jthread otherProgram([&] {
                // Until the reader waits; without a lock it would not wait at all.
                for (int tries = 0; tries < 2000 && !foundHeld; ++tries)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const int fd = saving.descriptor();
                [[maybe_unused]] ssize_t written = ::pwrite(fd, fresh.constData(), size_t(fresh.size() / 2), 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                written = ::pwrite(fd, fresh.constData() + fresh.size() / 2, size_t(fresh.size() - fresh.size() / 2),
                                   fresh.size() / 2);
                EXPECT_EQ(::ftruncate(fd, fresh.size()), 0);
                saving.release();
            });
            message = fileErrorOf([&] { read = readWholeFile(file, c.sizeLimit); });
        }
        EXPECT_EQ(message, NoError) << c.name;
        EXPECT_TRUE(foundHeld) << c.name;
        EXPECT_EQ(read.value_or("<no file>"), fresh) << c.name;
    }

    OtherProgramsLock stillSaving(file, LOCK_EX);
    EXPECT_TRUE(stillSaving.held());
    wholeFileSystemCalls().flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    EXPECT_EQ(readWholeFile(file, 1 << 20).value_or("<no file>"), fresh) << "a file system without locks";
}

// Another program goes on saving the file in place past the wait: every read
// of a settings or parameter file reports the file as busy, and a save that
// reads first (the settings at close, a parameter file) writes nothing.
TEST_F(WholeFileReadTest, AReadThatWaitsTooLongReportsTheFileBusy)
{
    const QByteArray old = "; kept\n[Stimulus]\nStimulusType=2\n[PSTH]\nTimeScale=0.5\n";
    struct Case {
        const char *name;
        std::function<void(const QString &file)> call;
    };
    const Case cases[] = {
        {"the settings read at start-up",
         [](const QString &file) {
             Simulation sim = makeDefaultSimulation();
             sim.IniFileName = file;
             ReadSettings(sim);
         }},
        {"the settings saved at close",
         [](const QString &file) {
             Simulation sim = makeDefaultSimulation();
             sim.IniFileName = file;
             sim.TimeScale = 8.5;
             sim.StimulusType = 1;
             WriteSettings(sim);
         }},
        {"a parameter file loaded",
         [](const QString &file) {
             Simulation sim = makeDefaultSimulation();
             LoadParameterFile(file, sim);
         }},
        {"a parameter file saved",
         [](const QString &file) {
             SaveParameterFile(file, [](const SettingsKey &key) {
                 return QString::fromLatin1(key.kind == SettingsKind::Floating ? "3.25" : "1");
             });
         }},
    };
    const SystemCallsKept kept;
    wholeFileSystemCalls().lockWait = std::chrono::milliseconds(50);
    for (const Case &c : cases) {
        const QString folder = folderWith("held.ini", old, Path::Beside);
        const QString file = folder + "/held.ini";
        const ino_t inode = inodeOf(file);
        const OtherProgramsLock saving(file, LOCK_EX);
        EXPECT_TRUE(saving.held()) << c.name;
        EXPECT_EQ(fileErrorOf([&] { c.call(file); }),
                  "Unable to read file \"" + file + "\": the file is busy (another program is using it)")
            << c.name;
        EXPECT_EQ(readBytes(file), old) << c.name;
        EXPECT_EQ(inodeOf(file), inode) << c.name;
        EXPECT_EQ(entries(folder), QStringList{"held.ini"}) << c.name;
    }
}

// Reads do not exclude each other: another program that reads the file for
// longer than the wait does not make it busy.
TEST_F(WholeFileReadTest, AnotherProgramsReadDoesNotMakeTheFileBusy)
{
    const QByteArray content = "[PSTH]\nTimeScale=1\n";
    const QString file = path("read.ini");
    writeBytes(file, content);
    const SystemCallsKept kept;
    wholeFileSystemCalls().lockWait = std::chrono::milliseconds(50);

    const OtherProgramsLock reading(file, LOCK_SH);
    EXPECT_TRUE(reading.held());
    std::optional<QByteArray> read;
    EXPECT_EQ(fileErrorOf([&] { read = readWholeFile(file, 1 << 20); }), NoError);
    EXPECT_EQ(read.value_or("<no file>"), content);
}

// A save in place that starts while another program reads the file waits
// until the read is done, and then succeeds.
TEST_F(WholeFileReadTest, ASaveInPlaceWaitsForARead)
{
    const QByteArray old = "[PSTH]\nTimeScale=1\n";
    const QByteArray fresh = numberedLines("saved while read", 10);
    const QString folder = folderWith("read.ini", old, Path::InPlace);
    const QString file = folder + "/read.ini";
    int waiting[2];
    ASSERT_EQ(::pipe(waiting), 0);

    OtherProgramsLock reading(file, LOCK_SH);
    EXPECT_TRUE(reading.held());
    auto saved = std::async(std::launch::async, [&] {
        return save(Path::InPlace, folder, 0, [&] {
            ::close(waiting[0]);
            ::close(reading.descriptor());  // the reader's, which the fork copied
            toldWhenHeld = waiting[1];
            foundHeld = false;
            wholeFileSystemCalls().flock = lockNoticingAWait;
            writeWholeFile(file, fresh);
        });
    });
    const bool waited = readableWithin(waiting[0], int(ChildTimeLimit));
    EXPECT_TRUE(waited) << "the save did not wait for the read";
    EXPECT_EQ(readBytes(file), old) << "the save went on during the read";
    reading.release();
    const QString message = saved.get();
    ::close(waiting[0]);
    ::close(waiting[1]);
    SKIP_WITHOUT_USER(message);
    EXPECT_EQ(message, NoError);
    EXPECT_EQ(readBytes(file), fresh);
}

// Reads a little at a time, so that a save in place has every chance to come
// between two reads of one file.
ssize_t readInSmallPieces(int fd, void *buffer, size_t size, off_t offset)
{
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    return ::pread(fd, buffer, std::min<size_t>(size, 16), offset);
}

// Two windows of one program, sharing a settings file that their user may
// write but whose folder they may not, are closed at the same moment, each
// with its own values, many times over: each close reads the file (to keep
// what it does not own) and then saves it in place. Afterwards the file is
// always exactly what one of them wrote, never one window's values with the
// other's read into it. The file starts short each time, so that a save
// that grows it would show in a read begun before it.
TEST_F(WholeFileReadTest, TwoClosesReadingAndSavingInPlaceAtOnceLeaveOneWholeFile)
{
    constexpr int MostPairs = 150;
    constexpr auto MostTime = std::chrono::seconds(4);
    constexpr int ClosesEach = 4;
    const QByteArray old = "; shared by all users\n[PSTH]\nTimeScale=1\n";
    const double values[2] = {1.5, 57.5625};

    // What each window's close writes over the old file, and over the other's.
    QByteArray written[2];
    for (int window = 0; window < 2; ++window) {
        const QString reference = folderWith("reference.ini", old, Path::Beside) + "/reference.ini";
        WriteSettings(closedWith(values[window], reference));
        written[window] = readBytes(reference);
    }
    for (int window = 0; window < 2; ++window) {
        const QString reference = folderWith("reference.ini", written[1 - window], Path::Beside) + "/reference.ini";
        WriteSettings(closedWith(values[window], reference));
        ASSERT_EQ(readBytes(reference), written[window]) << "one close over the other's file";
    }

    const QString folder = folderWith("shared.ini", old, Path::InPlace);
    const QString file = folder + "/shared.ini";
    const Simulation windows[2] = {closedWith(values[0], file), closedWith(values[1], file)};
    const bool locked = !runningAsRoot();
    if (locked)
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    // The children read in small pieces; this process reads as before.
    const SystemCallsKept kept;
    wholeFileSystemCalls().pread = readInSmallPieces;
    int pairs = 0, mixedPairs = 0;
    ProgramEnds ends;
    const auto stopAt = std::chrono::steady_clock::now() + MostTime;
    while (pairs < MostPairs && std::chrono::steady_clock::now() < stopAt && !ends.noUser) {
        writeBytes(file, old);
        const std::array<pid_t, 2> children = startTwoAtOnce([&](int window) {
            int failed = 0;
            for (int closes = 0; closes < ClosesEach; ++closes) {
                try {
                    WriteSettings(windows[window]);
                } catch (const FileError &) {
                    ++failed;
                }
            }
            return failed;
        });
        ++pairs;
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            ends.add(status);
        }
        const QByteArray last = readBytes(file);
        if (last != written[0] && last != written[1]) {
            if (++mixedPairs == 1)
                std::cout << "[ mixed    ] " << last.toStdString() << '\n';
        }
    }
    if (locked)
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (ends.noUser)
        GTEST_SKIP() << "running as root without the right to become nobody";
    std::cout << "[ figures  ] closes reading and saving in place at once: " << pairs << " pairs of " << ClosesEach
              << " closes each, " << mixedPairs << " pairs left a mixed file; " << ends.failedSaves
              << " closes failed, " << ends.endedBySignal << " programs ended by a signal\n";
    EXPECT_EQ(mixedPairs, 0);
    EXPECT_EQ(ends.failedSaves, 0);
    EXPECT_EQ(ends.endedBySignal, 0);
    EXPECT_EQ(entries(folder), QStringList{"shared.ini"});
}

} // namespace
} // namespace sorrelby
