// Every file the program writes, under the conditions that destroy files: a
// full disk, something that is not a file at the path, a folder the user may
// not write to, and a kill in the middle of a save.

#include "io/WholeFile.h"

#include "FileTestSupport.h"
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
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::inodeOf;
using testing::readBytes;
using testing::runningAsRoot;
using testing::samplePicture;
using testing::TempDirTest;
using testing::writeBytes;

constexpr uid_t Nobody = 65534;
const QString NoError = QStringLiteral("<no error>");
const QString NoSuchUser = QStringLiteral("<cannot become nobody>");

// Where the save goes: beside the file and renamed over it, or, in a folder
// the user may not write to, into the file itself.
enum class Path { Beside, InPlace };

const char *nameOf(Path path)
{
    return path == Path::Beside ? "beside" : "in place";
}

struct stat statOf(const QString &file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info;
}

// Runs the call in a child process and returns the message of the FileError
// it threw, or NoError. With `withoutFolderRights` the child gives up root
// first (the folder must then be root's and not writable by others); with a
// size limit, files cannot grow beyond it, which a write sees as a full disk
// does.
QString inChild(bool withoutFolderRights, rlim_t sizeLimit, const std::function<void()> &call)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray result;
        if (withoutFolderRights && runningAsRoot() && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
            result = NoSuchUser.toUtf8();
        } else {
            if (sizeLimit > 0) {
                std::signal(SIGXFSZ, SIG_IGN);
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

void closeWithChangedSettings(const QString &file)
{
    Simulation sim = makeDefaultSimulation();
    sim.IniFileName = file;
    for (double *value : {&sim.DistanceToSoma, &sim.ExponentialDecay, &sim.Speed, &sim.Period,
                          &sim.RadiusOfStimulus, &sim.StimulusXOffset, &sim.StimulusYOffset,
                          &sim.StimulusRotationAngle, &sim.SpontaneousActivity, &sim.TimeScale})
        *value = 12.625;
    sim.InvertedStimulus = 1;
    sim.ActivePageNumber = pgPSTH;
    sim.PSTHEnd = 44;
    WriteSettings(sim);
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
        {"settings at close", "sorrelby.ini", closeWithChangedSettings},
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

class WholeFileTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A user who gives up root must reach the folder.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // The image encoders are loaded once, before any child is forked.
        for (int type = 1; type <= 3; ++type)
            encodePicture(samplePicture(), pictureFileTypeOfFilterIndex(type));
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
        const QString result = inChild(where == Path::InPlace, sizeLimit, call);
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
        GTEST_SKIP() << "running as root without the right to become nobody: no user without " \
                        "rights to the folder can be had here";                                  \
    }

// A file-size limit stands in for a full disk: every writer reports the
// failure naming the file and the reason, and leaves the old file as it was,
// on both paths, with nothing left beside it.
TEST_F(WholeFileTest, FullDiskLeavesEveryFileAsItWas)
{
    constexpr rlim_t Limit = 256;  // above the old content, below every new one
    for (const Path where : {Path::Beside, Path::InPlace}) {
        for (const WriterKind &kind : writerKinds()) {
            const QString folder = folderWith(kind.fileName, OldSettings, where);
            const QString file = folder + '/' + kind.fileName;
            const ino_t inode = inodeOf(file);
            const QString message = save(where, folder, Limit, [&] { kind.save(file); });
            SKIP_WITHOUT_USER(message);
            const std::string row = std::string(kind.name) + ", " + nameOf(where);
            EXPECT_EQ(message, "Unable to write file \"" + file + "\": File too large") << row;
            EXPECT_EQ(readBytes(file), OldSettings) << row;
            EXPECT_EQ(inodeOf(file), inode) << row;
            EXPECT_EQ(entries(folder), QStringList{kind.fileName}) << row;
        }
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

// Only a regular file is written over. Anything else at the path is refused
// at once, naming the reason, and nothing is created beside it: a named pipe
// would make an open wait for a reader, a device would take the bytes.
TEST_F(WholeFileTest, OnlyARegularFileIsWrittenOver)
{
    ::alarm(20);  // a save that waits fails the test run instead of hanging it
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
    ::alarm(0);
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
                if (c.path == Path::InPlace && runningAsRoot() && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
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
