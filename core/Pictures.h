#pragma once

// Pixel-level access shared by the stages that write the result pictures.
// The pictures are QImage::Format_RGB888: three bytes per pixel in the order
// red, green, blue.

#include <QImage>

#include <cstdint>

namespace sorrelby {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline QRgb toQRgb(Rgb c) { return qRgb(c.red, c.green, c.blue); }

// Makes the picture a width x height Format_RGB888 image; one that already is
// keeps its memory and contents.
void ensurePicture(QImage &picture, int width, int height);

// Copies the pixels of one picture into another of the same size and format
// without allocating, unless the target is of another size or format or
// shares its memory with a copy elsewhere.
void copyPicture(const QImage &from, QImage &to);

// A picture coordinate far outside any picture, so that a line to it and a
// line to the coordinate it stands for cover the same pixels of the picture,
// while the painter's fixed-point arithmetic stays far from overflowing.
int clampCoordinate(std::int64_t value);

} // namespace sorrelby
