#pragma once

// Result pictures as files and as clipboard data: PNG, JPEG at quality 75 or
// BMP with 24 bits per pixel.

#include <QByteArray>
#include <QString>

class QImage;

namespace sorrelby {

enum class PictureFileType { Png, Jpeg, Bmp };

// The file type chosen in the save dialog, counted from 1 in the order PNG,
// JPEG, BMP; any other index means BMP.
PictureFileType pictureFileTypeOfFilterIndex(int filterIndex);

// ".png", ".jpg" or ".bmp".
QString pictureExtension(PictureFileType type);

// The picture encoded in the type: PNG; JPEG in colour, baseline (not
// progressive), quality 75; BMP with a file header and 24 bits per pixel.
// Throws std::runtime_error when the picture cannot be encoded (an empty
// picture, or a missing encoder).
QByteArray encodePicture(const QImage &picture, PictureFileType type);

// Saves the picture in the type chosen by the filter index under the chosen
// name with the type's extension forced; returns the name written. A file of
// the chosen name with another extension is not touched. Throws FileError
// naming the file and the reason; an existing file then stays whole.
QString savePictureFile(const QImage &picture, const QString &chosenName, int filterIndex);

} // namespace sorrelby
