#include "core/DelayOrder.h"
#include "core/DelaySort.h"
#include "core/NumberText.h"
#include "core/Pictures.h"
#include "core/Stages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sorrelby {

const QString CoverageMessage = QStringLiteral(
    "Error: stimulus does not cover the receptive field of neuron.\r\n"
    "Please create new stimulus which covers the receptive field of neuron.");

void clearPSTHResults(Simulation &sim)
{
    ensurePicture(sim.PSTHBitmap, sim.ImageWidth, sim.ImageHeight);
    sim.PSTHBitmap.fill(Qt::white);
    std::fill(sim.PSTHData.begin(), sim.PSTHData.end(), 0.0);
}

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
    // SignalDelay leaves pixel order: the field's memo no longer describes it.
    sim.stageMemo.field.valid = false;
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

// The ring sums from the field's memo, when it describes the arrays: with a
// disc on the field's centre from the disc's memo alone, with any map the
// stage wrote from the map at the field's pixels.
bool prepareFromMemos(Simulation &sim, DelayOrder &order)
{
    StageMemo &memo = sim.stageMemo;
    if (!(memo.shortcuts && memo.field.valid && memo.field.width == sim.ImageWidth
          && memo.field.height == sim.ImageHeight))
        return false;
    const StimulusMemo &disc = memo.stimulus;
    if (disc.valid && disc.centreX == sim.ImageWidth / 2 && disc.centreY == sim.ImageHeight / 2)
        return order.prepareFromField(sim, memo.field, disc.reach);
    return disc.binary && order.prepareFromFieldAndMap(sim, memo.field);
}

// The stage: rings taken from the memos (trusted), from the arrays as
// checked, or the full sort.
void computePSTHWith(Simulation &sim, const CoverageNotice &coverageNotice, bool trustMemos)
{
    DelayOrder &order = delayOrder();
    const bool byRings = (trustMemos && prepareFromMemos(sim, order)) || order.prepare(sim);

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

} // namespace

void computePSTH(Simulation &sim, const CoverageNotice &coverageNotice)
{
    computePSTHWith(sim, coverageNotice, false);
}

void updatePSTH(Simulation &sim, const CoverageNotice &coverageNotice)
{
    computePSTHWith(sim, coverageNotice, true);
}

void storeExperimentAverage(Simulation &sim)
{
    const std::int64_t begin = sim.PSTHBegin;
    const std::int64_t end = sim.PSTHEnd;
    double sum = 0;
    std::int64_t divisor = end - begin;
    // An empty or reversed range divides 0 by its length: NaN when the two
    // ends are equal, zero when reversed. A range that reaches beyond the
    // bins averages the bins it does hold; one that holds none gives NaN.
    if (end > begin) {
        const std::int64_t first = std::max<std::int64_t>(begin, 0);
        const std::int64_t stop = std::min<std::int64_t>(end, sim.PSTHLength);
        divisor = std::max<std::int64_t>(stop - first, 0);
        for (std::int64_t j = first; j < stop; ++j)
            sum += sim.PSTHData[j];
    }
    sim.AveragingBinCount = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(divisor, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    const double average = sum / double(divisor);
    if (sim.ExperimentIndex >= 0 && sim.ExperimentIndex < std::int64_t(sim.ExperimentData.size()))
        sim.ExperimentData[sim.ExperimentIndex] = average;
}

} // namespace sorrelby
