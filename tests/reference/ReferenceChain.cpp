/*
 * Recomputes the three stages of the neuron simulation on a Simulation, directly and pixel by
 * pixel. The first stage builds the receptive field: per-pixel distances, delays and weights, plus
 * its bitmap. The second draws the stimulus map over a copy of that bitmap, and the third builds
 * the PSTH from delay-sorted weights. runChain calls them in that order with PSTHInProgress set to
 * 1, so neither build stage clears the PSTH mid-run, and then either plots the PSTH or stores its
 * mean. Every per-pixel array is indexed column by column, p = x * ImageHeight + y.
 */
#include "ReferenceChain.h"

#include "reference/ReferencePlots.h"
#include "reference/ReferenceSort.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>

namespace sorrelby::reference {

namespace {

// Writes three bytes at offset 3 * x of the scan line, which assumes three bytes per pixel in red,
// green, blue order.
void setRgb(QImage &picture, int x, int y, int red, int green, int blue)
{
    uchar *pixel = picture.scanLine(y) + 3 * x;
    pixel[0] = static_cast<uchar>(red);
    pixel[1] = static_cast<uchar>(green);
    pixel[2] = static_cast<uchar>(blue);
}

// dx * dx + dy * dy for offsets far beyond the grid: the squares and their sum
// in 64 bits, rounded to a double only at the end.
double squaredDistance(std::int64_t dx, std::int64_t dy)
{
    return double(std::uint64_t(dx * dx) + std::uint64_t(dy * dy));
}

// Resets the drawn PSTH and its first PSTHLength bins; the build stages call it only outside a
// running chain.
void clearPsth(Simulation &sim)
{
    sim.PSTHBitmap.fill(Qt::white);
    for (int r = 1; r <= sim.PSTHLength; ++r)
        sim.PSTHData[r - 1] = 0;
}

} // namespace

void buildReceptiveField(Simulation &sim, const NeuronTexts &texts)
{
    sim.DelaysSorted = 0;
    sim.DistanceToSoma = readNumber(texts.distanceToSoma);
    sim.Speed = readNumber(texts.speed);
    sim.Period = readNumber(texts.period);

    // k turns distance into phase: cos(k * d) completes one cycle every Period * Speed of
    // distance, so Period 10 and Speed 2 give one cycle every 20 pixels.
    const double k = (2 * std::numbers::pi) / (sim.Period * sim.Speed);
    const double DS2 = sim.DistanceToSoma * sim.DistanceToSoma;

    for (int i = 0; i <= sim.ImageWidth - 1; ++i) {
        const int d = sim.ImageWidth / 2 - i;
        // Index i is a column and d its signed offset from the centre column; the soma distance
        // enters through DS2.
        sim.RadialProfile[i] = std::cos(k * std::sqrt(d * d + DS2));
    }

    sim.ScanRadius = 0;
    int previousSign = 0;
    int changeCount = 0;
    // Walks outward from the centre counting runs of one sign. The first entry counts as a change
    // from 0, and a value of 0 counts as positive. At the third run, ScanRadius is the offset of
    // that run's first pixel, so signs + + - - + from the centre give ScanRadius 4. Without a
    // third run before the edge, ScanRadius stays 0.
    for (int i = sim.ImageWidth / 2; i <= sim.ImageWidth - 1; ++i) {
        int sign = 1;
        if (sim.RadialProfile[i] < 0)
            sign = -1;
        if (sign != previousSign)
            changeCount = changeCount + 1;
        if (changeCount > 2) {
            sim.ScanRadius = std::fabs(sim.ImageWidth * 0.5 - i);
            break;
        }
        previousSign = sign;
    }

    sim.MaxDendriticDistance = std::sqrt(sim.ScanRadius * sim.ScanRadius + DS2);
    sim.MaxSignalDelay = sim.MaxDendriticDistance / sim.Speed;
    sim.RadiusOfReceptiveField = sim.ScanRadius;

    for (int y = 0; y <= sim.ImageHeight - 1; ++y) {
        for (int x = 0; x <= sim.ImageWidth - 1; ++x) {
            const int p = x * sim.ImageHeight + y;
            const int dx = sim.ImageWidth / 2 - x;
            const int dy = sim.ImageHeight / 2 - y;
            const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            // Pixels outside the scan radius get DendriticDistance -1 and delay 0. computePSTH
            // ignores delay 0 when it looks for MinSignalDelay and when it finds the first delayed
            // position.
            if (r > sim.ScanRadius) {
                sim.DendriticDistance[p] = -1;
                sim.SignalDelay[p] = 0;
                sim.ReceptiveFieldWeight[p] = 0;
                sim.SecondaryWeight[p] = 0;
            } else {
                const double dd = std::sqrt(r * r + DS2);
                sim.DendriticDistance[p] = dd;
                sim.SignalDelay[p] = dd / sim.Speed;
                // The weight is the phase cosine damped by exp(-dd * ExponentialDecay); the
                // secondary weight damps it further by exp(-2 * dd * ExponentialDecay).
                const double w = std::cos(k * dd) * std::exp(-dd * sim.ExponentialDecay);
                sim.ReceptiveFieldWeight[p] = w;
                sim.SecondaryWeight[p] = std::exp(-2 * dd * sim.ExponentialDecay) * w;
            }

            // The colour saturates at a tenth of the weight: w = -0.05 gives c = -0.5 and red 127,
            // while w = 0.2 gives full green. A NaN passes both clamps unchanged, because
            // comparisons with NaN are false, and is drawn black.
            double c = 10 * sim.ReceptiveFieldWeight[p];
            if (c > 1)
                c = 1;
            if (c < -1)
                c = -1;
            int red = 0;
            int green = 0;
            if (std::isnan(c)) {
                // black
            } else if (c < 0) {
                red = static_cast<int>(std::floor(-255 * c));
            } else {
                green = static_cast<int>(std::floor(255 * c));
            }
            setRgb(sim.ReceptiveFieldBitmap, x, y, red, green, 0);
            // Pixels within one pixel of the scan radius are painted blue over the weight colour,
            // marking the edge of the field.
            if (std::fabs(r - sim.ScanRadius) <= 1)
                setRgb(sim.ReceptiveFieldBitmap, x, y, 0, 0, 255);
        }
    }

    // Inside runChain PSTHInProgress is 1, and resetting the PSTH is left to computePSTH.
    if (sim.PSTHInProgress == 0)
        clearPsth(sim);
    sim.NeuronOutdated = false;
    // A rebuilt field marks the stimulus and the PSTH as stale, because both are built on top of
    // it.
    sim.StimulusOutdated = true;
    sim.PSTHOutdated = true;
}

void buildStimulus(Simulation &sim)
{
    sim.StimulusBrightness = 200;
    sim.DelaysSorted = 0;
    // A grating stripe is as wide as the stimulus disc. Radius 0 gives width 0, so u / 0 is not
    // finite, band stays 0 and every pixel falls in the even band.
    sim.StripeWidth = 2 * sim.RadiusOfStimulus;
    // The stimulus is drawn over a copy of the current receptive-field bitmap, so
    // buildReceptiveField must run first.
    sim.StimulusBitmap = sim.ReceptiveFieldBitmap.copy();

    // The Y offset is subtracted because rows grow downward while the offset grows upward.
    const std::int64_t cx = sim.ImageWidth / 2 + std::int64_t(floorToInt(sim.StimulusXOffset));
    const std::int64_t cy = sim.ImageHeight / 2 - std::int64_t(floorToInt(sim.StimulusYOffset));
    for (int y = 0; y <= sim.ImageHeight - 1; ++y) {
        for (int x = 0; x <= sim.ImageWidth - 1; ++x) {
            const int p = x * sim.ImageHeight + y;
            const std::int64_t dx = cx - x;
            const std::int64_t dy = cy - y;
            // A stimulus type other than these two leaves StimulusMap as it was.
            if (sim.StimulusType == stCircular) {
                const double r = std::sqrt(squaredDistance(dx, dy));
                const bool covered = r <= sim.RadiusOfStimulus;
                if (sim.InvertedStimulus == 0)
                    sim.StimulusMap[p] = covered ? 1.0 : 0.0;
                else
                    sim.StimulusMap[p] = covered ? 0.0 : 1.0;
            } else if (sim.StimulusType == stGrating) {
                const double theta = sim.StimulusRotationRadians;
                // u is the pixel's offset from the stimulus centre along the grating direction,
                // after rotating by StimulusRotationRadians.
                const double u = std::cos(theta) * static_cast<double>(dx) - std::sin(theta) * static_cast<double>(dy);
                const double quotient = u / sim.StripeWidth;
                double band = 0;
                if (std::isfinite(quotient))
                    band = std::nearbyint(quotient);
                // fmod keeps the sign, so band -1 is odd and band -2 gives -0, which equals 0 and
                // is even. For example, u 5 with width 4 gives 1.25, which rounds to band 1, which
                // is odd.
                const bool even = std::fmod(band, 2.0) == 0;
                if (sim.InvertedStimulus == 0)
                    sim.StimulusMap[p] = even ? 1.0 : 0.0;
                else
                    sim.StimulusMap[p] = even ? 0.0 : 1.0;
            }
            if (sim.StimulusMap[p] > 0) {
                uchar *pixel = sim.StimulusBitmap.scanLine(y) + 3 * x;
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = static_cast<uchar>(std::min(pixel[channel] + sim.StimulusBrightness, 255));
            }
        }
    }

    if (sim.PSTHInProgress == 0)
        clearPsth(sim);
    sim.StimulusOutdated = false;
    sim.PSTHOutdated = true;
}

void computePSTH(Simulation &sim, const CoverageNotice &coverageNotice)
{
    // MinSignalDelay becomes the smallest positive delay among stimulated pixels. If there is
    // none, it is 0 and the notice, when set, receives CoverageMessage.
    sim.MinSignalDelay = std::numeric_limits<double>::max();
    bool qualified = false;
    for (int p = 0; p <= sim.PixelCount - 1; ++p) {
        if (sim.StimulusMap[p] > 0 && sim.SignalDelay[p] > 0 && sim.SignalDelay[p] < sim.MinSignalDelay) {
            sim.MinSignalDelay = sim.SignalDelay[p];
            qualified = true;
        }
    }
    if (!qualified) {
        sim.MinSignalDelay = 0;
        if (coverageNotice)
            coverageNotice(CoverageMessage);
    }

    sim.FirstDelayedIndex = 0;
    for (int i = 0; i <= sim.PixelCount - 1; ++i)
        sim.SortIndex[i] = i;
    // SortIndex starts as the identity, so after sortWithIndex SortIndex[i] names the pixel at
    // sorted position i. The copies below line up weights and stimulus in that order.
    reference::sortWithIndex(sim.SignalDelay.data(), sim.PixelCount, sim.SortIndex.data());
    for (int i = 0; i <= sim.PixelCount - 1; ++i) {
        const int p = sim.SortIndex[i];
        sim.SortedWeight[i] = sim.ReceptiveFieldWeight[p] * sim.StimulusMap[p];
        sim.SortedSecondaryWeight[i] = sim.SecondaryWeight[p] * sim.StimulusMap[p];
        sim.SortedStimulus[i] = sim.StimulusMap[p];
    }
    // This reads SignalDelay as it stands after sortWithIndex, so FirstDelayedIndex is a sorted
    // position that matches the Sorted arrays scanned for each bin.
    for (int i = 0; i <= sim.PixelCount - 1; ++i) {
        if (sim.SignalDelay[i] > 0) {
            sim.FirstDelayedIndex = i;
            break;
        }
    }
    sim.DelaysSorted = 1;

    for (int j = 0; j <= sim.PSTHLength - 1; ++j)
        sim.PSTHData[j] = 0;

    // The stimulus stays on for six times the longest delay, and the PSTH spans twice that time.
    sim.SignalOffTime = 6 * sim.MaxSignalDelay;
    sim.PSTHEndTime = 2 * sim.SignalOffTime;
    sim.SignalOffBin = floorToInt(sim.SignalOffTime / sim.TimeScale);
    // Beyond the 32-bit range, or at or above the bin count, the end is the
    // bin count; below it, or not a number, no bin is computed.
    const double endQuotient = sim.PSTHEndTime / sim.TimeScale;
    if (std::isfinite(endQuotient) && endQuotient >= sim.PSTHLength)
        sim.PSTHEndBin = sim.PSTHLength;
    else if (endQuotient >= -2147483648.0)
        sim.PSTHEndBin = floorToInt(endQuotient);
    else
        sim.PSTHEndBin = 0;

    // Bin j stands for time j * TimeScale. While the stimulus is on, a bin sums the weight of
    // every stimulated position whose signal has arrived by then. After switch-off, a bin starts
    // from the last on-bin's sum and subtracts each weight whose delay has elapsed since
    // switch-off. Bin 0 and the bins from PSTHEndBin on stay 0 here.
    for (int j = 1; j <= sim.PSTHEndBin - 1; ++j) {
        const double t = j * sim.TimeScale;
        if (t <= sim.SignalOffTime) {
            sim.PSTHData[j] = 0;
            for (int k = sim.FirstDelayedIndex; k <= sim.PixelCount - 1; ++k)
                if (sim.SortedStimulus[k] > 0 && sim.SignalDelay[k] <= t)
                    sim.PSTHData[j] = sim.PSTHData[j] + sim.SortedWeight[k];
            sim.LastOnValue = sim.PSTHData[j];
        } else {
            sim.PSTHData[j] = sim.LastOnValue;
            for (int k = sim.FirstDelayedIndex; k <= sim.PixelCount - 1; ++k)
                if (sim.SortedStimulus[k] > 0 && t - sim.SignalOffTime >= sim.SignalDelay[k])
                    sim.PSTHData[j] = sim.PSTHData[j] - sim.SortedWeight[k];
        }
    }

    // The spontaneous level is added to every bin, including those the loop above did not reach.
    for (int j = 0; j <= sim.PSTHLength - 1; ++j)
        sim.PSTHData[j] = sim.PSTHData[j] + sim.SpontaneousActivity;
}

void storeExperimentAverage(Simulation &sim)
{
    // Taking the difference in 64 bits keeps PSTHEnd - PSTHBegin from overflowing. Only bins that
    // exist are read: with PSTHBegin -2, PSTHEnd 3 and 10 bins, count is 5, bins 0 to 2 are summed
    // and the sum is divided by 3.
    const std::int64_t count = std::int64_t(sim.PSTHEnd) - sim.PSTHBegin;
    const std::int64_t first = std::max<std::int64_t>(sim.PSTHBegin, 0);
    const std::int64_t last = std::min<std::int64_t>(std::int64_t(sim.PSTHEnd) - 1, sim.PSTHLength - 1);
    double sum = 0;
    std::int64_t summed = 0;
    for (std::int64_t j = first; j <= last; ++j) {
        sum = sum + sim.PSTHData[j];
        ++summed;
    }
    const double divisor = count > 0 ? double(summed) : double(count);
    sim.ExperimentData[sim.ExperimentIndex] = sum / divisor;
}

void runChain(Simulation &sim, const CoverageNotice &coverageNotice)
{
    // While PSTHInProgress is 1 the build stages skip clearing the PSTH. It returns to 0, and
    // PSTHOutdated is cleared, only after the plot or the average.
    sim.PSTHInProgress = 1;
    reference::buildReceptiveField(sim, neuronTextsOf(sim));
    reference::buildStimulus(sim);
    reference::computePSTH(sim, coverageNotice);
    if (sim.DrawPSTH)
        reference::drawPSTHPlot(sim);
    else
        reference::storeExperimentAverage(sim);
    sim.PSTHInProgress = 0;
    sim.PSTHOutdated = false;
}

} // namespace sorrelby::reference
