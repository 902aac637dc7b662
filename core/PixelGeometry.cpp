/*
 * Builds the ring tables of PixelGeometry once per grid size and caches them for the run.
 * buildGeometry finds the largest squared distance from the centre, marks which squared distances
 * occur, and numbers those in ascending order as rings. It then records each pixel's ring in
 * column and row order, with each ring's pixel count and first pixel. pixelGeometry hands out
 * references into a mutex-guarded map, so every caller shares one build per size.
 */
#include "core/PixelGeometry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace sorrelby {

namespace {

std::unique_ptr<PixelGeometry> buildGeometry(int width, int height)
{
    auto g = std::make_unique<PixelGeometry>();
    g->width = width;
    g->height = height;
    const std::int64_t pixelCount = std::int64_t(width) * height;
    const std::int64_t centreX = width / 2;
    const std::int64_t centreY = height / 2;

    auto squaredDistance = [&](std::int64_t x, std::int64_t y) {
        const std::int64_t dx = centreX - x;
        const std::int64_t dy = centreY - y;
        return dx * dx + dy * dy;
    };
    std::int64_t largest = 0;
    // The farthest pixel is always a corner, so four checks bound every squared distance; a 5x3
    // grid with centre (2, 1) gives 4 + 1 = 5.
    for (std::int64_t x : {std::int64_t(0), std::int64_t(width) - 1})
        for (std::int64_t y : {std::int64_t(0), std::int64_t(height) - 1})
            largest = std::max(largest, squaredDistance(x, y));

    // Ring number of every squared distance that occurs, in ascending order.
    std::vector<std::int32_t> ringOfDistance(static_cast<std::size_t>(largest) + 1, -1);
    for (std::int64_t x = 0; x < width; ++x)
        for (std::int64_t y = 0; y < height; ++y)
            ringOfDistance[squaredDistance(x, y)] = 0;
    for (std::int64_t d = 0; d <= largest; ++d) {
        if (ringOfDistance[d] < 0)
            continue;
        // Ring numbers replace the 0 marks and ascend with distance; distances left at -1 never
        // occur and get no ring.
        ringOfDistance[d] = static_cast<std::int32_t>(g->ringSquaredDistance.size());
        g->ringSquaredDistance.push_back(d);
    }

    const std::size_t rings = g->ringSquaredDistance.size();
    g->ringPixelCount.assign(rings, 0);
    g->ringFirstPixel.assign(rings, -1);
    g->ringOfPixel.resize(pixelCount);
    g->ringOfRowPixel.resize(pixelCount);
    for (std::int64_t x = 0; x < width; ++x) {
        for (std::int64_t y = 0; y < height; ++y) {
            const std::int32_t ring = ringOfDistance[squaredDistance(x, y)];
            const std::int64_t p = x * height + y;
            g->ringOfPixel[p] = ring;
            g->ringOfRowPixel[y * width + x] = ring;
            // x runs in the outer loop, so the first pixel recorded is the ring's lowest index in
            // column order.
            if (g->ringFirstPixel[ring] < 0)
                g->ringFirstPixel[ring] = static_cast<std::int32_t>(p);
            ++g->ringPixelCount[ring];
        }
    }
    return g;
}

} // namespace

const PixelGeometry &pixelGeometry(int width, int height)
{
    static std::mutex guard;
    static std::map<std::pair<int, int>, std::unique_ptr<PixelGeometry>> built;
    const std::lock_guard<std::mutex> lock(guard);
    auto &entry = built[{width, height}];
    if (!entry)
        entry = buildGeometry(width, height);
    return *entry;
}

} // namespace sorrelby
