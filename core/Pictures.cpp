/*
 * Sizes the RGB888 result pictures, copies pixels between pictures of equal shape, and bounds
 * drawing coordinates to ±1,000,000.
 */
#include "core/Pictures.h"

#include <algorithm>
#include <cstring>

namespace sorrelby {

void ensurePicture(QImage &picture, int width, int height)
{
    if (picture.width() == width && picture.height() == height && picture.format() == QImage::Format_RGB888)
        return;
    picture = QImage(width, height, QImage::Format_RGB888);
    picture.fill(Qt::black);
}

void copyPicture(const QImage &from, QImage &to)
{
    if (to.size() != from.size() || to.format() != from.format()) {
        to = from.copy();
        return;
    }
    // Copied row by row because each row may end in padding; equal size and format give both rows
    // the same pixel bytes.
    const qsizetype rowBytes = std::min(from.bytesPerLine(), to.bytesPerLine());
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), static_cast<std::size_t>(rowBytes));
}

int clampCoordinate(std::int64_t value)
{
    constexpr std::int64_t limit = 1000000;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

} // namespace sorrelby
