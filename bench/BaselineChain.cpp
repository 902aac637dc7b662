// The chain as it stood before it learnt to reuse what an earlier run built:
// the field ring by ring but rewritten whole, the stimulus with a square root
// per pixel, a check of every pixel before the ring sums, and the PSTH plot
// through the painter column by column. The benchmarks measure the production
// chain and sweep against it.

#include "BaselineChain.h"

#include "core/DelayOrder.h"
#include "core/DelaySort.h"
#include "core/Experiment.h"
#include "core/FieldColour.h"
#include "core/NumberText.h"
#include "core/PixelGeometry.h"
#include "core/Pictures.h"
#include "core/PlotPainting.h"
#include "core/StimulusGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace sorrelby::baseline {

namespace field {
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

} // namespace field

void buildReceptiveField(Simulation &sim, const NeuronTexts &texts)
{
    using namespace field;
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


namespace stimulus {
namespace {

// The stimulus centre in grid pixels: the offsets count to the right and
// upwards and are rounded down.
struct StimulusCentre {
    std::int64_t x;
    std::int64_t y;
};

StimulusCentre stimulusCentre(const Simulation &sim)
{
    return {std::int64_t(sim.ImageWidth / 2) + floorToInt(sim.StimulusXOffset),
            std::int64_t(sim.ImageHeight / 2) - floorToInt(sim.StimulusYOffset)};
}

void mapDisc(Simulation &sim, StimulusCentre centre, bool inverted)
{
    const double radius = sim.RadiusOfStimulus;
    const double inside = inverted ? 0.0 : 1.0;
    const double outside = inverted ? 1.0 : 0.0;
    double *map = sim.StimulusMap.data();
    for (int x = 0; x < sim.ImageWidth; ++x) {
        const std::int64_t dx = centre.x - x;
        double *column = map + std::int64_t(x) * sim.ImageHeight;
        for (int y = 0; y < sim.ImageHeight; ++y) {
            const std::int64_t dy = centre.y - y;
            // The rim belongs to the disc.
            column[y] = std::sqrt(squaredDistance(dx, dy)) <= radius ? inside : outside;
        }
    }
}

void mapGrating(Simulation &sim, StimulusCentre centre, bool inverted)
{
    const double theta = sim.StimulusRotationRadians;
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);
    const double stripeWidth = sim.StripeWidth;
    const double stimulated = inverted ? 0.0 : 1.0;
    const double unstimulated = inverted ? 1.0 : 0.0;
    double *map = sim.StimulusMap.data();
    for (int x = 0; x < sim.ImageWidth; ++x) {
        const double dx = static_cast<double>(centre.x - x);
        double *column = map + std::int64_t(x) * sim.ImageHeight;
        for (int y = 0; y < sim.ImageHeight; ++y) {
            const double dy = static_cast<double>(centre.y - y);
            // Signed distance in pixels from the band axis through the centre.
            const double u = cosTheta * dx - sinTheta * dy;
            column[y] = inEvenBand(u / stripeWidth) ? stimulated : unstimulated;
        }
    }
}

std::uint8_t raised(std::uint8_t channel, int brightness)
{
    const int sum = channel + brightness;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : std::max(sum, 0));
}

// The raw writer: the red, green and blue bytes of every stimulated pixel.
void lightenRaw(Simulation &sim)
{
    QImage &picture = sim.StimulusBitmap;
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const double *map = sim.StimulusMap.data();
    const int brightness = sim.StimulusBrightness;
    for (int x = 0; x < sim.ImageWidth; ++x) {
        const double *column = map + std::int64_t(x) * sim.ImageHeight;
        uchar *pixel = bits + std::int64_t(x) * 3;
        for (int y = 0; y < sim.ImageHeight; ++y, pixel += bytesPerLine) {
            if (column[y] > 0) {
                pixel[0] = raised(pixel[0], brightness);
                pixel[1] = raised(pixel[1], brightness);
                pixel[2] = raised(pixel[2], brightness);
            }
        }
    }
}

// The canvas writer: each channel in the order red, green, blue is read
// through the picture's pixel access, raised and written back with the other
// two as read.
void lightenCanvas(Simulation &sim)
{
    QImage &picture = sim.StimulusBitmap;
    const int brightness = sim.StimulusBrightness;
    for (int y = 0; y < sim.ImageHeight; ++y) {
        for (int x = 0; x < sim.ImageWidth; ++x) {
            if (!(sim.StimulusMap[std::int64_t(x) * sim.ImageHeight + y] > 0))
                continue;
            QRgb c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(raised(qRed(c), brightness), qGreen(c), qBlue(c)));
            c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(qRed(c), raised(qGreen(c), brightness), qBlue(c)));
            c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(qRed(c), qGreen(c), raised(qBlue(c), brightness)));
        }
    }
}

} // namespace

} // namespace stimulus

void buildStimulus(Simulation &sim)
{
    using namespace stimulus;
    sim.StimulusBrightness = 200;
    sim.DelaysSorted = 0;
    sim.StripeWidth = 2 * sim.RadiusOfStimulus;
    ensurePicture(sim.ReceptiveFieldBitmap, sim.ImageWidth, sim.ImageHeight);
    copyPicture(sim.ReceptiveFieldBitmap, sim.StimulusBitmap);

    const StimulusCentre centre = stimulusCentre(sim);
    const bool inverted = sim.InvertedStimulus != 0;
    // Any other stimulus type keeps the previous map; it is still drawn.
    if (sim.StimulusType == stCircular)
        mapDisc(sim, centre, inverted);
    else if (sim.StimulusType == stGrating)
        mapGrating(sim, centre, inverted);

    if (sim.LinuxGraphicsEngine == geCanvasPixels)
        lightenCanvas(sim);
    else
        lightenRaw(sim);

    if (sim.PSTHInProgress == 0)
        clearPSTHResults(sim);

    sim.StimulusOutdated = false;
    sim.PSTHOutdated = true;
}


namespace psth {
namespace {

DelayOrder &delayOrder()
{
    thread_local DelayOrder order;
    return order;
}

// The smallest positive delay of a stimulated pixel, pixel by pixel; false
// when there is none.
bool scanCoverage(const Simulation &sim, double &minDelay)
{
    bool covered = false;
    minDelay = std::numeric_limits<double>::max();
    for (std::int32_t p = 0; p < sim.PixelCount; ++p) {
        const double delay = sim.SignalDelay[p];
        if (sim.StimulusMap[p] > 0 && delay > 0 && delay < minDelay) {
            minDelay = delay;
            covered = true;
        }
    }
    return covered;
}

// SignalDelay sorted in place with SortIndex, the delay-ordered copies, and
// the first sorted position with a positive delay.
void sortDelays(Simulation &sim)
{
    sim.FirstDelayedIndex = 0;
    for (std::int32_t i = 0; i < sim.PixelCount; ++i)
        sim.SortIndex[i] = i;
    SortWithIndex(sim.SignalDelay.data(), sim.PixelCount, sim.SortIndex.data());
    for (std::int32_t i = 0; i < sim.PixelCount; ++i) {
        const std::int32_t p = sim.SortIndex[i];
        sim.SortedWeight[i] = sim.ReceptiveFieldWeight[p] * sim.StimulusMap[p];
        sim.SortedSecondaryWeight[i] = sim.SecondaryWeight[p] * sim.StimulusMap[p];
        sim.SortedStimulus[i] = sim.StimulusMap[p];
    }
    for (std::int32_t i = 0; i < sim.PixelCount; ++i) {
        if (sim.SignalDelay[i] > 0) {
            sim.FirstDelayedIndex = i;
            break;
        }
    }
}

// The end of the computed part as a bin count within 0..length. A quotient
// at or beyond the length (however large) gives the length, so that a value
// beyond the 32-bit range never wraps into a small or negative count; one
// that is not a number, infinite or below the 32-bit range gives 0.
std::int32_t endBin(double quotient, std::int32_t length)
{
    if (std::isfinite(quotient) && quotient >= length)
        return length;
    if (quotient >= double(std::numeric_limits<std::int32_t>::min()))
        return floorToInt(quotient);
    return 0;
}

void scanBins(Simulation &sim)
{
    const std::int32_t last = std::min(sim.PSTHEndBin, sim.PSTHLength);
    for (std::int32_t j = 1; j < last; ++j) {
        const double t = double(j) * sim.TimeScale;
        if (t <= sim.SignalOffTime) {
            double value = 0;
            for (std::int32_t k = sim.FirstDelayedIndex; k < sim.PixelCount; ++k)
                if (sim.SortedStimulus[k] > 0 && sim.SignalDelay[k] <= t)
                    value += sim.SortedWeight[k];
            sim.PSTHData[j] = value;
            sim.LastOnValue = value;
        } else {
            double value = sim.LastOnValue;
            for (std::int32_t k = sim.FirstDelayedIndex; k < sim.PixelCount; ++k)
                if (sim.SortedStimulus[k] > 0 && t - sim.SignalOffTime >= sim.SignalDelay[k])
                    value -= sim.SortedWeight[k];
            sim.PSTHData[j] = value;
        }
    }
}

void ringBins(Simulation &sim, DelayOrder &order)
{
    const std::int32_t last = std::min(sim.PSTHEndBin, sim.PSTHLength);
    for (std::int32_t j = 1; j < last; ++j) {
        const double t = double(j) * sim.TimeScale;
        if (t <= sim.SignalOffTime) {
            sim.PSTHData[j] = order.onValue(t);
            sim.LastOnValue = sim.PSTHData[j];
        } else {
            sim.PSTHData[j] = order.offValue(sim.LastOnValue, t - sim.SignalOffTime);
        }
    }
}

} // namespace

} // namespace psth

void computePSTH(Simulation &sim, const CoverageNotice &coverageNotice)
{
    using namespace psth;
    DelayOrder &order = delayOrder();
    const bool byRings = order.prepare(sim);

    bool covered = false;
    if (byRings) {
        covered = order.covered();
        sim.MinSignalDelay = order.minSignalDelay();
    } else {
        covered = scanCoverage(sim, sim.MinSignalDelay);
    }
    if (!covered) {
        sim.MinSignalDelay = 0;
        if (coverageNotice)
            coverageNotice(CoverageMessage);
    }

    // Taken ring by ring, the sums need no sorted copies: SignalDelay stays in
    // pixel order and SortIndex and the sorted arrays keep their contents.
    // DelaysSorted still records that the delay order of this field is known.
    if (byRings)
        sim.FirstDelayedIndex = order.firstDelayedIndex();
    else
        sortDelays(sim);
    sim.DelaysSorted = 1;

    std::fill(sim.PSTHData.begin(), sim.PSTHData.end(), 0.0);

    sim.SignalOffTime = 6 * sim.MaxSignalDelay;
    sim.PSTHEndTime = 2 * sim.SignalOffTime;
    sim.SignalOffBin = floorToInt(sim.SignalOffTime / sim.TimeScale);
    sim.PSTHEndBin = endBin(sim.PSTHEndTime / sim.TimeScale, sim.PSTHLength);

    if (byRings)
        ringBins(sim, order);
    else
        scanBins(sim);

    for (double &bin : sim.PSTHData)
        bin += sim.SpontaneousActivity;
}


namespace plot {
namespace {

const QColor Yellow(255, 255, 0);
const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);

} // namespace

} // namespace plot

void drawPSTHPlot(Simulation &sim)
{
    using namespace plot;
    const int width = sim.ImageWidth;
    const int height = sim.ImageHeight;
    sim.PlotMargin = 70;
    sim.PlotLeft = sim.PlotMargin / 2;
    sim.PlotHeight = height - sim.PlotMargin;
    const std::int64_t left = sim.PlotLeft;
    const PlotScale s = plotScale(sim.PSTHData, sim.PlotHeight, sim.PlotLeft);
    const std::int64_t baseline = s.baseline;

    ensurePicture(sim.PSTHBitmap, width, height);
    QPainter painter(&sim.PSTHBitmap);
    preparePlotPainter(painter);
    painter.fillRect(0, 0, width, height, Qt::white);

    // Bars from the zero line, yellow while the stimulus is on, and the curve
    // through their tops, one column per bin. Bin 0 is not drawn; columns
    // beyond the picture are clipped.
    std::int64_t previousY = baseline;
    painter.setPen(QPen(Qt::black, 1));
    const int lastBin = std::min(width, sim.PSTHLength);
    for (int j = 1; j < lastBin; ++j) {
        const std::int64_t y = s.rowOf(sim.PSTHData[j]);
        const std::int64_t x = left + j;
        const double t = j * sim.TimeScale;
        drawPlotColumn(painter, t <= sim.SignalOffTime ? Yellow : Gray, x, baseline, y);
        drawPlotLine(painter, {x - 1, previousY}, {x, y});
        previousY = y;
    }

    // Switch-off and end of the computed part, labelled with their times.
    const std::int64_t offX = left + sim.SignalOffBin;
    drawPlotColumn(painter, Silver, offX, 0, height);
    drawPlotText(painter, {offX - 15, baseline + 5}, numberText(roundToPowerOfTen(sim.SignalOffTime, -2)), false);
    const std::int64_t endX = left + sim.PSTHEndBin;
    drawPlotColumn(painter, Silver, endX, 0, height);
    drawPlotText(painter, {endX - 15, baseline + 5}, numberText(roundToPowerOfTen(sim.PSTHEndTime, -2)), false);

    drawPlotAxes(painter, left, baseline, width, height);
    drawPlotValueLabels(painter, s, left, 2);
}


void runChain(Simulation &sim, const CoverageNotice &coverageNotice)
{
    {
        const PSTHRunScope running(sim);
        baseline::buildReceptiveField(sim, neuronTextsOf(sim));
        baseline::buildStimulus(sim);
        baseline::computePSTH(sim, coverageNotice);
        if (sim.DrawPSTH)
            baseline::drawPSTHPlot(sim);
        else
            storeExperimentAverage(sim);
    }
    sim.PSTHOutdated = false;
}

void runExperimentSweep(Simulation &sim, const CoverageNotice &coverageNotice)
{
    beginExperiment(sim);
    int radiusPosition = 0;
    sim.RadiusOfStimulus = radiusPosition;
    while (experimentContinues(sim, radiusPosition)) {
        baseline::runChain(sim, coverageNotice);
        radiusPosition += 1;
        sim.RadiusOfStimulus = radiusPosition;
        advanceExperimentIndex(sim);
    }
    finishExperimentSweep(sim);
    drawExperimentPlot(sim);
    endExperiment(sim);
}

} // namespace sorrelby::baseline
