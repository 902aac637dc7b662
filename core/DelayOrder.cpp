#include "core/DelayOrder.h"

#include "core/PixelGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace sorrelby {

namespace {

std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

} // namespace

bool DelayOrder::prepare(const Simulation &sim)
{
    offStarted = false;
    if (!(std::isfinite(sim.Speed) && sim.Speed > 0))
        return false;
    // The off phase may start from the value a previous run left; the zero
    // terms left out below would change a negative zero.
    if (bitsOf(sim.LastOnValue) == bitsOf(-0.0))
        return false;

    const PixelGeometry &geometry = pixelGeometry(sim.ImageWidth, sim.ImageHeight);
    const int rings = geometry.ringCount();
    ringDelay.resize(rings);
    ringWeight.resize(rings);
    ringStimulated.assign(rings, 0);

    const double *delay = sim.SignalDelay.data();
    const double *weight = sim.ReceptiveFieldWeight.data();
    const double *stimulus = sim.StimulusMap.data();
    for (int g = 0; g < rings; ++g) {
        ringDelay[g] = delay[geometry.ringFirstPixel[g]];
        ringWeight[g] = weight[geometry.ringFirstPixel[g]];
    }

    // One pass over every pixel: same bits as its ring, stimulus 0 or 1.
    const std::uint64_t one = bitsOf(1.0);
    std::uint64_t mismatch = 0;
    const std::int32_t *ringOf = geometry.ringOfPixel.data();
    const std::int64_t pixelCount = std::int64_t(geometry.width) * geometry.height;
    for (std::int64_t p = 0; p < pixelCount; ++p) {
        const std::int32_t g = ringOf[p];
        mismatch |= bitsOf(delay[p]) ^ bitsOf(ringDelay[g]);
        mismatch |= bitsOf(weight[p]) ^ bitsOf(ringWeight[g]);
        const double s = stimulus[p];
        if (s > 0) {
            mismatch |= bitsOf(s) ^ one;
            ++ringStimulated[g];
        }
    }
    if (mismatch != 0)
        return false;

    bool anyPositive = false;
    for (int g = 0; g < rings; ++g) {
        if (!std::isfinite(ringDelay[g]))
            return false;
        anyPositive = anyPositive || ringDelay[g] > 0;
    }

    // With no positive delay at all every sorted position is scanned.
    firstDelayed = 0;
    if (anyPositive) {
        std::int64_t notDelayed = 0;
        for (int g = 0; g < rings; ++g)
            if (!(ringDelay[g] > 0))
                notDelayed += geometry.ringPixelCount[g];
        firstDelayed = static_cast<std::int32_t>(notDelayed);
    }

    isCovered = false;
    minDelay = std::numeric_limits<double>::max();
    for (int g = 0; g < rings; ++g) {
        if (ringStimulated[g] > 0 && ringDelay[g] > 0 && ringDelay[g] < minDelay) {
            minDelay = ringDelay[g];
            isCovered = true;
        }
    }
    if (!isCovered)
        minDelay = 0;

    // Rings in distance order whose terms can change a sum: scanned,
    // stimulated, and of a weight other than zero (adding or taking away a
    // zero of either sign changes no bit of these sums, which never hold a
    // negative zero).
    termDelay.clear();
    termWeight.clear();
    termCount.clear();
    for (int g = 0; g < rings; ++g) {
        const bool scanned = !anyPositive || ringDelay[g] > 0;
        if (!scanned || ringStimulated[g] == 0 || ringWeight[g] == 0)
            continue;
        if (!termDelay.empty() && !(ringDelay[g] > termDelay.back()))
            return false;
        termDelay.push_back(ringDelay[g]);
        termWeight.push_back(ringWeight[g]);
        termCount.push_back(ringStimulated[g]);
    }

    onPrefix.resize(termDelay.size() + 1);
    double running = 0;
    onPrefix[0] = running;
    for (std::size_t a = 0; a < termDelay.size(); ++a) {
        // One addition per stimulated pixel, as the scan in sorted order
        // forms the sum; never a product.
        const double w = termWeight[a];
        for (std::int32_t i = 0; i < termCount[a]; ++i)
            running += w;
        onPrefix[a + 1] = running;
    }
    return true;
}

std::int64_t DelayOrder::termsUpTo(double time) const
{
    // Delays ascend strictly, so the delays <= time form a prefix; a NaN time
    // takes none.
    const auto end = std::partition_point(termDelay.begin(), termDelay.end(),
                                          [time](double d) { return d <= time; });
    return end - termDelay.begin();
}

double DelayOrder::onValue(double t) const
{
    return onPrefix[termsUpTo(t)];
}

double DelayOrder::offValue(double lastOnValue, double elapsed)
{
    const std::int64_t wanted = termsUpTo(elapsed);
    if (!offStarted || bitsOf(offBase) != bitsOf(lastOnValue) || wanted < offDone) {
        offStarted = true;
        offBase = lastOnValue;
        offRunning = lastOnValue;
        offDone = 0;
    }
    for (; offDone < wanted; ++offDone) {
        const double w = termWeight[offDone];
        for (std::int32_t i = 0; i < termCount[offDone]; ++i)
            offRunning -= w;
    }
    return offRunning;
}

} // namespace sorrelby
