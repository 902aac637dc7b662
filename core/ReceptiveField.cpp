#include "core/FieldColour.h"
#include "core/NumberText.h"
#include "core/PixelGeometry.h"
#include "core/Pictures.h"
#include "core/Stages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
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

namespace {

// The values of one run for every ring of the grid. Kept between runs so
// that a run allocates nothing once the first has sized them.
struct FieldRings {
    std::vector<double> dendriticDistance;
    std::vector<double> signalDelay;
    std::vector<double> weight;
    std::vector<double> secondaryWeight;
    std::vector<Rgb> colour;
    std::vector<std::uint8_t> onEdge;

    void resize(std::size_t rings)
    {
        dendriticDistance.resize(rings);
        signalDelay.resize(rings);
        weight.resize(rings);
        secondaryWeight.resize(rings);
        colour.resize(rings);
        onEdge.resize(rings);
    }
};

FieldRings &fieldRings()
{
    thread_local FieldRings rings;
    return rings;
}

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

// How many of the first rings lie inside the field, and how many have a
// colour other than black (the field and its edge).
struct RingCounts {
    int inside = 0;
    int coloured = 0;
};

RingCounts computeRings(const Simulation &sim, const PixelGeometry &geometry, double k, double ds2, FieldRings &rings)
{
    const double radius = sim.ScanRadius;
    RingCounts counts;
    for (int g = 0; g < geometry.ringCount(); ++g) {
        const double r = std::sqrt(static_cast<double>(geometry.ringSquaredDistance[g]));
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
        }
        const bool edge = std::fabs(r - radius) <= 1;
        rings.onEdge[g] = edge;
        rings.colour[g] = edge ? FieldEdgeColour : fieldColour(w);
        const Rgb c = rings.colour[g];
        if (!(r > radius))
            counts.inside = g + 1;
        if (c.red != 0 || c.green != 0 || c.blue != 0)
            counts.coloured = g + 1;
    }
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

// The part of the line 0..length-1 whose offset from `centre` is at most
// halfWidth: [first, last), empty when first >= last.
struct Span {
    std::int64_t first;
    std::int64_t last;
};

Span spanAround(std::int64_t centre, std::int64_t halfWidth, std::int64_t length)
{
    if (halfWidth < 0)
        return {0, 0};
    return {std::clamp<std::int64_t>(centre - halfWidth, 0, length),
            std::clamp<std::int64_t>(centre + halfWidth + 1, 0, length)};
}

// Every element of the four per-pixel arrays. The rings inside the field come
// first in ring order, so in every column the field is one run of rows; the
// rest of the column takes the outside values.
void scatterRings(Simulation &sim, const PixelGeometry &geometry, const FieldRings &rings, int insideRings)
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
        auto outside = [&](std::int64_t from, std::int64_t to) {
            if (from >= to)
                return;
            std::fill(dendriticDistance + from, dendriticDistance + to, -1.0);
            std::fill(signalDelay + from, signalDelay + to, 0.0);
            std::fill(weight + from, weight + to, 0.0);
            std::fill(secondaryWeight + from, secondaryWeight + to, 0.0);
        };
        const std::int64_t first = std::min(inside.first, inside.last);
        outside(0, first);
        for (std::int64_t y = first; y < inside.last; ++y) {
            const std::int32_t g = ringOf[y];
            dendriticDistance[y] = rings.dendriticDistance[g];
            signalDelay[y] = rings.signalDelay[g];
            weight[y] = rings.weight[g];
            secondaryWeight[y] = rings.secondaryWeight[g];
        }
        outside(std::max(first, inside.last), height);
    }
}

// The raw writer: the pixel memory row by row. Beyond the rings that have a
// colour every pixel is black.
void writeFieldRaw(QImage &picture, const PixelGeometry &geometry, const FieldRings &rings, int colouredRings)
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
        const std::int64_t first = std::min(coloured.first, coloured.last);
        std::memset(row, 0, static_cast<std::size_t>(3 * first));
        for (std::int64_t x = first; x < coloured.last; ++x) {
            const Rgb c = rings.colour[rowRings[x]];
            uchar *pixel = row + 3 * x;
            pixel[0] = c.red;
            pixel[1] = c.green;
            pixel[2] = c.blue;
        }
        const std::int64_t last = std::max(first, coloured.last);
        std::memset(row + 3 * last, 0, static_cast<std::size_t>(3 * (width - last)));
    }
}

// The canvas writer: every pixel through the picture's own pixel access, the
// edge pixels set a second time.
void writeFieldCanvas(QImage &picture, const PixelGeometry &geometry, const FieldRings &rings)
{
    for (int y = 0; y < geometry.height; ++y) {
        for (int x = 0; x < geometry.width; ++x) {
            const std::int32_t g = geometry.ringOfRowPixel[std::int64_t(y) * geometry.width + x];
            picture.setPixel(x, y, toQRgb(fieldColour(rings.weight[g])));
            if (rings.onEdge[g])
                picture.setPixel(x, y, toQRgb(FieldEdgeColour));
        }
    }
}

} // namespace

void buildReceptiveField(Simulation &sim, const NeuronTexts &texts)
{
    sim.DelaysSorted = 0;
    // In this order: a text that does not read leaves the ones before it
    // stored and everything else untouched.
    sim.DistanceToSoma = readNumber(texts.distanceToSoma);
    sim.Speed = readNumber(texts.speed);
    sim.Period = readNumber(texts.period);

    // Wave number in radians per pixel of dendrite; Period x Speed is the
    // wavelength in pixels.
    const double k = (2 * std::numbers::pi) / (sim.Period * sim.Speed);
    const double ds2 = sim.DistanceToSoma * sim.DistanceToSoma;

    sim.ScanRadius = scanRadius(sim, k, ds2);
    sim.MaxDendriticDistance = std::sqrt(sim.ScanRadius * sim.ScanRadius + ds2);
    sim.MaxSignalDelay = sim.MaxDendriticDistance / sim.Speed;
    sim.RadiusOfReceptiveField = sim.ScanRadius;

    const PixelGeometry &geometry = pixelGeometry(sim.ImageWidth, sim.ImageHeight);
    FieldRings &rings = fieldRings();
    rings.resize(static_cast<std::size_t>(geometry.ringCount()));
    const RingCounts counts = computeRings(sim, geometry, k, ds2, rings);
    scatterRings(sim, geometry, rings, counts.inside);

    ensurePicture(sim.ReceptiveFieldBitmap, sim.ImageWidth, sim.ImageHeight);
    if (sim.LinuxGraphicsEngine == geCanvasPixels)
        writeFieldCanvas(sim.ReceptiveFieldBitmap, geometry, rings);
    else
        writeFieldRaw(sim.ReceptiveFieldBitmap, geometry, rings, counts.coloured);

    if (sim.PSTHInProgress == 0)
        clearPSTHResults(sim);

    sim.NeuronOutdated = false;
    sim.StimulusOutdated = true;
    sim.PSTHOutdated = true;
}

} // namespace sorrelby
