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

    sumOwnTerms();
    return true;
}

// The on-phase sums after each term, then the terms put to use. One addition
// per stimulated pixel, as the scan in sorted order forms the sum; never a
// product.
void DelayOrder::sumOwnTerms()
{
    onPrefix.resize(termDelay.size() + 1);
    double running = 0;
    onPrefix[0] = running;
    for (std::size_t a = 0; a < termDelay.size(); ++a) {
        const double w = termWeight[a];
        for (std::int32_t i = 0; i < termCount[a]; ++i)
            running += w;
        onPrefix[a + 1] = running;
    }
    useOwnTerms();
}

void DelayOrder::useOwnTerms()
{
    useDelay = termDelay.data();
    useWeight = termWeight.data();
    useCount = termCount.data();
    usePrefix = onPrefix.data();
    useSize = std::int64_t(termDelay.size());
}

namespace {

// The field's terms as prepare() would find them with every ring stimulated:
// the rings inside the field are the only ones whose delay or weight is not
// zero, so the rest never adds a term nor a positive delay.
void buildFieldTerms(const Simulation &sim, FieldMemo &field)
{
    FieldTerms &terms = field.terms;
    terms.ready = true;
    terms.usable = false;
    terms.ring.clear();
    terms.delay.clear();
    terms.weight.clear();
    terms.count.clear();
    terms.onPrefix.assign(1, 0.0);
    terms.smallestDelayUpTo.clear();
    if (!(std::isfinite(sim.Speed) && sim.Speed > 0))
        return;

    const PixelGeometry &geometry = pixelGeometry(field.width, field.height);
    const FieldRings &rings = field.rings;
    const int inside = field.insideRings;
    terms.anyPositive = false;
    std::int64_t delayedPixels = 0;
    for (int g = 0; g < inside; ++g) {
        if (!std::isfinite(rings.signalDelay[g]))
            return;
        if (rings.signalDelay[g] > 0) {
            terms.anyPositive = true;
            delayedPixels += geometry.ringPixelCount[g];
        }
    }
    const std::int64_t pixelCount = std::int64_t(field.width) * field.height;
    terms.firstDelayed = terms.anyPositive ? static_cast<std::int32_t>(pixelCount - delayedPixels) : 0;

    double smallest = std::numeric_limits<double>::max();
    terms.smallestDelayUpTo.resize(inside);
    for (int g = 0; g < inside; ++g) {
        const double delay = rings.signalDelay[g];
        if (delay > 0 && delay < smallest)
            smallest = delay;
        terms.smallestDelayUpTo[g] = smallest;

        const bool scanned = !terms.anyPositive || delay > 0;
        if (!scanned || rings.weight[g] == 0)
            continue;
        if (!terms.delay.empty() && !(delay > terms.delay.back()))
            return;
        terms.ring.push_back(g);
        terms.delay.push_back(delay);
        terms.weight.push_back(rings.weight[g]);
        terms.count.push_back(geometry.ringPixelCount[g]);
    }
    terms.usable = true;
}

} // namespace

bool DelayOrder::prepareFromFieldAndMap(const Simulation &sim, FieldMemo &field)
{
    offStarted = false;
    if (bitsOf(sim.LastOnValue) == bitsOf(-0.0))
        return false;
    if (!field.terms.ready)
        buildFieldTerms(sim, field);
    const FieldTerms &terms = field.terms;
    if (!terms.usable)
        return false;

    // Stimulated pixels of each ring inside the field, column by column.
    const PixelGeometry &geometry = pixelGeometry(field.width, field.height);
    const int inside = field.insideRings;
    ringStimulated.assign(inside, 0);
    if (inside > 0) {
        const std::int64_t insideLimit = geometry.ringSquaredDistance[inside - 1];
        const std::int64_t height = field.height;
        const std::int64_t centreX = field.width / 2;
        const std::int64_t centreY = field.height / 2;
        for (std::int64_t x = 0; x < field.width; ++x) {
            const std::int64_t dx = centreX - x;
            const std::int64_t rest = insideLimit - dx * dx;
            if (rest < 0)
                continue;
            auto half = static_cast<std::int64_t>(std::sqrt(double(rest)));
            while (half * half > rest)
                --half;
            while ((half + 1) * (half + 1) <= rest)
                ++half;
            const std::int64_t first = std::max<std::int64_t>(centreY - half, 0);
            const std::int64_t last = std::min<std::int64_t>(centreY + half + 1, height);
            const double *map = sim.StimulusMap.data() + x * height;
            const std::int32_t *ringOf = geometry.ringOfPixel.data() + x * height;
            for (std::int64_t y = first; y < last; ++y)
                ringStimulated[ringOf[y]] += map[y] > 0;
        }
    }

    isCovered = false;
    minDelay = std::numeric_limits<double>::max();
    for (int g = 0; g < inside; ++g) {
        const double delay = field.rings.signalDelay[g];
        if (ringStimulated[g] > 0 && delay > 0 && delay < minDelay) {
            minDelay = delay;
            isCovered = true;
        }
    }
    if (!isCovered)
        minDelay = 0;
    firstDelayed = terms.firstDelayed;

    // The field's terms whose rings are stimulated; their delays increase.
    termDelay.clear();
    termWeight.clear();
    termCount.clear();
    for (std::size_t a = 0; a < terms.ring.size(); ++a) {
        const std::int32_t stimulated = ringStimulated[terms.ring[a]];
        if (stimulated == 0)
            continue;
        termDelay.push_back(terms.delay[a]);
        termWeight.push_back(terms.weight[a]);
        termCount.push_back(stimulated);
    }
    sumOwnTerms();
    return true;
}

bool DelayOrder::prepareFromField(const Simulation &sim, FieldMemo &field, std::uint64_t reach)
{
    offStarted = false;
    if (bitsOf(sim.LastOnValue) == bitsOf(-0.0))
        return false;
    if (!field.terms.ready)
        buildFieldTerms(sim, field);
    FieldTerms &terms = field.terms;
    if (!terms.usable)
        return false;

    // The stimulated rings: those of squared distance below reach.
    const PixelGeometry &geometry = pixelGeometry(field.width, field.height);
    const auto stimulatedRings = std::partition_point(
        geometry.ringSquaredDistance.begin(), geometry.ringSquaredDistance.end(),
        [reach](std::int64_t squared) { return std::uint64_t(squared) < reach; });
    const auto rings = std::int32_t(stimulatedRings - geometry.ringSquaredDistance.begin());
    const std::int64_t termCount = std::lower_bound(terms.ring.begin(), terms.ring.end(), rings) - terms.ring.begin();

    const std::int32_t lastInside = std::min(rings, std::int32_t(field.insideRings)) - 1;
    minDelay = lastInside >= 0 ? terms.smallestDelayUpTo[lastInside] : std::numeric_limits<double>::max();
    isCovered = minDelay < std::numeric_limits<double>::max();
    if (!isCovered)
        minDelay = 0;
    firstDelayed = terms.firstDelayed;

    // One addition per stimulated pixel, as the scan in sorted order forms
    // the sum.
    double running = terms.onPrefix.back();
    for (auto a = std::int64_t(terms.onPrefix.size()) - 1; a < termCount; ++a) {
        const double w = terms.weight[a];
        for (std::int32_t i = 0; i < terms.count[a]; ++i)
            running += w;
        terms.onPrefix.push_back(running);
    }

    useDelay = terms.delay.data();
    useWeight = terms.weight.data();
    useCount = terms.count.data();
    usePrefix = terms.onPrefix.data();
    useSize = termCount;
    return true;
}

std::int64_t DelayOrder::termsUpTo(double time) const
{
    // Delays ascend strictly, so the delays <= time form a prefix; a NaN time
    // takes none.
    const auto end = std::partition_point(useDelay, useDelay + useSize, [time](double d) { return d <= time; });
    return end - useDelay;
}

double DelayOrder::onValue(double t) const
{
    return usePrefix[termsUpTo(t)];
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
        const double w = useWeight[offDone];
        for (std::int32_t i = 0; i < useCount[offDone]; ++i)
            offRunning -= w;
    }
    return offRunning;
}

} // namespace sorrelby
