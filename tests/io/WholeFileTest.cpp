// Every file the program writes, under the conditions that destroy files: a
// full disk, something that is not a file at the path, a folder the user may
// not write to, and a kill in the middle of a save.

#include "io/WholeFile.h"
#include "io/WholeFileSystemCalls.h"

#include "FileTestSupport.h"
#include "WholeFileFixture.h"
#include "SamplePicture.h"
#include "core/Simulation.h"
#include "io/FileError.h"
#include "io/ParameterFiles.h"
#include "io/PictureFiles.h"
#include "io/PsthText.h"
#include "io/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelby {
namespace {

using namespace testing;

// The texts of the parameter controls: every number control shows `number`.
ParameterTextOf parameterTexts(const QString &number, bool grating)
{
    return [number, grating](const SettingsKey &key) -> QString {
        if (key.kind == SettingsKind::Floating)
            return number;
        return QString::fromLatin1(key.integerVariable == &Simulation::StimulusType ? (grating ? "2" : "1")
                                                                                   : (grating ? "1" : "0"));
    };
}

// One kind of file the program writes: its name in the folder and a save of
// new content over it.
struct WriterKind {
    const char *name;
    const char *fileName;
    std::function<void(const QString &file)> save;
};

const std::vector<WriterKind> &writerKinds()
{
    static const std::vector<WriterKind> kinds{
        {"settings at close", "sorrelby.ini", [](const QString &file) { WriteSettings(closedWith(12.625, file)); }},
        {"parameter file", "params.txt",
         [](const QString &file) { SaveParameterFile(file, parameterTexts("123.25", true)); }},
        {"PNG picture", "field.png", [](const QString &file) { savePictureFile(samplePicture(), file, 1); }},
        {"JPEG picture", "field.jpg", [](const QString &file) { savePictureFile(samplePicture(), file, 2); }},
        {"BMP picture", "field.bmp", [](const QString &file) { savePictureFile(samplePicture(), file, 3); }},
        {"PSTH data", "psth.txt",
         [](const QString &file) { savePsthDataFile(std::vector<double>(1024, 30.5), file); }},
    };
    return kinds;
}

const QByteArray OldSettings = "; my settings\n[Stimulus]\nStimulusType=2\n";

class WholeFileTest : public SavingFolderTest {
protected:
    void SetUp() override
    {
        SavingFolderTest::SetUp();
        // The image encoders are loaded once, before any child is forked.
        for (int type = 1; type <= 3; ++type)
            encodePicture(samplePicture(), pictureFileTypeOfFilterIndex(type));
    }
};

// Runs the call in a thread whose signal mask lets the size limit's signal
// through, as in one that never saved (a save before, in this process or the
// one that started it, may have left it otherwise), and checks that it still
// does afterwards, however the call ends: a thread (or a program it starts)
// must not be left with that signal blocked.
void withTheSignalMaskKept(const std::function<void()> &call)
{
    sigset_t sizeLimit;
    sigemptyset(&sizeLimit);
    sigaddset(&sizeLimit, SIGXFSZ);
    pthread_sigmask(SIG_UNBLOCK, &sizeLimit, nullptr);
    const auto checkMask = [] {
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        if (sigismember(&mask, SIGXFSZ) == 1)
            throw std::runtime_error("the signal mask was not put back");
    };
    try {
        call();
    } catch (const FileError &) {
        checkMask();
        throw;
    }
    checkMask();
}

// A limit on file size, its signal left at its default: a save that goes
// past it is a failure like a full disk, not the end of the program. Every
// writer reports it naming the file and the reason, and leaves the old file as
// it was, on both paths, with nothing left beside it, and the saving thread's
// signal mask as it was. In place, only what was overwritten goes back, so
// that a file already larger than the limit is put back too, and the message
// claims no failed restore.
TEST_F(WholeFileTest, ASizeLimitLeavesEveryFileAsItWas)
{
    struct Case {
        std::string name;
        const char *fileName;
        QByteArray old;
        rlim_t limit;
        std::function<void(const QString &file)> save;
    };
    std::vector<Case> cases;
    for (const WriterKind &kind : writerKinds())  // above the old content, below every new one
        cases.push_back({kind.name, kind.fileName, OldSettings, 256, kind.save});
    const QByteArray old(10'000, 'o');
    const auto newContent = [](const QString &file) { writeWholeFile(file, QByteArray(30'000, 'n')); };
    cases.push_back({"10,000 bytes saved as 30,000 under a limit of 5,000", "big.txt", old, 5'000, newContent});
    cases.push_back({"10,000 bytes saved as 30,000 under a limit of 15,000", "big.txt", old, 15'000, newContent});

    for (const Path where : {Path::Beside, Path::InPlace}) {
        for (const Case &c : cases) {
            const QString folder = folderWith(c.fileName, c.old, where);
            const QString file = folder + '/' + c.fileName;
            const ino_t inode = inodeOf(file);
            const QString message = save(where, folder, c.limit, [&] { withTheSignalMaskKept([&] { c.save(file); }); });
            SKIP_WITHOUT_USER(message);
            const std::string row = c.name + ", " + nameOf(where);
            EXPECT_EQ(message, "Unable to write file \"" + file + "\": File too large") << row;
            EXPECT_EQ(readBytes(file), c.old) << row;
            EXPECT_EQ(inodeOf(file), inode) << row;
            EXPECT_EQ(entries(folder), QStringList{c.fileName}) << row;
        }
    }
}

// Stand-ins for the writer's system calls, for failures that the machine
// does not produce by itself. Each is put in place in a child process only.
bool aFlushFailed = false;  // set by the first flush, which fails

int flushFailingOnce(int fd)
{
    if (std::exchange(aFlushFailed, true)) {
        return ::fsync(fd);
    }
    errno = EIO;
    return -1;
}

// Once a flush has failed, the file reads back other bytes than were written,
// as from a failing disk.
ssize_t readingBackOtherBytes(int fd, void *buffer, size_t size, off_t offset)
{
    const ssize_t got = ::pread(fd, buffer, size, offset);
    if (aFlushFailed && got > 0)
        static_cast<char *>(buffer)[0] ^= 0x20;
    return got;
}

int flushFailing(int)
{
    errno = EIO;
    return -1;
}

// Some network file systems report ENOLCK for every lock.
int lockingUnsupported(int, int)
{
    errno = ENOLCK;
    return -1;
}

int renameFailing(const char *, const char *)
{
    errno = EIO;
    return -1;
}

int renameRefusedForRights(const char *, const char *)
{
    errno = EPERM;
    return -1;
}

// A file system without unnamed temporary files (network and FUSE file
// systems): the temporary file gets its name at once.
int openWithoutUnnamedFiles(const char *path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(path, flags, mode);
}

// A step of the save fails as the system reports it only there (a flush that
// meets an I/O error, a rename that fails), or another program is saving the
// file in place: the save reports it naming the file and the reason and the
// file stays as it was, with no temporary file left beside it, named or not.
// A rename refused for lack of rights is no failure: the file is then written
// in place; nor is a file system without locks, written in place unlocked. In
// place, when the old content cannot be put back either, the message says so.
TEST_F(WholeFileTest, AFailingStepLeavesTheFileAsItWas)
{
    // Shorter than the old, so that in place the old content's tail is cut
    // before the flush and has to go back too.
    const QByteArray old = "the old content, longer than the new\n";
    const QByteArray fresh = "new content\n";
    struct Case {
        const char *name;
        Path where;
        std::function<void(const QString &file)> arrange;  // in the child that saves
        QString reason;  // empty: the save succeeds
    };
    const auto failing = [](auto change) { return [change](const QString &) { change(wholeFileSystemCalls()); }; };
    const Case cases[] = {
        {"the temporary file's flush fails", Path::Beside,
         failing([](WholeFileSystemCalls &calls) { calls.fsync = flushFailingOnce; }), "Input/output error"},
        {"the named temporary file's flush fails", Path::Beside, failing([](WholeFileSystemCalls &calls) {
             calls.open = openWithoutUnnamedFiles;
             calls.fsync = flushFailingOnce;
         }),
         "Input/output error"},
        {"the rename fails", Path::Beside, failing([](WholeFileSystemCalls &calls) { calls.rename = renameFailing; }),
         "Input/output error"},
        {"the named temporary file's rename fails", Path::Beside, failing([](WholeFileSystemCalls &calls) {
             calls.open = openWithoutUnnamedFiles;
             calls.rename = renameFailing;
         }),
         "Input/output error"},
        {"the flush in place fails", Path::InPlace,
         failing([](WholeFileSystemCalls &calls) { calls.fsync = flushFailingOnce; }), "Input/output error"},
        {"another program is saving the file in place", Path::InPlace,
         [](const QString &file) {
             wholeFileSystemCalls().lockWait = std::chrono::milliseconds(50);
             const int other = ::open(QFile::encodeName(file).constData(), O_RDONLY);
             ::flock(other, LOCK_EX);  // held until the child ends
         },
         "the file is busy (another program is using it)"},
        {"no flush in place succeeds, so the old content cannot be put back", Path::InPlace,
         failing([](WholeFileSystemCalls &calls) { calls.fsync = flushFailing; }),
         "Input/output error (the old content could not be put back)"},
        {"the old content put back after a failed flush in place reads back otherwise", Path::InPlace,
         failing([](WholeFileSystemCalls &calls) {
             calls.fsync = flushFailingOnce;
             calls.pread = readingBackOtherBytes;
         }),
         "Input/output error (the old content could not be put back)"},
        {"the file system has no locks", Path::InPlace,
         failing([](WholeFileSystemCalls &calls) { calls.flock = lockingUnsupported; }), ""},
        {"the rename is refused for lack of rights", Path::Beside,
         failing([](WholeFileSystemCalls &calls) { calls.rename = renameRefusedForRights; }), ""},
    };
    for (const Case &c : cases) {
        const QString folder = folderWith("saved.txt", old, c.where);
        const QString file = folder + "/saved.txt";
        const ino_t inode = inodeOf(file);
        const QString message = save(c.where, folder, 0, [&] {
            c.arrange(file);
            writeWholeFile(file, fresh);
        });
        SKIP_WITHOUT_USER(message);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(message, NoError) << c.name;
        } else {
            EXPECT_EQ(message, "Unable to write file \"" + file + "\": " + c.reason) << c.name;
        }
        EXPECT_EQ(readBytes(file), c.reason.isEmpty() ? fresh : old) << c.name;
        EXPECT_EQ(inodeOf(file), inode) << c.name;
        EXPECT_EQ(entries(folder), QStringList{"saved.txt"}) << c.name;
    }
}

// In a folder the user may not write to, every writer writes the file in
// place: it keeps its inode, owner, mode and hard links, and holds exactly
// what a save beside it writes, whether it grows or shrinks.
TEST_F(WholeFileTest, InPlaceTheFileKeepsItsIdentity)
{
    struct Case {
        const WriterKind &kind;
        QByteArray old;
    };
    std::vector<Case> cases;
    for (const WriterKind &kind : writerKinds())
        cases.push_back({kind, OldSettings});
    cases.push_back({writerKinds().back(), QByteArray(100'000, 'x')});  // PSTH data over a longer file

    for (const Case &c : cases) {
        const QString reference = folderWith(c.kind.fileName, c.old, Path::Beside) + '/' + c.kind.fileName;
        c.kind.save(reference);
        const QByteArray expected = readBytes(reference);

        const QString folder = folderWith(c.kind.fileName, c.old, Path::InPlace);
        const QString file = folder + '/' + c.kind.fileName;
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/link").constData()), 0);
        const struct stat before = statOf(file);

        const QString message = save(Path::InPlace, folder, 0, [&] { c.kind.save(file); });
        SKIP_WITHOUT_USER(message);
        EXPECT_EQ(message, NoError) << c.kind.name;
        const struct stat after = statOf(file);
        EXPECT_EQ(readBytes(file), expected) << c.kind.name;
        EXPECT_EQ(readBytes(folder + "/link"), expected) << c.kind.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.kind.name;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.kind.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.kind.name;
        EXPECT_EQ(after.st_nlink, 2u) << c.kind.name;
        QStringList names{QString::fromLatin1(c.kind.fileName), "link"};
        names.sort();
        EXPECT_EQ(entries(folder), names) << c.kind.name;
    }
}

// A folder with the sticky bit (such as /tmp) takes the user's new file but
// refuses it the name of another user's file. A file of another user that the
// user may write is then written in place: it keeps its inode and its owner
// and holds the new content, with nothing left beside it.
TEST_F(WholeFileTest, InAStickyFolderAnotherUsersFileIsWrittenInPlace)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "a file of another user and a save by a third can only be set up as root";
    constexpr uid_t Owner = 65533;
    constexpr uid_t Saver = 65532;
    const QString folder = path("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 01777);
    const QString file = folder + "/notes.txt";
    writeBytes(file, "another user's notes\n");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Owner, Owner), 0);
    ::chmod(QFile::encodeName(file).constData(), 0666);
    const struct stat before = statOf(file);

    const QString message = inChild(Saver, 0, [&] { writeWholeFile(file, "a third user's notes\n"); });
    SKIP_WITHOUT_USER(message);
    EXPECT_EQ(message, NoError);
    const struct stat after = statOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, Owner);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(readBytes(file), "a third user's notes\n");
    EXPECT_EQ(entries(folder), QStringList{"notes.txt"});
}

// Two programs save one file in place at the same moment, each its own
// content, several times over, started together, many times: the file is
// always one whole content, never a mix of the two, a content cut short or
// one padded with NUL bytes. It is looked at while they save, as a reader that
// waits for a save in progress (a shared lock), and when both are done.
TEST_F(WholeFileTest, TwoProgramsSavingInPlaceAtOnceLeaveOneWholeContent)
{
    constexpr int MostPairs = 150;
    constexpr auto MostTime = std::chrono::seconds(3);
    constexpr int SavesEach = 5;
    // The first longer, so that a mix shows in any order.
    const QByteArray first = numberedLines("first program", 40);
    const QByteArray second = numberedLines("second program", 25);
    const QString folder = folderWith("shared.ini", first, Path::InPlace);
    const QString file = folder + "/shared.ini";
    const QByteArray fileName = QFile::encodeName(file);
    const auto lookAt = [&] {
        const int reader = ::open(fileName.constData(), O_RDONLY | O_CLOEXEC);
        ::flock(reader, LOCK_SH);
        QByteArray now = readBytes(file);
        ::close(reader);
        return now;
    };

    const bool locked = !runningAsRoot();
    if (locked)
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    int pairs = 0, mixedPairs = 0;
    long looks = 0, mixedLooks = 0;
    ProgramEnds ends;
    const auto stopAt = std::chrono::steady_clock::now() + MostTime;
    while (pairs < MostPairs && std::chrono::steady_clock::now() < stopAt && !ends.noUser) {
        std::array<pid_t, 2> children = startTwoAtOnce([&](int program) {
            int failed = 0;
            for (int saves = 0; saves < SavesEach; ++saves) {
                try {
                    writeWholeFile(file, program == 0 ? first : second);
                } catch (const FileError &) {
                    ++failed;
                }
            }
            return failed;
        });
        ++pairs;
        bool mixed = false;
        for (int running = 2; running > 0;) {
            const QByteArray now = lookAt();
            ++looks;
            if (now != first && now != second) {
                ++mixedLooks;
                mixed = true;
            }
            for (pid_t &child : children) {
                int status = 0;
                if (child == 0 || ::waitpid(child, &status, WNOHANG) != child)
                    continue;
                child = 0;
                --running;
                ends.add(status);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const QByteArray last = readBytes(file);
        if (last != first && last != second)
            mixed = true;
        mixedPairs += mixed ? 1 : 0;
    }
    if (locked)
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (ends.noUser)
        GTEST_SKIP() << "running as root without the right to become nobody";
    std::cout << "[ figures  ] saves in place by two programs at once: " << pairs << " pairs of " << SavesEach
              << " saves each, " << mixedPairs << " pairs left a mixed file; " << looks << " looks, " << mixedLooks
              << " found a mix; " << ends.failedSaves << " saves failed, " << ends.endedBySignal
              << " programs ended by a signal\n";
    EXPECT_EQ(mixedPairs, 0);
    EXPECT_EQ(mixedLooks, 0);
    EXPECT_EQ(ends.failedSaves, 0);
    EXPECT_EQ(ends.endedBySignal, 0);
    EXPECT_EQ(entries(folder), QStringList{"shared.ini"});
}

// Beside and renamed, the new file takes the old one's mode and, as root, its
// owner; a symbolic link stays a link and its target gets the content; a new
// file gets the usual mode of a new file.
TEST_F(WholeFileTest, ReplacingKeepsModeOwnerAndLinks)
{
    const QString file = path("kept.txt");
    writeBytes(file, "old");
    ::chmod(QFile::encodeName(file).constData(), 0640);
    const uid_t owner = runningAsRoot() ? Nobody : ::geteuid();
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Nobody, Nobody), 0);
    }
    writeWholeFile(file, "new");
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    EXPECT_EQ(statOf(file).st_uid, owner);

    const QString link = path("link.txt");
    ASSERT_TRUE(QFile::link(file, link));
    writeWholeFile(link, "through the link");
    EXPECT_EQ(readBytes(file), "through the link");
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);

    const mode_t mask = ::umask(022);
    writeWholeFile(path("new.txt"), "fresh");
    ::umask(mask);
    EXPECT_EQ(statOf(path("new.txt")).st_mode & 07777, 0644u);
    EXPECT_EQ(entries(dir.path()), QStringList({"kept.txt", "link.txt", "new.txt"}));
}

// The source of the last rename by the writer: its temporary file.
QByteArray lastRenamed;

int renameRecorded(const char *from, const char *to)
{
    lastRenamed = from;
    return ::rename(from, to);
}

// Every name the folder takes can be saved beside: the temporary file's name
// fits the folder's limit whatever the target's length, and still tells whose
// it is (the target's name, cut short where needed at the start of a
// character, a dot and a random suffix). A save over an existing file and a
// new file alike.
TEST_F(WholeFileTest, EveryNameTheFolderTakesCanBeSaved)
{
    const qsizetype limit = ::pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 14);
    constexpr qsizetype FormerSuffix = 14;  // a dot and up to 13 random characters
    QByteArray twoByteCharacters = "x";
    while (twoByteCharacters.size() + 2 <= limit)
        twoByteCharacters += "\xC3\xA9";  // e with an acute accent
    // The room the suffix leaves ends after the first byte of a character.
    QByteArray cutInsideACharacter = (limit - FormerSuffix) % 2 == 1 ? "" : "x";
    while (cutInsideACharacter.size() + 2 <= limit)
        cutInsideACharacter += "\xC3\xA9";
    const std::pair<const char *, QByteArray> names[] = {
        {"the longest name", QByteArray(limit, 'n')},
        {"one byte longer than the former suffix left room for", QByteArray(limit - FormerSuffix + 1, 'n')},
        {"one byte shorter than that room", QByteArray(limit - FormerSuffix - 1, 'n')},
        {"the longest name in two-byte characters", twoByteCharacters},
        {"two-byte characters, cut inside one", cutInsideACharacter},
    };
    const SystemCallsKept kept;
    wholeFileSystemCalls().rename = renameRecorded;
    for (const auto &[row, name] : names) {
        for (const bool exists : {true, false}) {
            const QString folder = path(QStringLiteral("names%1").arg(++folders));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = folder + '/' + QFile::decodeName(name);
            if (exists)
                writeBytes(file, "old");
            const std::string what = std::string(row) + (exists ? ", over a file" : ", a new file");
            lastRenamed.clear();
            EXPECT_EQ(fileErrorOf([&] { writeWholeFile(file, "new"); }), NoError) << what;
            EXPECT_EQ(readBytes(file), "new") << what;
            EXPECT_EQ(entries(folder), QStringList{QFile::decodeName(name)}) << what;

            const QByteArray temporary = lastRenamed.sliced(lastRenamed.lastIndexOf('/') + 1);
            const qsizetype dot = temporary.lastIndexOf('.');
            EXPECT_LE(temporary.size(), limit) << what;
            EXPECT_GT(dot, 0) << what;
            EXPECT_TRUE(name.startsWith(temporary.first(std::max<qsizetype>(dot, 0)))) << what;
            EXPECT_EQ(QString::fromUtf8(temporary).toUtf8(), temporary) << what << ": not UTF-8";
        }
    }
}

// Only a regular file is written over. Anything else at the path is refused
// at once, naming the reason, and nothing is created beside it: a named pipe
// would make an open wait for a reader, a device would take the bytes.
TEST_F(WholeFileTest, OnlyARegularFileIsWrittenOver)
{
    const QByteArray pipe = QFile::encodeName(path("pipe.txt"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0666), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("read pipe.txt")).constData(), 0666), 0);
    const int reader = ::open(QFile::encodeName(path("read pipe.txt")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path("device.txt")));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket.txt"));
    ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.txt")));
    const QStringList before = entries(dir.path());

    const std::pair<const char *, const char *> refused[] = {
        {"pipe.txt", "not a regular file"},
        {"read pipe.txt", "not a regular file"},
        {"device.txt", "not a regular file"},
        {"socket.txt", "not a regular file"},
        {"folder.txt", "Is a directory"},
    };
    qint64 slowest = 0;  // the writer
    for (const auto &[name, reason] : refused) {
        QElapsedTimer timer;
        timer.start();
        const QString message = fileErrorOf([&] { writeWholeFile(path(name), "bytes"); });
        slowest = std::max(slowest, timer.nsecsElapsed());
        EXPECT_EQ(message, "Unable to create file \"" + path(name) + "\": " + reason);
    }
    EXPECT_LT(slowest, 100'000'000);
    std::cout << "[ figures  ] slowest refusal by the writer: " << slowest / 1000 << " us\n";

    // Each kind of save on a named pipe: the settings and parameter files
    // refuse it when they read it first, the others when they write.
    slowest = 0;  // the whole save, with its encoding
    const char *slowestKind = "";
    for (const WriterKind &kind : writerKinds()) {
        const QString target = path(QStringLiteral("pipe.") + QFileInfo(kind.fileName).suffix());
        if (!QFile::exists(target)) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0666), 0);
        }
        QElapsedTimer timer;
        timer.start();
        const QString message = fileErrorOf([&] { kind.save(target); });
        if (timer.nsecsElapsed() > slowest) {
            slowest = timer.nsecsElapsed();
            slowestKind = kind.name;
        }
        EXPECT_TRUE(message.contains(target) && message.endsWith(": not a regular file")) << message.toStdString();
    }
    EXPECT_LT(slowest, 1'000'000'000);
    std::cout << "[ figures  ] slowest refusal of a named pipe by a save (" << slowestKind << "): " << slowest / 1000
              << " us\n";
    for (const QString &name : entries(dir.path()))
        EXPECT_TRUE(before.contains(name) || name.startsWith("pipe.")) << name.toStdString();
    ::close(reader);
    ::close(socket);
}

// A named pipe put at the path between the check of what stands there and the
// opening for writing is refused too, at once, and stays as it was.
TEST_F(WholeFileTest, APipePutAtThePathAfterTheCheckIsRefusedWithoutWaiting)
{
    static QByteArray swapped;
    swapped = QFile::encodeName(path("swapped.txt"));
    writeBytes(path("swapped.txt"), "old");
    const QString message = inChild(Root, 0, [] {
        wholeFileSystemCalls().stat = [](const char *file, struct stat *info) {
            const int result = ::stat(file, info);
            if (swapped == file) {
                ::unlink(file);
                ::mkfifo(file, 0666);
            }
            return result;
        };
        writeWholeFile(QFile::decodeName(swapped), "new");
    });
    EXPECT_EQ(message, "Unable to create file \"" + path("swapped.txt") + "\": No such device or address");
    EXPECT_TRUE(S_ISFIFO(statOf(path("swapped.txt")).st_mode));
    EXPECT_EQ(entries(dir.path()), QStringList{"swapped.txt"});
}

// A child saves a parameter file over and over, alternating two sets of
// values, and is killed at random moments. After each kill the file is
// exactly one of the two contents: never empty, cut short or a mix. Written
// in place, a file that shrinks holds the new content followed by the old
// content's tail between the write and the cut, two steps that no system call
// joins, and a kill there leaves it so (not rare under heavy disk traffic,
// when the system holds the writer back at the end of its write); nothing
// else.
TEST_F(WholeFileTest, KilledDuringSavesTheFileIsOldOrNew)
{
    struct Case {
        Path path;
        const char *second;  // the number in the second set; the first is "120"
    };
    const Case cases[] = {
        {Path::Beside, "121"},
        {Path::Beside, "7"},
        {Path::InPlace, "121"},
        {Path::InPlace, "7"},
    };
    constexpr int Kills = 30;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> delayMicroseconds(0, 12000);

    for (const Case &c : cases) {
        const ParameterTextOf first = parameterTexts("120", true);
        const ParameterTextOf second = parameterTexts(c.second, false);
        const QString reference = path("reference.txt");
        QFile::remove(reference);
        SaveParameterFile(reference, first);
        const QByteArray one = readBytes(reference);
        QFile::remove(reference);
        SaveParameterFile(reference, second);
        const QByteArray two = readBytes(reference);
        QFile::remove(reference);

        const QString folder = folderWith("params.txt", one, c.path);
        const QString file = folder + "/params.txt";
        const ino_t inode = inodeOf(file);
        const qsizetype shortest = std::min(one.size(), two.size());
        int firsts = 0, seconds = 0, tails = 0, empty = 0, shorter = 0, mixed = 0, leftovers = 0;
        long looks = 0, looksTooShort = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            writeBytes(file, one);  // the file itself, whatever the last kill left
            const bool locked = c.path == Path::InPlace && !runningAsRoot();
            if (locked)
                ::chmod(QFile::encodeName(folder).constData(), 0555);
            int started[2];
            ASSERT_EQ(::pipe(started), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                if (c.path == Path::InPlace && runningAsRoot() && !becomeUser(Nobody))
                    ::_exit(3);
                [[maybe_unused]] const ssize_t told = ::write(started[1], "s", 1);
                try {
                    for (;;) {  // the file holds the first set
                        SaveParameterFile(file, second);
                        SaveParameterFile(file, first);
                    }
                } catch (...) {
                    ::_exit(4);
                }
            }
            // The delay counts from the first save. Until the kill, the file's
            // size is watched: a kill could land at any of these moments, and
            // a file emptied or cut short even for an instant shows here.
            char startedByte = 0;
            ::close(started[1]);
            [[maybe_unused]] const ssize_t heard = ::read(started[0], &startedByte, 1);
            ::close(started[0]);
            const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(delayMicroseconds(random));
            while (std::chrono::steady_clock::now() < killAt) {
                ++looks;
                if (statOf(file).st_size < shortest)
                    ++looksTooShort;
            }
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            if (locked)
                ::chmod(QFile::encodeName(folder).constData(), 0755);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
                GTEST_SKIP() << "running as root without the right to become nobody";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saves failed";

            const QByteArray now = readBytes(file);
            const QByteArray &longer = one.size() >= two.size() ? one : two;
            const QByteArray &shorterOne = one.size() >= two.size() ? two : one;
            if (now == one)
                ++firsts;
            else if (now == two)
                ++seconds;
            else if (now.isEmpty())
                ++empty;
            else if (now.size() < shorterOne.size())
                ++shorter;
            else if (c.path == Path::InPlace && now.size() == longer.size() && now.startsWith(shorterOne)
                     && now.sliced(shorterOne.size()) == longer.sliced(shorterOne.size()))
                ++tails;
            else
                ++mixed;
            leftovers += int(entries(folder).size()) - 1;
            for (const QString &name : entries(folder)) {
                if (name != "params.txt")
                    QFile::remove(folder + '/' + name);
            }
        }
        const std::string row = std::string(nameOf(c.path)) + ", second set " + c.second;
        std::cout << "[ figures  ] kills " << row << ": " << Kills << " trials, " << firsts << " first set, " << seconds << " second set, " << tails
                  << " new content with the old tail, " << empty << " empty, " << shorter << " short, " << mixed
                  << " mixed, " << leftovers << " temporary files left; " << looks << " looks at the size, "
                  << looksTooShort << " found it empty or short\n";
        EXPECT_EQ(firsts + seconds + tails, Kills) << row;
        EXPECT_EQ(looksTooShort, 0) << row;
        if (c.path == Path::InPlace) {
            EXPECT_EQ(inodeOf(file), inode) << row;
        }
    }
}

} // namespace
} // namespace sorrelby
