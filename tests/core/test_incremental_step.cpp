// The chain that reuses what an earlier run built, held against the same
// chain with its memos switched off (every stage building everything), after
// every step of a sweep and not only at its end: every array, every picture,
// every scalar and flag. The rows cover the step's shortcuts (the field kept,
// the disc grown ring by ring, the sums from the field's terms) and what must
// fall back to a full build (a parameter changed mid-run, the radius moved
// back, an inverted grating, the canvas writer, a picture written by someone
// else between two steps).

#include "support/GuiApplication.h"

#include "core/Experiment.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace sorrelby {
namespace {

const CoverageNotice noNotice = [](const QString &) {};

template <typename T, typename Allocator>
std::string arrayDifference(const std::vector<T, Allocator> &a, const std::vector<T, Allocator> &b)
{
    if (a.size() != b.size())
        return "length " + std::to_string(a.size()) + " against " + std::to_string(b.size());
    if (std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0)
        return {};
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return "element " + std::to_string(i) + ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
    return {};
}

std::string pictureDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format";
    const auto rowBytes = static_cast<std::size_t>(a.width()) * std::size_t(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) == 0)
            continue;
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    return {};
}

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Everything a page switch, a save or a copy between two steps could see.
void expectSameState(const Simulation &fast, const Simulation &full)
{
    EXPECT_EQ(arrayDifference(fast.DendriticDistance, full.DendriticDistance), "") << "DendriticDistance";
    EXPECT_EQ(arrayDifference(fast.SignalDelay, full.SignalDelay), "") << "SignalDelay";
    EXPECT_EQ(arrayDifference(fast.ReceptiveFieldWeight, full.ReceptiveFieldWeight), "") << "ReceptiveFieldWeight";
    EXPECT_EQ(arrayDifference(fast.SecondaryWeight, full.SecondaryWeight), "") << "SecondaryWeight";
    EXPECT_EQ(arrayDifference(fast.RadialProfile, full.RadialProfile), "") << "RadialProfile";
    EXPECT_EQ(arrayDifference(fast.StimulusMap, full.StimulusMap), "") << "StimulusMap";
    EXPECT_EQ(arrayDifference(fast.SortIndex, full.SortIndex), "") << "SortIndex";
    EXPECT_EQ(arrayDifference(fast.SortedWeight, full.SortedWeight), "") << "SortedWeight";
    EXPECT_EQ(arrayDifference(fast.SortedSecondaryWeight, full.SortedSecondaryWeight), "") << "SortedSecondaryWeight";
    EXPECT_EQ(arrayDifference(fast.SortedStimulus, full.SortedStimulus), "") << "SortedStimulus";
    EXPECT_EQ(arrayDifference(fast.PSTHData, full.PSTHData), "") << "PSTHData";
    EXPECT_EQ(arrayDifference(fast.ExperimentData, full.ExperimentData), "") << "ExperimentData";
    EXPECT_EQ(pictureDifference(fast.ReceptiveFieldBitmap, full.ReceptiveFieldBitmap), "") << "ReceptiveFieldBitmap";
    EXPECT_EQ(pictureDifference(fast.StimulusBitmap, full.StimulusBitmap), "") << "StimulusBitmap";
    EXPECT_EQ(pictureDifference(fast.PSTHBitmap, full.PSTHBitmap), "") << "PSTHBitmap";

    const std::pair<const char *, std::pair<double, double>> values[] = {
        {"DistanceToSoma", {fast.DistanceToSoma, full.DistanceToSoma}},
        {"Speed", {fast.Speed, full.Speed}},
        {"Period", {fast.Period, full.Period}},
        {"RadiusOfReceptiveField", {fast.RadiusOfReceptiveField, full.RadiusOfReceptiveField}},
        {"ScanRadius", {fast.ScanRadius, full.ScanRadius}},
        {"MaxDendriticDistance", {fast.MaxDendriticDistance, full.MaxDendriticDistance}},
        {"MaxSignalDelay", {fast.MaxSignalDelay, full.MaxSignalDelay}},
        {"SignalOffTime", {fast.SignalOffTime, full.SignalOffTime}},
        {"PSTHEndTime", {fast.PSTHEndTime, full.PSTHEndTime}},
        {"MinSignalDelay", {fast.MinSignalDelay, full.MinSignalDelay}},
        {"LastOnValue", {fast.LastOnValue, full.LastOnValue}},
        {"StripeWidth", {fast.StripeWidth, full.StripeWidth}},
    };
    for (const auto &[name, pair] : values)
        EXPECT_TRUE(sameBits(pair.first, pair.second)) << name << ": " << pair.first << " against " << pair.second;

    EXPECT_EQ(fast.SignalOffBin, full.SignalOffBin);
    EXPECT_EQ(fast.PSTHEndBin, full.PSTHEndBin);
    EXPECT_EQ(fast.FirstDelayedIndex, full.FirstDelayedIndex);
    EXPECT_EQ(fast.AveragingBinCount, full.AveragingBinCount);
    EXPECT_EQ(fast.StimulusBrightness, full.StimulusBrightness);
    EXPECT_EQ(fast.DelaysSorted, full.DelaysSorted);
    EXPECT_EQ(fast.PSTHInProgress, full.PSTHInProgress);
    EXPECT_EQ(fast.NeuronOutdated, full.NeuronOutdated);
    EXPECT_EQ(fast.StimulusOutdated, full.StimulusOutdated);
    EXPECT_EQ(fast.PSTHOutdated, full.PSTHOutdated);
    EXPECT_EQ(fast.ExperimentIndex, full.ExperimentIndex);
}

struct SweepCase {
    const char *name;
    std::function<void(Simulation &)> setup;
    // After the step with the given index has stored its mean, as a handler
    // running in the step's event processing would: may change parameters,
    // pictures or the radius of the next step.
    std::function<void(Simulation &, int step, int &radius)> afterStep;
};

void setAngle(Simulation &sim, double degrees)
{
    sim.StimulusRotationAngle = degrees;
    sim.StimulusRotationRadians = degrees * std::numbers::pi / 180;
}

const std::vector<SweepCase> &sweepCases()
{
    static const std::vector<SweepCase> cases = {
        {"defaults", [](Simulation &) {}, {}},
        {"soma in the plane", [](Simulation &s) { s.DistanceToSoma = 0; }, {}},
        {"time scale 0.01", [](Simulation &s) { s.TimeScale = 0.01; }, {}},
        {"bins 10 to 150",
         [](Simulation &s) {
             s.PSTHBegin = 10;
             s.PSTHEnd = 150;
         },
         {}},
        {"wide field, fine bins",
         [](Simulation &s) {
             s.Period = 15;
             s.Speed = 22;
             s.TimeScale = 0.001;
         },
         {}},
        {"period and decay changed at step 50", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 50) {
                 s.Period = 12.5;
                 s.ExponentialDecay = 0.04;
             }
         }},
        // A change of the decay alone rebuilds the field too.
        {"decay alone changed at step 50", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 50)
                 s.ExponentialDecay = 0.04;
         }},
        {"time scale and spontaneous activity changed at step 20", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 20) {
                 s.TimeScale = 0.7;
                 s.SpontaneousActivity = -4.5;
             }
         }},
        {"radius dragged back at step 30", [](Simulation &) {},
         [](Simulation &s, int step, int &radius) {
             if (step == 30) {
                 radius = 12;
                 s.RadiusOfStimulus = radius;
             }
         }},
        {"offset set at step 40",
         [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 40) {
                 s.StimulusXOffset = 7.5;
                 s.StimulusYOffset = -3;
             }
         }},
        // Moved only vertically: the centre keeps its column.
        {"offset moved only upwards at step 40",
         [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 40)
                 s.StimulusYOffset = 4;
         }},
        {"inverted grating",
         [](Simulation &s) {
             s.StimulusType = stGrating;
             s.InvertedStimulus = 1;
             setAngle(s, 30);
         },
         {}},
        {"inverted disc", [](Simulation &s) { s.InvertedStimulus = 1; }, {}},
        {"switched to the grating at step 25", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 25)
                 s.StimulusType = stGrating;
         }},
        {"canvas writer", [](Simulation &s) { s.LinuxGraphicsEngine = geCanvasPixels; }, {}},
        {"pictures painted over between steps", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 10)
                 s.ReceptiveFieldBitmap.fill(Qt::red);
             if (step == 20)
                 s.StimulusBitmap.setPixel(250, 250, qRgb(1, 2, 3));
         }},
        // As a settings or parameter file loaded between two steps stores it.
        {"field radius overwritten between steps", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             if (step == 5)
                 s.RadiusOfReceptiveField = 60;
         }},
        {"field sorted between steps", [](Simulation &) {},
         [](Simulation &s, int step, int &) {
             // A PSTH run that has to sort (LastOnValue of negative zero)
             // leaves the delays sorted: the next step must rebuild them.
             if (step == 15) {
                 const PSTHRunScope running(s);
                 s.LastOnValue = -0.0;
                 computePSTH(s, noNotice);
             }
         }},
    };
    return cases;
}

class IncrementalSweep : public ::testing::TestWithParam<std::size_t> {};

// Both states run the same sweep in lockstep, as runExperimentSweepHeadless
// runs it, and are compared after every step.
TEST_P(IncrementalSweep, EveryStepLeavesWhatTheFullChainLeaves)
{
    test_support::ensureGuiApplication();
    const SweepCase &c = sweepCases()[GetParam()];
    Simulation fast = makeDefaultSimulation();
    Simulation full = makeDefaultSimulation();
    full.stageMemo.shortcuts = false;
    for (Simulation *sim : {&fast, &full}) {
        c.setup(*sim);
        runChainHeadless(*sim, noNotice);
        beginExperiment(*sim);
        sim->RadiusOfStimulus = 0;
    }
    expectSameState(fast, full);

    int fastRadius = 0;
    int fullRadius = 0;
    int step = 0;
    while (experimentContinues(fast, fastRadius)) {
        SCOPED_TRACE("step " + std::to_string(step) + ", radius " + std::to_string(fastRadius));
        ASSERT_TRUE(experimentContinues(full, fullRadius));
        runChainHeadless(fast, noNotice);
        runChainHeadless(full, noNotice);
        expectSameState(fast, full);
        if (::testing::Test::HasFailure())
            return;
        for (auto [sim, radius] : {std::pair{&fast, &fastRadius}, std::pair{&full, &fullRadius}}) {
            *radius += 1;
            sim->RadiusOfStimulus = *radius;
            advanceExperimentIndex(*sim);
            if (c.afterStep)
                c.afterStep(*sim, step, *radius);
        }
        ++step;
    }
    EXPECT_FALSE(experimentContinues(full, fullRadius));
    EXPECT_GT(step, 20);
    for (Simulation *sim : {&fast, &full}) {
        finishExperimentSweep(*sim);
        drawExperimentPlot(*sim);
        endExperiment(*sim);
    }
    expectSameState(fast, full);
    EXPECT_EQ(pictureDifference(fast.ExperimentBitmap, full.ExperimentBitmap), "") << "ExperimentBitmap";
}

INSTANTIATE_TEST_SUITE_P(Cases, IncrementalSweep, ::testing::Range<std::size_t>(0, sweepCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t> &info) {
                             std::string name = sweepCases()[info.param].name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A chain whose inputs have not changed since the last one keeps the field and
// stimulus it built: neither picture is written again.
TEST(IncrementalChain, UnchangedInputsKeepTheBuiltPictures)
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    runChainHeadless(sim, noNotice);
    const qint64 field = sim.ReceptiveFieldBitmap.cacheKey();
    const qint64 stimulus = sim.StimulusBitmap.cacheKey();
    runChainHeadless(sim, noNotice);
    EXPECT_EQ(sim.ReceptiveFieldBitmap.cacheKey(), field);
    EXPECT_EQ(sim.StimulusBitmap.cacheKey(), stimulus);
}

// A single chain after a change of the field's inputs rewrites only the part
// of each array and picture line that the old or the new field covers; the
// rest must still hold what a full build writes there. A narrow field after a
// wide one and a wide one after a narrow one, each against a fresh state.
TEST(IncrementalChain, FieldAfterAnotherFieldMatchesAFreshBuild)
{
    test_support::ensureGuiApplication();
    struct Field {
        double distanceToSoma;
        double speed;
        double period;
    };
    // Wide, default, only the centre (radius 0), soma in the plane, narrow.
    const Field fields[] = {{18, 22, 15}, {18, 11, 13}, {18, 26, 15}, {0, 11, 13}, {18, 11, 3}};
    Simulation reused = makeDefaultSimulation();
    for (const Field &field : fields) {
        SCOPED_TRACE("period " + std::to_string(field.period) + ", speed " + std::to_string(field.speed));
        Simulation fresh = makeDefaultSimulation();
        fresh.stageMemo.shortcuts = false;
        for (Simulation *sim : {&reused, &fresh}) {
            sim->DistanceToSoma = field.distanceToSoma;
            sim->Speed = field.speed;
            sim->Period = field.period;
            runChainHeadless(*sim, noNotice);
        }
        expectSameState(reused, fresh);
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
} // namespace sorrelby
