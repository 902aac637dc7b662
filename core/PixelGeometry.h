#pragma once

// The fixed geometry of the pixel grid around the centre of the receptive
// field, built once per grid size. Every value of the receptive-field stage
// at a pixel depends only on the pixel's integer squared distance from the
// centre, so the stages compute each value once per distinct squared distance
// (a "ring") and copy it to the ring's pixels.

#include <cstdint>
#include <vector>

namespace sorrelby {

struct PixelGeometry {
    int width = 0;
    int height = 0;
    // Squared distance dx * dx + dy * dy with dx = width div 2 - x and
    // dy = height div 2 - y, of each ring, ascending and distinct.
    std::vector<std::int64_t> ringSquaredDistance;
    std::vector<std::int32_t> ringPixelCount;
    // The ring of pixel (x, y) at element x * height + y (the order of the
    // per-pixel arrays) and at element y * width + x (the order of picture
    // rows).
    std::vector<std::int32_t> ringOfPixel;
    std::vector<std::int32_t> ringOfRowPixel;
    // One pixel (array index) of each ring.
    std::vector<std::int32_t> ringFirstPixel;

    int ringCount() const { return static_cast<int>(ringSquaredDistance.size()); }
};

// Built on first use for a grid size and kept for the rest of the run.
const PixelGeometry &pixelGeometry(int width, int height);

} // namespace sorrelby
