/*
 * Checks how IniFile finds, converts and rewrites keys: the per-line lookup rules, reading values
 * as integers or floats with a fallback, rewrites that keep every unrelated line in its place,
 * directory creation and kept permissions when a file is replaced, and the messages for files that
 * cannot be opened or written. Each test writes bytes into a file under the fixture's temporary
 * directory, constructs an IniFile on it (the constructor reads the file at once), and then
 * compares reads or the file's bytes. Failures are checked through the message text that
 * fileErrorOf gives for the thrown file error.
 */
#include "io/IniFile.h"

#include "FileTestSupport.h"
#include "io/FileError.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <utility>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::inodeOf;
using testing::readBytes;
using testing::ReadOnlyFile;
using testing::runningAsRoot;
using testing::TempDirTest;
using testing::writeBytes;

// Fallback passed to readString, so a key that is absent or unreadable can be told apart from one
// whose value is empty; no case's expected value equals it.
const QString Missing = QStringLiteral("<missing>");

class IniFileTest : public TempDirTest {
protected:
    // Overwrites the fixture's file with the given bytes and then opens it, so the returned
    // IniFile holds exactly that content and nothing from an earlier call.
    IniFile load(const QByteArray &content)
    {
        writeBytes(file, content);
        return IniFile(file);
    }

    // Resolved inside the fixture's temporary directory by path().
    QString file = path("settings.ini");
};

// One lookup: the file's bytes, the section and key asked for, and the text readString must give;
// name labels a failing case.
struct LookupCase {
    const char *name;
    QByteArray content;
    const char *section;
    const char *key;
    QString expected;  // Missing when the key does not read
};

TEST_F(IniFileTest, FindsValuesByTheLineRules)
{
    // Duplicates match without regard to case and the first one wins: with "[A]" followed by
    // "[a]", a lookup in "A" searches only the first section, so j under "[a]" is not found. Lines
    // that are neither a section, a key nor a comment are skipped without ending the section.
    const LookupCase cases[] = {
        {"plain", "[A]\nk=v\n", "A", "k", "v"},
        {"blanks around names and values", "  [A]  \n  k  =  v w  \n", "A", "k", "v w"},
        {"tabs and control characters stripped", "\t[A]\x01\n\tk\t=\tv\x02\n", "A", "k", "v"},
        {"names in another letter case", "[receptivefield]\nPARAMETER1=5\n", "ReceptiveField", "Parameter1", "5"},
        {"non-ASCII names in another case", "[\xC3\x84]\nk=v\n", "\xC3\xA4", "k", "v"},
        {"first of two keys", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        {"only the first of two sections", "[A]\nk=1\n[a]\nj=2\n", "A", "j", Missing},
        {"key outside its section", "[A]\nk=1\n[B]\nj=2\n", "A", "j", Missing},
        {"double quotes removed", "[A]\nk=\"a b\"\n", "A", "k", "a b"},
        {"single quotes removed", "[A]\nk='x'\n", "A", "k", "x"},
        {"unequal quotes kept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
        {"a lone quote kept", "[A]\nk=\"\n", "A", "k", "\""},
        {"value holding =", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"empty value", "[A]\nk=\n", "A", "k", ""},
        {"commented key", "[A]\n;k=1\n", "A", "k", Missing},
        {"key before the first section", "k=1\n[A]\nj=2\n", "A", "k", Missing},
        {"unrecognised lines skipped", "[A]\ngarbage\n[B]x\nk=v\n", "A", "k", "v"},
        {"CRLF line ends", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"byte-order mark before the first section", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
        {"no line end after the last line", "[A]\nk=v", "A", "k", "v"},
        {"NUL bytes at the line ends", QByteArray("[A]\0\nk=v\0\0\n", 11), "A", "k", "v"},
        {"missing file section", "[B]\nk=v\n", "A", "k", Missing},
    };
    // A fresh IniFile for each case, so nothing carries over between contents.
    for (const LookupCase &c : cases) {
        const IniFile ini = load(c.content);
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), Missing), c.expected)
            << c.name;
    }
}

// The expected integer and float reads of one value text; nullopt means that read must give the
// fallback.
struct KindCase {
    const char *value;
    std::optional<std::int32_t> integer;
    std::optional<double> floating;
};

TEST_F(IniFileTest, ValueOfTheWrongKindReadsAsTheFallback)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // "$1F" reads as the integer 31 but as no float; "2147483648" is one more than the largest
    // int32, so the integer read falls back while the float read gives the number; "2,5" fails
    // both, because a comma is no decimal point.
    const KindCase cases[] = {
        {"13", 13, 13.0},
        {"-7", -7, -7.0},
        {"'5'", 5, 5.0},
        {"$1F", 31, std::nullopt},
        {"0x7FFFFFFF", 2147483647, std::nullopt},
        {"2147483648", std::nullopt, 2147483648.0},
        {"1.5", std::nullopt, 1.5},
        {"2,5", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, 1000.0},
        {"Nan", std::nullopt, NaN},
        {"-INF", std::nullopt, -Inf},
        {"+Inf", std::nullopt, Inf},
        {"12abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const KindCase &c : cases) {
        // The value is the only key of [A]; -99 is the fallback because no case expects that
        // number.
        const IniFile ini = load(QByteArray("[A]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.readInteger("A", "k", -99), c.integer.value_or(-99)) << c.value;
        const double floating = ini.readFloat("A", "k", -99.0);
        const double expected = c.floating.value_or(-99.0);
        // NaN never compares equal to itself, so a NaN expectation is checked with isnan instead
        // of EXPECT_EQ.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(floating)) << c.value;
        else
            EXPECT_EQ(floating, expected) << c.value;
    }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated)
{
    // Constructing on an absent file does not throw, and reads give the fallback.
    const IniFile ini(file);
    EXPECT_EQ(ini.readInteger("A", "k", 7), 7);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineInPlace)
{
    // Holds a header comment with CRLF, a key before any section, runs of blank lines, a duplicate
    // key, a quoted value, and a later section whose name differs only in case.
    IniFile ini = load("; header\r\n"
                       "stray = 1\n"
                       "\n"
                       "[First]\n"
                       "; about a\n"
                       "; about a = 1\n"
                       "  a = 1  \n"
                       "Unknown line\n"
                       "B=2\n"
                       "B=3\n"
                       "\n\n"
                       "[Second]\n"
                       "x=\"quoted\"\n"
                       "[first]\n"
                       "b=4\n");
    // Goes to the first "B" under the first matching section, [First], although the section is
    // given as FIRST and the later [first] holds b=4.
    ini.writeInteger("FIRST", "b", 5);
    // A key the section lacks is added after the section's last key line.
    ini.writeFloat("First", "c", 0.5);
    // A section the file lacks is added at the end.
    ini.writeInteger("Third", "t", -1);
    // As the expected bytes show: CRLF becomes LF, blanks around names and values are dropped ("
    // a = 1  " becomes "a=1"), blank lines are dropped, each section after the first is preceded
    // by exactly one blank line, and every other line, the stray key and "Unknown line" included,
    // stays where it was.
    EXPECT_EQ(readBytes(file), "; header\n"
                               "stray=1\n"
                               "[First]\n"
                               "; about a\n"
                               "; about a = 1\n"
                               "a=1\n"
                               "Unknown line\n"
                               "B=5\n"
                               "B=3\n"
                               "c=0.5\n"
                               "\n"
                               "[Second]\n"
                               "x=\"quoted\"\n"
                               "\n"
                               "[first]\n"
                               "b=4\n"
                               "\n"
                               "[Third]\n"
                               "t=-1\n");
    // The lookup of B in "first" finds the written 5 in [First]; the b=4 in the later [first] is
    // never read.
    EXPECT_EQ(IniFile(file).readInteger("first", "B", 0), 5);
}

// A lookup finds the key that a write replaces, whatever its first letter:
// here U+212A KELVIN SIGN, whose lower case is "k".
TEST_F(IniFileTest, LookupFindsTheKeyAWriteReplaces)
{
    IniFile ini = load("[A]\n\xE2\x84\xAA" "ey=1\n");
    EXPECT_EQ(ini.readInteger("A", "key", 0), 1);
    // The existing line is replaced and keeps its own key spelling; no separate "key" line is
    // added.
    ini.writeInteger("A", "key", 2);
    EXPECT_EQ(readBytes(file), "[A]\n\xE2\x84\xAA" "ey=2\n");
}

// Reads after a write, or after a value set to be saved later, see the new
// content: the close reads each stored value before it decides to set it,
// through the same object, and a value that grew moves the sections after it.
TEST_F(IniFileTest, ReadAfterAWriteSeesTheNewContent)
{
    using Store = void (IniFile::*)(const QString &, const QString &, std::int32_t);
    // The immediate write and the deferred set are run through the same steps, so reads must agree
    // for both.
    const std::pair<const char *, Store> stores[] = {
        {"written", &IniFile::writeInteger},
        {"set", &IniFile::setInteger},
    };
    for (const auto &[name, store] : stores) {
        IniFile ini = load("[A]\nk=1\n\n[B]\nm=2\n");
        EXPECT_EQ(ini.readInteger("A", "k", 0), 1) << name;
        EXPECT_EQ(ini.readInteger("B", "m", 0), 2) << name;
        (ini.*store)("A", "j", 3);
        // [A] has grown by one line, and B/m must still be found after it.
        EXPECT_EQ(ini.readInteger("A", "j", 0), 3) << name;
        EXPECT_EQ(ini.readInteger("B", "m", 0), 2) << name;
        (ini.*store)("B", "n", 4);
        EXPECT_EQ(ini.readInteger("B", "n", 0), 4) << name;
        EXPECT_EQ(ini.readInteger("A", "k", 0), 1) << name;
    }
}

TEST_F(IniFileTest, WriteCreatesMissingDirectoriesAndKeepsPermissions)
{
    // Two directory levels that do not exist yet.
    const QString nested = path("a/b/settings.ini");
    IniFile(nested).writeFloat("A", "k", 1.5);
    EXPECT_EQ(readBytes(nested), "[A]\nk=1.5\n");

    // Owner read and write plus group read: a mode the replacement file must carry over.
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(nested, permissions));
    const ino_t before = inodeOf(nested);
    IniFile(nested).writeFloat("A", "k", 2.5);
    ASSERT_NE(inodeOf(nested), before);  // really replaced, not written in place
    // QFile's User bits describe the current user, who owns the file, so they would mirror the
    // Owner bits; they are masked out and only Owner and Group bits are compared.
    EXPECT_EQ(QFile::permissions(nested) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), permissions);
}

TEST_F(IniFileTest, DirectoryThatCannotBeMadeFailsNamingIt)
{
    // A plain file stands where a directory is needed, so creating plain/sub must fail, and the
    // message names that directory rather than the settings file.
    writeBytes(path("plain"), "not a directory");
    IniFile ini(path("plain/sub/settings.ini"));
    EXPECT_EQ(fileErrorOf([&] { ini.writeInteger("A", "k", 1); }),
              "Unable to create directory \"" + path("plain/sub") + "\"");
}

TEST_F(IniFileTest, ReadOnlyFileFailsAtTheFirstWriteAndKeepsEarlierWrites)
{
    IniFile ini = load("[A]\nk=1\n");
    ini.writeInteger("A", "k", 2);
    // Makes the file read-only for this scope; the test is skipped when that does not take effect.
    ReadOnlyFile readOnly(file);
    SKIP_UNLESS_READ_ONLY(readOnly);
    // The message names the file and the system's reason that ReadOnlyFile reports.
    EXPECT_EQ(fileErrorOf([&] { ini.writeInteger("A", "j", 3); }),
              "Unable to create file \"" + file + "\": " + readOnly.systemReason());
    // The earlier k=2 stays, and nothing of the failed j=3 reached the file.
    EXPECT_EQ(readBytes(file), "[A]\nk=2\n");

    // The failed write left the object as the file is: the next write after
    // the file is writable again adds only what that write asks for.
    readOnly.release();
    ini.writeInteger("B", "m", 4);
    EXPECT_EQ(readBytes(file), "[A]\nk=2\n\n[B]\nm=4\n");
}

TEST_F(IniFileTest, ExistingFileThatCannotBeOpenedFailsNamingIt)
{
    // A directory in place of the file cannot be opened by anyone, root
    // included; a file without read permission only stops other users.
    ASSERT_TRUE(QDir().mkpath(file));
    // Constructing alone reads the file, so the error comes from the constructor.
    EXPECT_EQ(fileErrorOf([&] { IniFile ini(file); }),
              "Unable to open file \"" + file + "\": file to open is a directory");

    if (!runningAsRoot()) {
        const QString locked = path("locked.ini");
        writeBytes(locked, "[A]\nk=1\n");
        // Write-only for the owner, so opening for reading fails with the system's permission
        // message.
        QFile::setPermissions(locked, QFile::WriteOwner);
        EXPECT_EQ(fileErrorOf([&] { IniFile ini(locked); }),
                  "Unable to open file \"" + locked + "\": Permission denied");
    }
}

// Damaged or hostile content must load quickly, read the keys that are intact
// and give the fallback for the others, and survive a rewrite.
TEST_F(IniFileTest, BadInputLoadsAndFallsBack)
{
    // A fixed seed, so the garbage bytes are the same on every run.
    std::mt19937 random(12345);
    QByteArray garbage(1 << 16, '\0');
    for (char &byte : garbage)
        byte = static_cast<char>(random());
    const QByteArray megabyte(1 << 20, 'x');

    struct BadCase {
        const char *name;
        QByteArray content;
        std::int32_t expected;  // of A/k as an integer, fallback -1
    };
    // With CR alone as line end the file is one line, so k is never found; a megabyte of digits is
    // far beyond int32 and gives the fallback; "1e999" is no integer; a NUL makes the key "k\0x",
    // which differs from "k".
    const BadCase cases[] = {
        {"binary garbage", garbage, -1},
        {"garbage before the section", garbage + "\n[A]\nk=3\n", 3},
        {"NUL inside a key", QByteArray("[A]\nk\0x=3\n", 10), -1},
        {"invalid UTF-8", "[A]\n\xFF\xFE=1\nk=3\xC0\n", -1},
        {"a megabyte line before the key", "[A]\n" + megabyte + "\nk=3\n", 3},
        {"a megabyte value", "[A]\nk=" + QByteArray(1 << 20, '9') + "\n", -1},
        {"a megabyte section name", "[" + megabyte + "]\n[A]\nk=3\n", 3},
        {"brackets only", "[\n]\n[]\n[A]\nk=3\n", 3},
        {"only line ends", QByteArray(1 << 20, '\n'), -1},
        {"CR only line ends", "[A]\rk=3\r", -1},
        {"overflowing numbers", "[A]\nk=1e999\n", -1},
    };
    for (const BadCase &c : cases) {
        const IniFile loaded = load(c.content);
        EXPECT_EQ(loaded.readInteger("A", "k", -1), c.expected) << c.name;
        // A second object rewrites the same file; afterwards both the new Z/z and the earlier
        // reading of A/k must hold, so the rewrite keeps the damaged lines as they were read.
        IniFile rewritten(file);
        rewritten.writeInteger("Z", "z", 1);
        EXPECT_EQ(IniFile(file).readInteger("Z", "z", 0), 1) << c.name;
        EXPECT_EQ(IniFile(file).readInteger("A", "k", -1), c.expected) << c.name;
    }
}

} // namespace
} // namespace sorrelby
