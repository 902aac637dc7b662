/*
 * Tests the picture files: pictureFileTypeOfFilterIndex and pictureExtension turn a save dialog's
 * filter index into PNG, JPEG or BMP, and savePictureFile writes a QImage under the given name
 * with that type's extension in place of any typed one, returning the path it wrote. Written files
 * are decoded with format detection from content turned off, and JPEG segments are walked by hand
 * to check the quantisation table, baseline coding and component count. The failure cases check
 * that messages name the file and the system's reason, and that an existing file is either left
 * whole or rewritten in place.
 */
#include "io/PictureFiles.h"

#include "FileTestSupport.h"
#include "SamplePicture.h"
#include "io/FileError.h"
#include "support/GuiApplication.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::readBytes;
using testing::ReadOnlyFile;
using testing::samplePicture;
using testing::TempDirTest;
using testing::writeBytes;

// Decodes strictly as the given format, so a file whose content does not match it fails to decode
// instead of being read as whatever it holds.
QImage decoded(const QString &file, const char *format)
{
    QImageReader reader(file, format);
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

// The value of a JPEG's first quantisation table entry and whether the frame
// is baseline, and its component count.
struct JpegFrame {
    int firstQuantizer = -1;
    bool baseline = false;
    int components = 0;
};

// Walks the segments after the two-byte start marker: each begins with 0xFF, a marker byte and a
// big-endian length that counts itself but not the marker, so the next segment lies 2 + length
// further on. It keeps the first entry of the first quantisation table (0xDB), which follows the
// length and the table's precision and id byte, and from a start of frame (0xC0 baseline, 0xC2
// progressive) the component count at offset 9; it stops at start of scan (0xDA) or at any byte
// that is not 0xFF.
JpegFrame jpegFrameOf(const QByteArray &bytes)
{
    JpegFrame frame;
    for (qsizetype i = 2; i + 4 < bytes.size();) {
        if (uchar(bytes[i]) != 0xFF)
            break;
        const uchar marker = uchar(bytes[i + 1]);
        const int length = qFromBigEndian<quint16>(bytes.constData() + i + 2);
        if (marker == 0xDB && frame.firstQuantizer < 0)
            frame.firstQuantizer = uchar(bytes[i + 5]);
        if (marker == 0xC0 || marker == 0xC2) {
            frame.baseline = marker == 0xC0;
            frame.components = uchar(bytes[i + 9]);
        }
        if (marker == 0xDA)
            break;
        i += 2 + length;
    }
    return frame;
}

class PictureFilesTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Makes sure a GUI application object exists before any image work.
        test_support::ensureGuiApplication();
    }
    const QImage picture = samplePicture();
};

TEST(PictureFileType, FilterIndexDecidesFormatAndExtension)
{
    // Indices 1 to 3 choose PNG, JPEG and BMP; 0 and 7, outside that range, also give BMP.
    const std::pair<int, const char *> cases[] = {{1, ".png"}, {2, ".jpg"}, {3, ".bmp"}, {0, ".bmp"}, {7, ".bmp"}};
    for (const auto &[index, extension] : cases)
        EXPECT_EQ(pictureExtension(pictureFileTypeOfFilterIndex(index)), extension) << index;
}

TEST_F(PictureFilesTest, PngHoldsThePictureExactly)
{
    const QString written = savePictureFile(picture, path("field"), 1);
    EXPECT_EQ(written, path("field.png"));
    // Converted to RGB888 before comparing, so only the pixel values, not the decoded storage
    // format, must match the sample.
    EXPECT_EQ(decoded(written, "png").convertToFormat(QImage::Format_RGB888), picture);
}

// Colour, baseline, quality 75 (the standard luminance table scaled for 75
// starts with 8), whatever extension was typed.
TEST_F(PictureFilesTest, JpegAtQuality75)
{
    // The typed ".png" is replaced by ".jpg", and no ".png" file is made.
    const QString written = savePictureFile(picture, path("stimulus.png"), 2);
    EXPECT_EQ(written, path("stimulus.jpg"));
    EXPECT_FALSE(QFile::exists(path("stimulus.png")));
    const QByteArray bytes = readBytes(written);
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8"));
    const JpegFrame frame = jpegFrameOf(bytes);
    EXPECT_EQ(frame.firstQuantizer, 8);
    EXPECT_TRUE(frame.baseline);
    EXPECT_EQ(frame.components, 3);
    const QImage image = decoded(written, "jpeg");
    EXPECT_EQ(image.size(), QSize(500, 500));
    EXPECT_FALSE(image.isGrayscale());
}

TEST_F(PictureFilesTest, BmpOf24BitsHoldsThePictureExactly)
{
    // Only the last suffix ".jpg" is replaced; ".v1" stays part of the name.
    const QString written = savePictureFile(picture, path("psth.v1.jpg"), 3);
    EXPECT_EQ(written, path("psth.v1.bmp"));
    const QByteArray bytes = readBytes(written);
    // 54 bytes are the BMP file header (14) and info header (40), so the file must be longer than
    // its headers.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);  // bits per pixel
    EXPECT_EQ(decoded(written, "bmp").convertToFormat(QImage::Format_RGB888), picture);
}

// The PNG type with a ".bmp" name writes the ".png" file; a file of the typed
// name is not touched.
TEST_F(PictureFilesTest, TypedExtensionNeverDecides)
{
    writeBytes(path("mine.bmp"), "keep me");
    EXPECT_EQ(savePictureFile(picture, path("mine.bmp"), 1), path("mine.png"));
    EXPECT_EQ(readBytes(path("mine.bmp")), "keep me");
    EXPECT_TRUE(readBytes(path("mine.png")).startsWith("\x89PNG"));
}

TEST_F(PictureFilesTest, SecondSaveReplacesTheFirstCompletely)
{
    // The first save below writes again.png, which leaves this 2,000,000-byte again.bmp for the
    // BMP save to replace; a save that did not truncate would leave its tail behind.
    writeBytes(path("again.bmp"), QByteArray(2'000'000, 'x'));
    savePictureFile(picture, path("again.bmp"), 1);
    savePictureFile(QImage(500, 500, QImage::Format_RGB888), path("again"), 3);
    // 54 header bytes plus 500 rows of 500 pixels at 3 bytes each; a 1500-byte row is already a
    // multiple of four, so there is no row padding: 750,054 bytes in all.
    EXPECT_EQ(readBytes(path("again.bmp")).size(), 54 + 500 * 1500);
}

TEST_F(PictureFilesTest, UnusualNamesWork)
{
    // Names with spaces, a leading dash and non-ASCII letters.
    for (const char *name : {"with spaces here", "-leading dash", "Größe ñ 図"}) {
        const QString written = savePictureFile(picture, path(QString::fromUtf8(name)), 1);
        EXPECT_EQ(written, path(QString::fromUtf8(name) + ".png"));
        EXPECT_EQ(decoded(written, "png").convertToFormat(QImage::Format_RGB888), picture) << name;
    }
}

// A file that cannot be written names the file and the reason, and an
// existing file of that name stays whole.
TEST_F(PictureFilesTest, FailuresNameTheFileAndLeaveTheOldOneWhole)
{
    // The directory "missing" does not exist and is not created; the message names the file with
    // its forced extension.
    EXPECT_EQ(fileErrorOf([&] { savePictureFile(picture, path("missing/field"), 1); }),
              QStringLiteral("Unable to create file \"%1\": No such file or directory").arg(path("missing/field.png")));

    writeBytes(path("old.png"), "old content");
    {
        ReadOnlyFile readOnly(path("old.png"));
        SKIP_UNLESS_READ_ONLY(readOnly);
        // Saving over a read-only "old.png" fails, and the old bytes stay.
        const QString message = fileErrorOf([&] { savePictureFile(picture, path("old"), 1); });
        EXPECT_TRUE(message.contains(path("old.png"))) << message.toStdString();
        EXPECT_TRUE(message.contains(readOnly.systemReason())) << message.toStdString();
    }
    EXPECT_EQ(readBytes(path("old.png")), "old content");

    // A directory in which no file can be made: a new file fails naming it,
    // a writable file in it is written in place.
    const QString locked = path("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    writeBytes(locked + "/old.bmp", "old content");
    const ino_t inode = testing::inodeOf(locked + "/old.bmp");
    {
        ReadOnlyFile readOnly(locked);
        SKIP_UNLESS_READ_ONLY(readOnly);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);  // its files can still be reached
        const QString message = fileErrorOf([&] { savePictureFile(picture, locked + "/new.bmp", 3); });
        EXPECT_TRUE(message.contains(locked + "/new.bmp")) << message.toStdString();
        // An existing file in the locked directory is written without error.
        EXPECT_EQ(fileErrorOf([&] { savePictureFile(picture, locked + "/old.bmp", 3); }), "<no error>");
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old file now holds exactly the bytes that encodePicture gives for BMP, under the same
    // inode, so it was rewritten in place rather than replaced.
    EXPECT_EQ(readBytes(locked + "/old.bmp"), encodePicture(picture, PictureFileType::Bmp));
    EXPECT_EQ(testing::inodeOf(locked + "/old.bmp"), inode);
    EXPECT_FALSE(QFile::exists(locked + "/new.bmp"));
}

} // namespace
} // namespace sorrelby
