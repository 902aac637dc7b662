#include "core/FieldColour.h"
#include "core/NumberText.h"
#include "core/PixelGeometry.h"
#include "core/Pictures.h"
#include "core/Stages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace sorrelby {

Rgb fieldColour(double weight)
{
    double c = 10 * weight;
    if (c > 1)
        c = 1;
    else if (c < -1)
        c = -1;
    if (c < 0)
        return {static_cast<std::uint8_t>(floorToInt(-255 * c)), 0, 0};
    // NaN lands here too; its floor is 0, which is black.
    return {0, static_cast<std::uint8_t>(floorToInt(255 * c)), 0};
}

NeuronTexts neuronTextsOf(const Simulation &sim)
{
    return {numberText(sim.DistanceToSoma), numberText(sim.Speed), numberText(sim.Period)};
}

void FieldRings::resize(std::size_t rings)
{
    dendriticDistance.resize(rings);
    signalDelay.resize(rings);
    weight.resize(rings);
    secondaryWeight.resize(rings);
    colour.resize(rings);
    onEdge.resize(rings);
}

namespace {

// RadialProfile along the row through the centre, and the radius of the
// field: the distance of the first column, going right from the centre, at
// which the profile has changed sign for the third time counting the centre
// column's own sign as the first change. 0 when that never happens.
double scanRadius(Simulation &sim, double k, double ds2)
{
    const int width = sim.ImageWidth;
    for (int i = 0; i < width; ++i) {
        const int d = width / 2 - i;
        sim.RadialProfile[i] = std::cos(k * std::sqrt(d * d + ds2));
    }
    int previousSign = 0;
    int changes = 0;
    for (int i = width / 2; i < width; ++i) {
        // Zero and NaN both count as positive.
        const int sign = sim.RadialProfile[i] < 0 ? -1 : 1;
        if (sign != previousSign)
            ++changes;
        if (changes > 2)
            return std::fabs(width * 0.5 - i);
        previousSign = sign;
    }
    return 0;
}

// How many of the first rings lie inside the field, how many have a colour
// other than black (the field and its edge), and how many hold values of
// this run at all: every ring beyond them lies outside the field, off its
// edge, and is black.
struct RingCounts {
    int inside = 0;
    int coloured = 0;
    int computed = 0;
};

RingCounts computeRings(const Simulation &sim, const PixelGeometry &geometry, double k, double ds2, FieldRings &rings)
{
    const double radius = sim.ScanRadius;
    RingCounts counts;
    int g = 0;
    for (; g < geometry.ringCount(); ++g) {
        const double r = std::sqrt(static_cast<double>(geometry.ringSquaredDistance[g]));
        const bool edge = std::fabs(r - radius) <= 1;
        // The rings grow outwards: past the edge nothing changes any more.
        if (r > radius && !edge)
            break;
        double w = 0;
        if (r > radius) {
            rings.dendriticDistance[g] = -1;
            rings.signalDelay[g] = 0;
            rings.weight[g] = 0;
            rings.secondaryWeight[g] = 0;
        } else {
            const double dd = std::sqrt(r * r + ds2);
            rings.dendriticDistance[g] = dd;
            rings.signalDelay[g] = dd / sim.Speed;
            w = std::cos(k * dd) * std::exp(-dd * sim.ExponentialDecay);
            rings.weight[g] = w;
            rings.secondaryWeight[g] = std::exp(-2 * dd * sim.ExponentialDecay) * w;
            counts.inside = g + 1;
        }
        rings.onEdge[g] = edge;
        const Rgb c = edge ? FieldEdgeColour : fieldColour(w);
        rings.colour[g] = c;
        if (c.red != 0 || c.green != 0 || c.blue != 0)
            counts.coloured = g + 1;
    }
    counts.computed = g;
    return counts;
}

// The largest squared distance among the first `rings` rings, or -1 when
// there are none.
std::int64_t lastSquaredDistance(const PixelGeometry &geometry, int rings)
{
    return rings > 0 ? geometry.ringSquaredDistance[rings - 1] : -1;
}

// The offsets d with d * d <= limit: -halfWidth..halfWidth, or none (-1).
std::int64_t halfWidthWithin(std::int64_t limit)
{
    if (limit < 0)
        return -1;
    auto a = static_cast<std::int64_t>(std::sqrt(static_cast<double>(limit)));
    while (a * a > limit)
        --a;
    while ((a + 1) * (a + 1) <= limit)
        ++a;
    return a;
}

// A part of the line 0..length-1: [first, last), empty when first >= last.
struct Span {
    std::int64_t first = 0;
    std::int64_t last = 0;

    bool empty() const { return first >= last; }
};

// The part of the line whose offset from `centre` is at most halfWidth.
Span spanAround(std::int64_t centre, std::int64_t halfWidth, std::int64_t length)
{
    if (halfWidth < 0)
        return {};
    return {std::clamp<std::int64_t>(centre - halfWidth, 0, length),
            std::clamp<std::int64_t>(centre + halfWidth + 1, 0, length)};
}

// The smallest span holding both.
Span spanOfBoth(Span a, Span b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// What a line of an array or picture holds besides the outside values (or
// black) before a build rewrites it: within `previousLimit` of the centre, or
// anywhere when that is not known (unknownLimit).
constexpr std::int64_t UnknownLimit = std::numeric_limits<std::int64_t>::max();

Span lineToRewrite(std::int64_t centre, std::int64_t offset, std::int64_t previousLimit, std::int64_t length)
{
    if (previousLimit == UnknownLimit)
        return {0, length};
    return spanAround(centre, halfWidthWithin(previousLimit - offset * offset), length);
}

// The four per-pixel arrays. The rings inside the field come first in ring
// order, so in every column the field is one run of rows; the rest of the
// column takes the outside values. Only the part of a column that may hold
// other values than the outside ones is written.
void scatterRings(Simulation &sim, const PixelGeometry &geometry, const FieldRings &rings, int insideRings,
                  std::int64_t previousInsideLimit)
{
    const std::int64_t insideLimit = lastSquaredDistance(geometry, insideRings);
    const std::int64_t height = geometry.height;
    const std::int64_t centreX = geometry.width / 2;
    const std::int64_t centreY = geometry.height / 2;
    for (std::int64_t x = 0; x < geometry.width; ++x) {
        const std::int64_t p0 = x * height;
        double *dendriticDistance = sim.DendriticDistance.data() + p0;
        double *signalDelay = sim.SignalDelay.data() + p0;
        double *weight = sim.ReceptiveFieldWeight.data() + p0;
        double *secondaryWeight = sim.SecondaryWeight.data() + p0;
        const std::int32_t *ringOf = geometry.ringOfPixel.data() + p0;

        const std::int64_t dx = centreX - x;
        const Span inside = spanAround(centreY, halfWidthWithin(insideLimit - dx * dx), height);
        const Span written = spanOfBoth(inside, lineToRewrite(centreY, dx, previousInsideLimit, height));
        auto outside = [&](std::int64_t from, std::int64_t to) {
            if (from >= to)
                return;
            std::fill(dendriticDistance + from, dendriticDistance + to, -1.0);
            std::fill(signalDelay + from, signalDelay + to, 0.0);
            std::fill(weight + from, weight + to, 0.0);
            std::fill(secondaryWeight + from, secondaryWeight + to, 0.0);
        };
        if (inside.empty()) {
            outside(written.first, written.last);
            continue;
        }
        outside(written.first, inside.first);
        for (std::int64_t y = inside.first; y < inside.last; ++y) {
            const std::int32_t g = ringOf[y];
            dendriticDistance[y] = rings.dendriticDistance[g];
            signalDelay[y] = rings.signalDelay[g];
            weight[y] = rings.weight[g];
            secondaryWeight[y] = rings.secondaryWeight[g];
        }
        outside(inside.last, written.last);
    }
}

// The raw writer: the pixel memory row by row. Beyond the rings that have a
// colour every pixel is black; only the part of a row that may hold another
// colour is written.
void writeFieldRaw(QImage &picture, const PixelGeometry &geometry, const FieldRings &rings, int colouredRings,
                   std::int64_t previousColouredLimit)
{
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const std::int64_t colouredLimit = lastSquaredDistance(geometry, colouredRings);
    const std::int64_t width = geometry.width;
    const std::int64_t centreX = geometry.width / 2;
    const std::int64_t centreY = geometry.height / 2;
    for (std::int64_t y = 0; y < geometry.height; ++y) {
        uchar *row = bits + y * bytesPerLine;
        const std::int32_t *rowRings = geometry.ringOfRowPixel.data() + y * width;
        const std::int64_t dy = centreY - y;
        const Span coloured = spanAround(centreX, halfWidthWithin(colouredLimit - dy * dy), width);
        const Span written = spanOfBoth(coloured, lineToRewrite(centreX, dy, previousColouredLimit, width));
        auto black = [&](std::int64_t from, std::int64_t to) {
            if (from < to)
                std::memset(row + 3 * from, 0, static_cast<std::size_t>(3 * (to - from)));
        };
        if (coloured.empty()) {
            black(written.first, written.last);
            continue;
        }
        black(written.first, coloured.first);
        for (std::int64_t x = coloured.first; x < coloured.last; ++x) {
            const Rgb c = rings.colour[rowRings[x]];
            uchar *pixel = row + 3 * x;
            pixel[0] = c.red;
            pixel[1] = c.green;
            pixel[2] = c.blue;
        }
        black(coloured.last, written.last);
    }
}

// The canvas writer: every pixel through the picture's own pixel access, the
// edge pixels set a second time.
void writeFieldCanvas(QImage &picture, const PixelGeometry &geometry, const FieldRings &rings, int computedRings)
{
    for (int y = 0; y < geometry.height; ++y) {
        for (int x = 0; x < geometry.width; ++x) {
            const std::int32_t g = geometry.ringOfRowPixel[std::int64_t(y) * geometry.width + x];
            const bool computed = g < computedRings;
            picture.setPixel(x, y, toQRgb(fieldColour(computed ? rings.weight[g] : 0.0)));
            if (computed && rings.onEdge[g])
                picture.setPixel(x, y, toQRgb(FieldEdgeColour));
        }
    }
}

std::uint64_t bitsOf(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

// Reads the three texts in this order: a text that does not read leaves the
// ones before it stored and everything else untouched.
void readNeuronTexts(Simulation &sim, const NeuronTexts &texts)
{
    sim.DistanceToSoma = readNumber(texts.distanceToSoma);
    sim.Speed = readNumber(texts.speed);
    sim.Period = readNumber(texts.period);
}

// Whether the arrays and the picture still hold the memo's build, and the
// build would be the same.
bool sameFieldAsBuilt(const Simulation &sim)
{
    const FieldMemo &memo = sim.stageMemo.field;
    return sim.stageMemo.shortcuts && memo.valid && sim.LinuxGraphicsEngine != geCanvasPixels
           && bitsOf(memo.distanceToSoma) == bitsOf(sim.DistanceToSoma) && bitsOf(memo.speed) == bitsOf(sim.Speed)
           && bitsOf(memo.period) == bitsOf(sim.Period)
           && bitsOf(memo.exponentialDecay) == bitsOf(sim.ExponentialDecay) && memo.width == sim.ImageWidth
           && memo.height == sim.ImageHeight && memo.pictureKey == sim.ReceptiveFieldBitmap.cacheKey();
}

// What every run of the stage does after its pixels, built or not.
void finishField(Simulation &sim)
{
    if (sim.PSTHInProgress == 0)
        clearPSTHResults(sim);

    sim.NeuronOutdated = false;
    sim.StimulusOutdated = true;
    sim.PSTHOutdated = true;
}

void buildFieldFromVariables(Simulation &sim)
{
    // Wave number in radians per pixel of dendrite; Period x Speed is the
    // wavelength in pixels.
    const double k = (2 * std::numbers::pi) / (sim.Period * sim.Speed);
    const double ds2 = sim.DistanceToSoma * sim.DistanceToSoma;

    sim.ScanRadius = scanRadius(sim, k, ds2);
    sim.MaxDendriticDistance = std::sqrt(sim.ScanRadius * sim.ScanRadius + ds2);
    sim.MaxSignalDelay = sim.MaxDendriticDistance / sim.Speed;
    sim.RadiusOfReceptiveField = sim.ScanRadius;

    const PixelGeometry &geometry = pixelGeometry(sim.ImageWidth, sim.ImageHeight);
    FieldMemo &memo = sim.stageMemo.field;
    // Where the previous build may have left other values than the outside
    // ones; anywhere, unless this state's memo says otherwise.
    const bool previousKnown = sim.stageMemo.shortcuts && memo.valid && memo.width == sim.ImageWidth
                               && memo.height == sim.ImageHeight;
    const std::int64_t previousInside =
        previousKnown ? lastSquaredDistance(geometry, memo.insideRings) : UnknownLimit;
    const std::int64_t previousColoured = previousKnown && memo.pictureKey == sim.ReceptiveFieldBitmap.cacheKey()
                                              ? lastSquaredDistance(geometry, memo.colouredRings)
                                              : UnknownLimit;
    memo.valid = false;

    FieldRings &rings = memo.rings;
    rings.resize(static_cast<std::size_t>(geometry.ringCount()));
    const RingCounts counts = computeRings(sim, geometry, k, ds2, rings);
    scatterRings(sim, geometry, rings, counts.inside, previousInside);

    ensurePicture(sim.ReceptiveFieldBitmap, sim.ImageWidth, sim.ImageHeight);
    const bool canvas = sim.LinuxGraphicsEngine == geCanvasPixels;
    if (canvas)
        writeFieldCanvas(sim.ReceptiveFieldBitmap, geometry, rings, counts.computed);
    else
        writeFieldRaw(sim.ReceptiveFieldBitmap, geometry, rings, counts.coloured, previousColoured);

    memo.distanceToSoma = sim.DistanceToSoma;
    memo.speed = sim.Speed;
    memo.period = sim.Period;
    memo.exponentialDecay = sim.ExponentialDecay;
    memo.width = sim.ImageWidth;
    memo.height = sim.ImageHeight;
    memo.scanRadius = sim.ScanRadius;
    memo.maxDendriticDistance = sim.MaxDendriticDistance;
    memo.maxSignalDelay = sim.MaxSignalDelay;
    memo.insideRings = counts.inside;
    memo.colouredRings = counts.coloured;
    memo.terms.ready = false;
    memo.pictureKey = sim.ReceptiveFieldBitmap.cacheKey();
    // The canvas writer's picture is not one the later stages reuse.
    memo.valid = !canvas;
}

} // namespace

void buildReceptiveField(Simulation &sim, const NeuronTexts &texts)
{
    sim.DelaysSorted = 0;
    readNeuronTexts(sim, texts);
    buildFieldFromVariables(sim);
    finishField(sim);
}

void updateReceptiveField(Simulation &sim, const NeuronTexts &texts)
{
    sim.DelaysSorted = 0;
    readNeuronTexts(sim, texts);
    if (sameFieldAsBuilt(sim)) {
        // Only this stage writes the profile and the four arrays; the radius
        // may have been overwritten since.
        const FieldMemo &memo = sim.stageMemo.field;
        sim.ScanRadius = memo.scanRadius;
        sim.MaxDendriticDistance = memo.maxDendriticDistance;
        sim.MaxSignalDelay = memo.maxSignalDelay;
        sim.RadiusOfReceptiveField = sim.ScanRadius;
    } else {
        buildFieldFromVariables(sim);
    }
    finishField(sim);
}

} // namespace sorrelby
