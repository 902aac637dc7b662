#pragma once

#include <QImage>

namespace sorrelby::testing {

// A 24-bit picture of the result pictures' size in which every pixel counts.
inline QImage samplePicture()
{
    QImage picture(500, 500, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            line[3 * x] = uchar(x);
            line[3 * x + 1] = uchar(y * 3);
            line[3 * x + 2] = uchar(x ^ y);
        }
    }
    return picture;
}

} // namespace sorrelby::testing
