/*
 * Turns a comparison of a production result with its reference into a readable message, or an
 * empty string when they match. Arrays and single doubles are compared byte for byte, and pictures
 * pixel by pixel once their size and format agree. Each message names the first mismatch and, for
 * arrays and pictures, how many entries differ.
 */
#pragma once

// Where a production result and the reference part ways, as a message that
// points at the fault: the first differing element or pixel and how many
// differ. Empty when they agree to the bit.

#include <QImage>
#include <QString>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace sorrelby::reference {

template <typename T, typename ProductionAllocator, typename ReferenceAllocator>
std::string arrayDifference(const std::vector<T, ProductionAllocator> &production,
                            const std::vector<T, ReferenceAllocator> &reference)
{
    // A length mismatch is reported on its own, before any element is read, so the loop below can
    // index both vectors with the same i.
    if (production.size() != reference.size()) {
        std::ostringstream out;
        out << "lengths differ: production " << production.size() << ", reference " << reference.size();
        return out.str();
    }
    std::size_t count = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < production.size(); ++i) {
        // Bytes decide, not ==: 0.0 and -0.0 count as different, and two NaNs with the same bits
        // count as equal.
        if (std::memcmp(&production[i], &reference[i], sizeof(T)) != 0) {
            if (count == 0)
                first = i;
            ++count;
        }
    }
    if (count == 0)
        return {};
    std::ostringstream out;
    // Seventeen significant digits print two doubles that differ only in the last bit as different
    // text.
    out.precision(17);
    out << count << " of " << production.size() << " elements differ; first at [" << first << "]: production "
        << production[first] << ", reference " << reference[first];
    return out.str();
}

inline std::string valueDifference(double production, double reference)
{
    if (std::memcmp(&production, &reference, sizeof production) == 0)
        return {};
    std::ostringstream out;
    out.precision(17);
    out << "production " << production << ", reference " << reference;
    return out.str();
}

inline std::string pictureDifference(const QImage &production, const QImage &reference)
{
    if (production.size() != reference.size() || production.format() != reference.format()) {
        std::ostringstream out;
        out << "sizes or formats differ: production " << production.width() << "x" << production.height() << " format "
            << production.format() << ", reference " << reference.width() << "x" << reference.height() << " format "
            << reference.format();
        return out.str();
    }
    std::int64_t count = 0;
    int firstX = 0;
    int firstY = 0;
    for (int y = 0; y < production.height(); ++y) {
        for (int x = 0; x < production.width(); ++x) {
            // pixel() returns the colour with its alpha, so a difference in any channel counts.
            if (production.pixel(x, y) != reference.pixel(x, y)) {
                if (count == 0) {
                    firstX = x;
                    firstY = y;
                }
                ++count;
            }
        }
    }
    if (count == 0)
        return {};
    // Only the low 24 bits are printed, so 0xff102030 shows as #102030. Alpha is left out of the
    // message although it took part in the comparison.
    const auto hex = [](QRgb c) { return QString::asprintf("#%06x", c & 0xffffffu).toStdString(); };
    std::ostringstream out;
    out << count << " pixels differ; first at (" << firstX << ", " << firstY << "): production "
        << hex(production.pixel(firstX, firstY)) << ", reference " << hex(reference.pixel(firstX, firstY));
    return out.str();
}

} // namespace sorrelby::reference
