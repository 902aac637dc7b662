/*
 * Maps a save dialog's filter index to a picture type, and that type to a file extension and
 * encoded bytes. savePictureFile writes those bytes in one piece under the chosen name with the
 * extension forced. Encoding goes through an in-memory buffer, which lets the clipboard reuse it.
 */
#include "io/PictureFiles.h"

#include "io/FileNames.h"
#include "io/WholeFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <stdexcept>

namespace sorrelby {

PictureFileType pictureFileTypeOfFilterIndex(int filterIndex)
{
    // Index 1 gives PNG and 2 gives JPEG; 0 and any other index, negative or out of range, fall
    // back to BMP.
    switch (filterIndex) {
    case 1:
        return PictureFileType::Png;
    case 2:
        return PictureFileType::Jpeg;
    default:
        return PictureFileType::Bmp;
    }
}

QString pictureExtension(PictureFileType type)
{
    switch (type) {
    case PictureFileType::Png:
        return QStringLiteral(".png");
    case PictureFileType::Jpeg:
        return QStringLiteral(".jpg");
    case PictureFileType::Bmp:
        break;
    }
    return QStringLiteral(".bmp");
}

QByteArray encodePicture(const QImage &picture, PictureFileType type)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type == PictureFileType::Png    ? QByteArrayLiteral("png")
                                 : type == PictureFileType::Jpeg ? QByteArrayLiteral("jpeg")
                                                                 : QByteArrayLiteral("bmp"));
    if (type == PictureFileType::Jpeg) {
        // Quality 75 on Qt's 0..100 scale, written baseline rather than progressive.
        writer.setQuality(75);
        writer.setProgressiveScanWrite(false);
    }
    // Qt's BMP encoder writes every picture of more than 8 bits per pixel
    // with 24; the result pictures are 24-bit already.
    const QImage rgb = picture.format() == QImage::Format_RGB888 ? picture
                                                                 : picture.convertToFormat(QImage::Format_RGB888);
    if (!writer.write(rgb))
        throw std::runtime_error(
            QStringLiteral("Unable to encode the picture: %1").arg(writer.errorString()).toStdString());
    return bytes;
}

QString savePictureFile(const QImage &picture, const QString &chosenName, int filterIndex)
{
    const PictureFileType type = pictureFileTypeOfFilterIndex(filterIndex);
    // For example, "out/pic.png" with index 2 becomes "out/pic.jpg", while "out/.hidden" becomes
    // "out/.hidden.jpg".
    const QString name = withExtension(chosenName, pictureExtension(type));
    writeWholeFile(name, encodePicture(picture, type));
    return name;
}

} // namespace sorrelby
