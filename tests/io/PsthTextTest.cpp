/*
 * Checks the two text forms of PSTH bins and the save to a file. The data file has one "index,
 * value" line per bin, each ending in CR LF. The clipboard form uses a tab and a space as the
 * separator and ends in three NUL bytes. Saving forces a .txt name and reports a failed create.
 */
#include "io/PsthText.h"

#include "FileTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::readBytes;
using testing::TempDirTest;
using testing::writeBytes;

// 1024 bins as the PSTH stage leaves them, a few of each kind of value, the
// rest zero.
std::vector<double> knownBins()
{
    // Bin 1 checks NaN spelt "Nan", bin 4 the exponent form "1E20", bin 5 "-Inf", and bin 6 that
    // 0.1 + 0.2 prints as "0.3"; bin 1023 checks the last line.
    std::vector<double> bins(1024, 0.0);
    bins[0] = 30;
    bins[1] = std::numeric_limits<double>::quiet_NaN();
    bins[2] = 30.125;
    bins[3] = -2.5;
    bins[4] = 1E20;
    bins[5] = -std::numeric_limits<double>::infinity();
    bins[6] = 0.1 + 0.2;
    bins[1023] = 7;
    return bins;
}

// The length of the zero lines 7..1022 with a two-character separator:
// index digits, separator, "0", CR LF.
qsizetype zeroLinesLength()
{
    qsizetype length = 0;
    // Index 7 adds 1 digit + 5 = 6 bytes, and index 1022 adds 4 + 5 = 9.
    for (int i = 7; i <= 1022; ++i)
        length += QByteArray::number(i).size() + 2 + 1 + 2;
    return length;
}

TEST(PsthText, DataFileLines)
{
    const QByteArray text = psthDataFileText(knownBins());
    EXPECT_TRUE(text.startsWith("0, 30\r\n1, Nan\r\n2, 30.125\r\n3, -2.5\r\n4, 1E20\r\n5, -Inf\r\n"
                                "6, 0.3\r\n7, 0\r\n8, 0\r\n"))
        << text.left(80).toStdString();
    EXPECT_TRUE(text.endsWith("1021, 0\r\n1022, 0\r\n1023, 7\r\n"));
    EXPECT_EQ(text.count("\r\n"), 1024);
    EXPECT_EQ(text.count('\n'), 1024);
    // 61 is the length of the seven lines for bins 0..6 spelt out above, and 9 is that of "1023,
    // 7\r\n".
    EXPECT_EQ(text.size(), 61 + zeroLinesLength() + 9);
}

TEST(PsthText, ClipboardTextEndsWithThreeNuls)
{
    const QByteArray text = psthClipboardText(knownBins());
    EXPECT_TRUE(text.startsWith("0\t 30\r\n1\t Nan\r\n2\t 30.125\r\n"));
    EXPECT_TRUE(text.endsWith(QByteArray("1022\t 0\r\n1023\t 7\r\n\0\0\0", 21)));
    EXPECT_EQ(text.count("\r\n"), 1024);
    EXPECT_EQ(text.count('\0'), 3);
    // Both separators are two characters long, so only the three NULs make the lengths differ.
    EXPECT_EQ(text.size(), psthDataFileText(knownBins()).size() + 3);
}

class PsthDataFileTest : public TempDirTest {};

TEST_F(PsthDataFileTest, WrittenByteForByteWithTxtForced)
{
    // A longer file already there must be cut to the new length, and the .csv name given is saved
    // as bins.txt instead.
    writeBytes(path("bins.txt"), QByteArray(100'000, 'x'));
    EXPECT_EQ(savePsthDataFile(knownBins(), path("bins.csv")), path("bins.txt"));
    EXPECT_EQ(readBytes(path("bins.txt")), psthDataFileText(knownBins()));
    EXPECT_FALSE(QFile::exists(path("bins.csv")));
}

TEST_F(PsthDataFileTest, FileThatCannotBeCreatedNamesItAndTheReason)
{
    writeBytes(path("plain file"), "x");
    const QString message = fileErrorOf([&] { savePsthDataFile(knownBins(), path("plain file/bins")); });
    EXPECT_EQ(message, QStringLiteral("Unable to create file \"%1\": Not a directory").arg(path("plain file/bins.txt")));
}

} // namespace
} // namespace sorrelby
