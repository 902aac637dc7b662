// The settings file under conditions a lab machine or a careless hand can
// make: a folder the user may not write to, bytes that are not UTF-8, stray
// byte-order marks, things at the path that are not files, and huge files.

#include "io/IniFile.h"

#include "FileTestSupport.h"
#include "io/FileError.h"
#include "support/TiedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::inodeOf;
using testing::Nobody;
using testing::readBytes;
using testing::runningAsRoot;
using testing::TempDirTest;
using testing::writeBytes;

class HostileIniFileTest : public TempDirTest {
protected:
    QString file = path("sorrelby.ini");

    // The names in the directory: a write must leave no temporary file behind.
    QStringList directoryEntries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Runs the call as a user who may write the settings file but not its folder.
// As root the call runs in a child process that has given up root, for root
// may write into any folder; the call's result is the child's exit code.
bool asUserWithoutFolderRights(const QString &directory, const QString &file, const std::function<bool()> &call)
{
    if (!runningAsRoot()) {
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner);
        const bool result = call();
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return result;
    }
    ::chmod(QFile::encodeName(directory).constData(), 0755);
    if (QFile::exists(file) && ::chown(QFile::encodeName(file).constData(), Nobody, Nobody) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = testing::becomeUser(Nobody);
        ::_exit(dropped && call() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(HostileIniFileTest, FileOfTheUserInAFolderOfOthersIsWrittenInPlace)
{
    writeBytes(file, "; mine\n[A]\nk=1\n");
    const ino_t inode = inodeOf(file);
    const bool written = asUserWithoutFolderRights(dir.path(), file, [&] {
        return fileErrorOf([&] { IniFile(file).writeInteger("A", "k", 2); }) == "<no error>";
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(readBytes(file), "; mine\n[A]\nk=2\n");
    EXPECT_EQ(inodeOf(file), inode);
    EXPECT_EQ(directoryEntries(), QStringList{"sorrelby.ini"});
}

TEST_F(HostileIniFileTest, MissingFileInAFolderOfOthersFailsNamingIt)
{
    // The message is checked where the write fails.
    const bool failedNamingIt = asUserWithoutFolderRights(dir.path(), file, [&] {
        const QString failure = fileErrorOf([&] { IniFile(file).writeInteger("A", "k", 2); });
        return failure.startsWith("Unable to create file \"" + file + "\": ");
    });
    EXPECT_TRUE(failedNamingIt);
    EXPECT_TRUE(directoryEntries().isEmpty());
}

TEST_F(HostileIniFileTest, WriteLeavesNoTemporaryFile)
{
    IniFile ini(file);
    for (int value = 1; value <= 17; ++value)
        ini.writeInteger("A", QStringLiteral("k%1").arg(value), value);
    EXPECT_EQ(directoryEntries(), QStringList{"sorrelby.ini"});
}

// Lines the program does not own keep their bytes, whatever the encoding.
TEST_F(HostileIniFileTest, LinesThatAreNotUtf8SurviveByteForByte)
{
    const QByteArray cases[] = {
        "; Einstellungen f\xFCr das Labor\n",           // Latin-1 comment
        "[Fen\xEAtre]\nPosition=\xE9\x74\xE9\n",        // Latin-1 foreign section
        "stray \xC0\xAF line\n[B]\nk=1\n",              // overlong UTF-8 before the sections
        "[A]\n\xFF\xFE=\x80\x81\nj=\xED\xA0\x80\n",     // invalid bytes beside the written key
        "[A]\n; \xF8\x88\x80\x80\x80 five bytes\n",     // a sequence UTF-8 forbids
    };
    for (const QByteArray &foreign : cases) {
        writeBytes(file, foreign);
        IniFile(file).writeInteger("A", "k", 5);
        const QByteArray written = readBytes(file);
        EXPECT_TRUE(written.contains(foreign.trimmed())) << written.toStdString();
        EXPECT_EQ(IniFile(file).readInteger("A", "k", 0), 5) << foreign.toStdString();
    }
}

// A byte-order mark at the start of a line, one or several, is skipped; a
// rewrite (which drops empty lines and byte-order marks) reads as the file it
// replaced.
TEST_F(HostileIniFileTest, ByteOrderMarksReadTheSameBeforeAndAfterARewrite)
{
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"one mark", "\xEF\xBB\xBF[A]\nk=3\n"},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=3\n"},
        {"a mark after an empty first line", "\r\n\xEF\xBB\xBF[A]\nk=3\n"},
        {"a mark after blanks", "  \xEF\xBB\xBF [A]\nk=3\n"},
        {"a mark before a key", "[A]\n\xEF\xBB\xBFk=3\n"},
    };
    for (const Case &c : cases) {
        writeBytes(file, c.content);
        EXPECT_EQ(IniFile(file).readInteger("A", "k", -1), 3) << c.name;
        IniFile(file).writeInteger("Z", "z", 1);
        EXPECT_EQ(IniFile(file).readInteger("A", "k", -1), 3) << c.name;
        IniFile(file).writeInteger("Y", "y", 1);  // a rewrite of the rewritten file
        EXPECT_EQ(IniFile(file).readInteger("A", "k", -1), 3) << c.name;
    }

    // A line of nothing but a mark is an empty line, and is dropped.
    writeBytes(file, "[A]\n\xEF\xBB\xBF\nk=1\n");
    IniFile(file).writeInteger("A", "k", 2);
    EXPECT_EQ(readBytes(file), "[A]\nk=2\n");

    // A comment behind a mark stays a comment; the mark goes with the blanks.
    writeBytes(file, "\n\xEF\xBB\xBF;k=1\n[A]\n");
    IniFile(file).writeInteger("A", "k", 2);
    EXPECT_EQ(readBytes(file), ";k=1\n[A]\nk=2\n");
}

// Only a regular file is read, and only up to the size limit; anything else
// fails at once, naming the file and the reason.
TEST_F(HostileIniFileTest, OnlyARegularFileOfBoundedSizeIsRead)
{
    const QString pipe = path("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = path("zero.ini");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString huge = path("huge.ini");
    {
        QFile hugeFile(huge);
        ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(hugeFile.resize(IniFile::MaximumFileSize + 1));  // sparse: no disk used
    }
    const QString folder = path("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));

    const std::pair<QString, const char *> refused[] = {
        {pipe, "not a regular file"},
        {device, "not a regular file"},
        {huge, "larger than 32 MiB"},
        {folder, "file to open is a directory"},
    };
    for (const auto &[target, reason] : refused) {
        EXPECT_EQ(fileErrorOf([&] { IniFile ini(target); }),
                  "Unable to open file \"" + target + "\": " + reason);
    }

    // A link to a regular file, and a file just at the limit, are read.
    const QString link = path("link.ini");
    writeBytes(path("target.ini"), "[A]\nk=4\n");
    ASSERT_TRUE(QFile::link(path("target.ini"), link));
    EXPECT_EQ(IniFile(link).readInteger("A", "k", 0), 4);
    {
        QFile hugeFile(huge);
        ASSERT_TRUE(hugeFile.open(QIODevice::ReadWrite));
        ASSERT_TRUE(hugeFile.resize(IniFile::MaximumFileSize));
        ASSERT_TRUE(hugeFile.write("[A]\nk=5\n"));
    }
    EXPECT_EQ(IniFile(huge).readInteger("A", "k", 0), 5);
}

// A file whose size the system does not report (files under /proc report
// none) is read in growing steps, and the limit holds there too: a file just
// at the limit is read, one byte more is refused. The thread's name file
// holds the name and a line feed, here 16 bytes: a size the steps meet
// exactly.
TEST_F(HostileIniFileTest, SizeLimitHoldsForAFileWhoseSizeIsNotReported)
{
    const QString nameFile = QStringLiteral("/proc/thread-self/comm");
    char savedName[16] = {};
    ASSERT_EQ(pthread_getname_np(pthread_self(), savedName, sizeof savedName), 0);
    ASSERT_EQ(pthread_setname_np(pthread_self(), "sorrelby-limits"), 0);
    const auto restoreName = qScopeGuard([&] { pthread_setname_np(pthread_self(), savedName); });
    if (readBytes(nameFile) != "sorrelby-limits\n")
        GTEST_SKIP() << "no thread name file under /proc";
    ASSERT_EQ(QFileInfo(nameFile).size(), 0);

    EXPECT_EQ(fileErrorOf([&] { IniFile ini(nameFile, 16); }), "<no error>");
    EXPECT_TRUE(fileErrorOf([&] { IniFile ini(nameFile, 15); }).startsWith("Unable to open file \"" + nameFile + "\": larger than"));
}

// A 20 MB file of short lines is held as its bytes: the memory it takes stays
// near the file's size, and it reads and rewrites correctly.
TEST_F(HostileIniFileTest, LargeFileOfShortLinesTakesLittleMoreMemoryThanItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not report heap use";
#else
    QByteArray content;
    content.reserve(21 << 20);
    content += "[ReceptiveField]\n";
    for (int i = 0; content.size() < (20 << 20); ++i)
        content += (i % 3 == 0) ? QByteArray("a=1\n") : (i % 3 == 1) ? QByteArray(";c\n") : QByteArray("x\n");
    content += "Parameter2=14\n[PSTH]\nTimeScale=0.5\n";
    writeBytes(file, content);
    content = {};

    const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    {
        IniFile ini(file);
        const std::size_t held = mallinfo2().uordblks + mallinfo2().hblkhd - before;
        EXPECT_LT(held, std::size_t(30) << 20);
        EXPECT_EQ(ini.readFloat("receptivefield", "Parameter2", 0), 14);
        EXPECT_EQ(ini.readFloat("PSTH", "TimeScale", 0), 0.5);
        ini.writeFloat("PSTH", "TimeScale", 0.25);
    }
    EXPECT_EQ(IniFile(file).readFloat("PSTH", "TimeScale", 0), 0.25);
    EXPECT_EQ(IniFile(file).readFloat("ReceptiveField", "Parameter2", 0), 14);
#endif
}

} // namespace
} // namespace sorrelby
