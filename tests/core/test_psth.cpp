// The histogram: the worked example, the production stages held bit for bit
// against the straightforward chain over a table of parameter sets, the
// coverage notice, the sorting fallback, and the experiment average.

#include "support/GuiApplication.h"
#include "reference/Differences.h"
#include "reference/ReferenceChain.h"
#include "reference/ReferencePlots.h"

#include "core/DelayOrder.h"
#include "core/Experiment.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace sorrelby {
namespace {

template <typename T>
bool sameBits(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Notices {
    std::vector<QString> messages;
    CoverageNotice notice()
    {
        return [this](const QString &m) { messages.push_back(m); };
    }
};

struct ChainCase {
    const char *name;
    std::function<void(Simulation &)> setup;
};

void setAngle(Simulation &sim, double degrees)
{
    sim.StimulusRotationAngle = degrees;
    sim.StimulusRotationRadians = degrees * std::numbers::pi / 180;
}

const std::vector<ChainCase> &chainCases()
{
    static const std::vector<ChainCase> cases = {
        {"defaults", [](Simulation &) {}},
        {"wide field, fine bins",
         [](Simulation &s) {
             s.Period = 15;
             s.Speed = 22;
             s.TimeScale = 0.001;
         }},
        {"rotated inverted grating",
         [](Simulation &s) {
             s.StimulusType = stGrating;
             setAngle(s, 37);
             s.InvertedStimulus = 1;
             s.RadiusOfStimulus = 11.5;
             s.StimulusXOffset = -7.25;
         }},
        {"grating upright",
         [](Simulation &s) {
             s.StimulusType = stGrating;
             s.StimulusYOffset = 0;
         }},
        {"soma in the plane, disc of radius 0",
         [](Simulation &s) {
             s.DistanceToSoma = 0;
             s.RadiusOfStimulus = 0;
             s.StimulusYOffset = 0;
         }},
        {"soma in the plane, disc of radius 3",
         [](Simulation &s) {
             s.DistanceToSoma = 0;
             s.RadiusOfStimulus = 3;
             s.StimulusYOffset = 0;
         }},
        {"time scale 1", [](Simulation &s) { s.TimeScale = 1; }},
        {"disc outside the field",
         [](Simulation &s) {
             s.StimulusXOffset = 230;
             s.StimulusYOffset = 230;
             s.RadiusOfStimulus = 10;
         }},
        {"speed 0", [](Simulation &s) { s.Speed = 0; }},
        {"speed 0, soma in the plane",
         [](Simulation &s) {
             s.Speed = 0;
             s.DistanceToSoma = 0;
             s.StimulusYOffset = 0;
         }},
        {"period 0", [](Simulation &s) { s.Period = 0; }},
        {"tiny time scale", [](Simulation &s) { s.TimeScale = 1e-9; }},
        {"fractional distance to soma", [](Simulation &s) { s.DistanceToSoma = 18.7; }},
        {"inverted disc", [](Simulation &s) { s.InvertedStimulus = 1; }},
        {"negative speed and time scale",
         [](Simulation &s) {
             s.Speed = -11;
             s.TimeScale = -0.3;
         }},
        // Whole-number delays on every perfect-square ring and a whole-number
        // switch-off: bin times meet delays exactly in both phases.
        {"delays on the bin times",
         [](Simulation &s) {
             s.DistanceToSoma = 0;
             s.Speed = 1;
             s.Period = 100;
             s.TimeScale = 1;
             s.StimulusYOffset = 0;
         }},
        // Bin 1 falls exactly on the switch-off (the defaults' field, radius
        // 106): an on-phase bin holding every stimulated weight.
        {"switch-off on bin 1",
         [](Simulation &s) { s.TimeScale = 6 * (std::sqrt(106.0 * 106.0 + 18.0 * 18.0) / 11); }},
        // Bin 63's time equals the switch-off time while the quotient rounds
        // down to 62: bin 63 is an on-phase bin and its bar is yellow.
        {"bin time on the switch-off past SignalOffBin", [](Simulation &s) { s.TimeScale = 0.9308869302660165; }},
    };
    return cases;
}

// The production PSTH stage takes the sums ring by ring where it can and
// sorts otherwise. A LastOnValue of negative zero is one of the states the
// ring sums refuse (DelayOrder.h), and it changes no result: every run that
// computes a bin sets LastOnValue at bin 1 before anything reads it.
void forceSortingPath(Simulation &sim)
{
    sim.LastOnValue = -0.0;
}

// The experiment plot drawn from data of the case: the histogram's first
// entries as the means, the case's field radius as the radius.
void useBinsAsExperimentData(Simulation &sim)
{
    std::copy(sim.PSTHData.begin(), sim.PSTHData.end(), sim.ExperimentData.begin());
    sim.ExperimentData[0] = 0;
}

class ChainMatchesReference : public ::testing::TestWithParam<std::size_t> {};

// The straightforward chain runs once; the production stages run twice on the
// same parameters, once as they choose (the ring sums wherever they hold) and
// once with the sorting path forced, and both are held to it array by array
// and picture by picture.
TEST_P(ChainMatchesReference, StageByStage)
{
    using reference::arrayDifference;
    using reference::pictureDifference;
    using reference::valueDifference;
    test_support::ensureGuiApplication();
    const ChainCase &c = chainCases()[GetParam()];
    SCOPED_TRACE(c.name);

    Simulation slow = makeDefaultSimulation();
    c.setup(slow);
    forceSortingPath(slow);
    slow.PSTHInProgress = 1;
    reference::buildReceptiveField(slow, neuronTextsOf(slow));
    const Simulation slowField = slow;
    reference::buildStimulus(slow);
    const Simulation slowStimulus = slow;
    Notices slowNotices;
    reference::computePSTH(slow, slowNotices.notice());
    reference::drawPSTHPlot(slow);
    useBinsAsExperimentData(slow);
    reference::drawExperimentPlot(slow);

    for (const bool sorting : {false, true}) {
        SCOPED_TRACE(sorting ? "sorting path forced" : "path of the production's choice");
        Simulation fast = makeDefaultSimulation();
        c.setup(fast);
        if (sorting)
            forceSortingPath(fast);
        fast.PSTHInProgress = 1;
        // A run that computes no bin leaves LastOnValue as it found it.
        const double lastOnExpected = slow.PSTHEndBin >= 2 ? slow.LastOnValue : fast.LastOnValue;

        buildReceptiveField(fast, neuronTextsOf(fast));
        EXPECT_EQ(arrayDifference(fast.RadialProfile, slowField.RadialProfile), "") << "RadialProfile";
        EXPECT_EQ(arrayDifference(fast.DendriticDistance, slowField.DendriticDistance), "") << "DendriticDistance";
        EXPECT_EQ(arrayDifference(fast.SignalDelay, slowField.SignalDelay), "") << "SignalDelay, pixel order";
        EXPECT_EQ(arrayDifference(fast.ReceptiveFieldWeight, slowField.ReceptiveFieldWeight), "")
            << "ReceptiveFieldWeight";
        EXPECT_EQ(arrayDifference(fast.SecondaryWeight, slowField.SecondaryWeight), "") << "SecondaryWeight";
        EXPECT_EQ(fast.ScanRadius, slowField.ScanRadius);
        EXPECT_EQ(valueDifference(fast.MaxSignalDelay, slowField.MaxSignalDelay), "") << "MaxSignalDelay";
        EXPECT_EQ(pictureDifference(fast.ReceptiveFieldBitmap, slowField.ReceptiveFieldBitmap), "")
            << "ReceptiveFieldBitmap";

        buildStimulus(fast);
        EXPECT_EQ(arrayDifference(fast.StimulusMap, slowStimulus.StimulusMap), "") << "StimulusMap";
        EXPECT_EQ(pictureDifference(fast.StimulusBitmap, slowStimulus.StimulusBitmap), "") << "StimulusBitmap";

        Notices fastNotices;
        computePSTH(fast, fastNotices.notice());
        EXPECT_EQ(arrayDifference(fast.PSTHData, slow.PSTHData), "") << "PSTHData";
        EXPECT_EQ(fastNotices.messages, slowNotices.messages);
        EXPECT_EQ(valueDifference(fast.MinSignalDelay, slow.MinSignalDelay), "") << "MinSignalDelay";
        EXPECT_EQ(fast.FirstDelayedIndex, slow.FirstDelayedIndex);
        EXPECT_EQ(valueDifference(fast.LastOnValue, lastOnExpected), "") << "LastOnValue";
        EXPECT_EQ(fast.SignalOffBin, slow.SignalOffBin);
        EXPECT_EQ(fast.PSTHEndBin, slow.PSTHEndBin);
        EXPECT_EQ(fast.DelaysSorted, 1);
        if (sorting) {
            // Only the sorting path leaves the delays sorted and the sorted
            // copies behind; a difference here also means the path was not
            // taken.
            EXPECT_EQ(arrayDifference(fast.SignalDelay, slow.SignalDelay), "") << "SignalDelay, sorted";
            EXPECT_EQ(arrayDifference(fast.SortIndex, slow.SortIndex), "") << "SortIndex";
            EXPECT_EQ(arrayDifference(fast.SortedWeight, slow.SortedWeight), "") << "SortedWeight";
            EXPECT_EQ(arrayDifference(fast.SortedSecondaryWeight, slow.SortedSecondaryWeight), "")
                << "SortedSecondaryWeight";
            EXPECT_EQ(arrayDifference(fast.SortedStimulus, slow.SortedStimulus), "") << "SortedStimulus";
        }

        drawPSTHPlot(fast);
        EXPECT_EQ(pictureDifference(fast.PSTHBitmap, slow.PSTHBitmap), "") << "PSTHBitmap";
        EXPECT_EQ(fast.PlotLeft, slow.PlotLeft);
        useBinsAsExperimentData(fast);
        drawExperimentPlot(fast);
        EXPECT_EQ(pictureDifference(fast.ExperimentBitmap, slow.ExperimentBitmap), "") << "ExperimentBitmap";
        EXPECT_EQ(fast.ExperimentStepWidth, slow.ExperimentStepWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainMatchesReference, ::testing::Range<std::size_t>(0, chainCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t> &info) {
                             std::string name = chainCases()[info.param].name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });


TEST(Psth, DefaultsFollowTheWorkedExample)
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    Notices notices;
    runChainHeadless(sim, notices.notice());
    EXPECT_TRUE(notices.messages.empty());
    EXPECT_NEAR(sim.MaxSignalDelay, 9.7743, 1e-4);
    EXPECT_NEAR(sim.SignalOffTime, 58.646, 1e-3);
    EXPECT_NEAR(sim.PSTHEndTime, 117.29, 1e-2);
    EXPECT_EQ(sim.SignalOffBin, 195);
    EXPECT_EQ(sim.PSTHEndBin, 390);
    EXPECT_EQ(sim.PSTHData[0], 30);
    for (int j = 390; j < 1024; ++j)
        ASSERT_EQ(sim.PSTHData[j], 30) << j;
    EXPECT_NE(sim.PSTHData[50], 30);
    EXPECT_EQ(sim.LastOnValue + 30, sim.PSTHData[195]);
    // After a full off phase every weight has been taken away again.
    EXPECT_NEAR(sim.PSTHData[389], 30, 1e-9);
    EXPECT_EQ(sim.PSTHInProgress, 0);
    EXPECT_FALSE(sim.PSTHOutdated);
    EXPECT_EQ(sim.DelaysSorted, 1);
    EXPECT_GT(sim.MinSignalDelay, 18.0 / 11 - 1e-12);
}

TEST(Psth, StimulusMissingTheFieldGivesTheNoticeAndAFlatHistogram)
{
    test_support::ensureGuiApplication();
    const std::function<void(Simulation &)> setups[] = {
        [](Simulation &s) {
            s.StimulusXOffset = 230;
            s.StimulusYOffset = 230;
            s.RadiusOfStimulus = 10;
        },
        // The centre pixel has delay 0 when the soma lies in the plane.
        [](Simulation &s) {
            s.DistanceToSoma = 0;
            s.RadiusOfStimulus = 0;
            s.StimulusYOffset = 0;
        },
    };
    for (const auto &setup : setups) {
        Simulation sim = makeDefaultSimulation();
        setup(sim);
        Notices notices;
        runChainHeadless(sim, notices.notice());
        ASSERT_EQ(notices.messages.size(), 1u);
        EXPECT_EQ(notices.messages[0],
                  QStringLiteral("Error: stimulus does not cover the receptive field of neuron.\r\n"
                                 "Please create new stimulus which covers the receptive field of neuron."));
        EXPECT_EQ(sim.MinSignalDelay, 0);
        for (double bin : sim.PSTHData)
            ASSERT_EQ(bin, 30);
    }
}

// The field and stimulus of a parameter set, ready for the PSTH stage.
Simulation fieldAndStimulus(const std::function<void(Simulation &)> &setup)
{
    Simulation sim = makeDefaultSimulation();
    setup(sim);
    sim.PSTHInProgress = 1;
    buildReceptiveField(sim, neuronTextsOf(sim));
    buildStimulus(sim);
    return sim;
}

// Fields and arrays on both sides of what the ring sums can take (they hold
// for the first three): every one gives the straightforward result.
TEST(Psth, SumsEqualTheStraightforwardScanWhicheverWayTheyAreTaken)
{
    struct Case {
        const char *name;
        std::function<void(Simulation &)> parameters;
        std::function<void(Simulation &)> arrays;
    };
    const Case cases[] = {
        {"defaults", {}, {}},
        {"fractional distance to soma", [](Simulation &s) { s.DistanceToSoma = 18.7; }, {}},
        {"wide field, grating",
         [](Simulation &s) {
             s.Period = 15;
             s.Speed = 22;
             s.StimulusType = stGrating;
         },
         {}},
        {"speed 0", [](Simulation &s) { s.Speed = 0; }, {}},
        {"negative speed", [](Simulation &s) { s.Speed = -11; }, {}},
        {"a pixel half stimulated", {}, [](Simulation &s) { s.StimulusMap[250 * 500 + 220] = 0.5; }},
        {"one pixel of a ring weighted apart", {},
         [](Simulation &s) { s.ReceptiveFieldWeight[251 * 500 + 250] *= 1.5; }},
        {"LastOnValue negative zero", {}, [](Simulation &s) { s.LastOnValue = -0.0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Simulation fast = fieldAndStimulus(c.parameters ? c.parameters : [](Simulation &) {});
        if (c.arrays)
            c.arrays(fast);
        Simulation slow = fast;
        computePSTH(fast, nullptr);
        reference::computePSTH(slow, nullptr);
        EXPECT_EQ(reference::arrayDifference(fast.PSTHData, slow.PSTHData), "");
        EXPECT_EQ(reference::valueDifference(fast.MinSignalDelay, slow.MinSignalDelay), "");
        EXPECT_EQ(fast.FirstDelayedIndex, slow.FirstDelayedIndex);
        EXPECT_EQ(reference::valueDifference(fast.LastOnValue, slow.LastOnValue), "");
    }
}

// The off-phase value after every stimulated delay has arrived, term by term:
// lastOnValue less each stimulated weight in delay order.
double offPhaseTermByTerm(const Simulation &sim, double lastOnValue)
{
    std::vector<std::pair<double, double>> terms;  // delay, weight
    for (std::int32_t p = 0; p < sim.PixelCount; ++p)
        if (sim.StimulusMap[p] > 0 && sim.SignalDelay[p] > 0)
            terms.emplace_back(sim.SignalDelay[p], sim.ReceptiveFieldWeight[p] * sim.StimulusMap[p]);
    std::stable_sort(terms.begin(), terms.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    double value = lastOnValue;
    for (const auto &term : terms)
        value -= term.second;
    return value;
}

// The off phase continues its subtraction from one bin to the next; new
// arrays start it afresh, even from the same last on-phase value and with at
// least as many terms to take away.
TEST(Psth, OffPhaseStartsAfreshOnNewArrays)
{
    const Simulation offCentre = fieldAndStimulus([](Simulation &) {});
    const Simulation centred = fieldAndStimulus([](Simulation &s) {
        s.StimulusYOffset = 0;
        s.RadiusOfStimulus = 100;
    });
    const double lastOn = 1.5;
    const double everyDelay = 1e9;
    DelayOrder order;
    ASSERT_TRUE(order.prepare(offCentre));
    EXPECT_TRUE(sameBits(order.offValue(lastOn, everyDelay), offPhaseTermByTerm(offCentre, lastOn)));
    ASSERT_TRUE(order.prepare(centred));
    EXPECT_TRUE(sameBits(order.offValue(lastOn, everyDelay), offPhaseTermByTerm(centred, lastOn)));
}

// Arrays the ring sums cannot take: the sorting path must still give the
// straightforward result.
TEST(Psth, SortingPathMatchesTheStraightforwardScan)
{
    const std::function<void(Simulation &)> spoilers[] = {
        [](Simulation &s) {
            for (int y = 200; y < 260; ++y)
                s.StimulusMap[250 * 500 + y] = 0.5;
        },
        [](Simulation &s) { s.ReceptiveFieldWeight[251 * 500 + 250] *= 1.5; },
        // Two rings of different weight with one delay: their order decides
        // the rounding.
        [](Simulation &s) {
            for (int x = 0; x < 500; ++x)
                for (int y = 0; y < 500; ++y) {
                    const int r2 = (250 - x) * (250 - x) + (250 - y) * (250 - y);
                    if (r2 == 25 || r2 == 26)
                        s.SignalDelay[x * 500 + y] = 2.5;
                }
        },
    };
    for (const auto &spoil : spoilers) {
        Simulation fast = fieldAndStimulus([](Simulation &s) { s.StimulusYOffset = 5; });
        spoil(fast);
        Simulation slow = fast;
        computePSTH(fast, nullptr);
        reference::computePSTH(slow, nullptr);
        EXPECT_TRUE(sameBits(fast.PSTHData, slow.PSTHData));
        EXPECT_EQ(fast.SignalDelay, slow.SignalDelay);
        EXPECT_EQ(fast.SortIndex, slow.SortIndex);
        EXPECT_EQ(fast.FirstDelayedIndex, slow.FirstDelayedIndex);
    }
}

TEST(Psth, BinCountsOutsideTheIntegerRange)
{
    Simulation sim = fieldAndStimulus([](Simulation &s) { s.TimeScale = 1e-9; });
    computePSTH(sim, nullptr);
    EXPECT_EQ(sim.PSTHEndBin, 1024);
    EXPECT_EQ(sim.SignalOffBin, floorToInt(sim.SignalOffTime / 1e-9));

    // SignalOffBin rounds down, not toward zero: it is a settings value and
    // the range bars' maximum.
    struct Case {
        double timeScale;
        std::int32_t signalOffBin;
    };
    for (const Case c : {Case{0.0, 0}, Case{-0.3, -196}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        Simulation s = fieldAndStimulus([&](Simulation &x) { x.TimeScale = c.timeScale; });
        computePSTH(s, nullptr);
        EXPECT_EQ(s.SignalOffBin, c.signalOffBin) << c.timeScale;
        EXPECT_LE(s.PSTHEndBin, 1);
        for (double bin : s.PSTHData)
            ASSERT_EQ(bin, 30) << c.timeScale;
    }
    Simulation tiny = fieldAndStimulus([](Simulation &x) { x.TimeScale = -1e-12; });
    computePSTH(tiny, nullptr);
    EXPECT_LE(tiny.PSTHEndBin, 1);
    for (double bin : tiny.PSTHData)
        ASSERT_EQ(bin, 30);
}

struct AverageCase {
    int begin, end;
    double expected;  // NaN: expect NaN
};

class ExperimentAverage : public ::testing::TestWithParam<AverageCase> {};

TEST_P(ExperimentAverage, MeanOfTheBinsThatExist)
{
    const AverageCase c = GetParam();
    Simulation sim = makeDefaultSimulation();
    for (int j = 0; j < 1024; ++j)
        sim.PSTHData[j] = j * 0.5;
    sim.PSTHBegin = c.begin;
    sim.PSTHEnd = c.end;
    sim.ExperimentIndex = 7;
    storeExperimentAverage(sim);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(sim.ExperimentData[7]));
    } else {
        EXPECT_EQ(sim.ExperimentData[7], c.expected);
    }
    for (int i = 0; i < 1024; ++i) {
        if (i != 7) {
            ASSERT_EQ(sim.ExperimentData[i], 0.0);
        }
    }

    Simulation slow = sim;
    reference::storeExperimentAverage(slow);
    EXPECT_TRUE(sameBits(sim.ExperimentData[7], slow.ExperimentData[7]));
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Ranges, ExperimentAverage,
                         ::testing::Values(AverageCase{0, 30, 7.25}, AverageCase{10, 11, 5},
                                           AverageCase{5, 5, NaN}, AverageCase{30, 0, 0},
                                           // Beyond the last bin: bins 1000..1023.
                                           AverageCase{1000, 1100, 505.75},
                                           AverageCase{-10, 2, 0.25}, AverageCase{2000, 3000, NaN},
                                           AverageCase{-2147483647, 2147483647, 255.75}));

TEST(ExperimentAverageIndex, OutsideTheDataWritesNothing)
{
    Simulation sim = makeDefaultSimulation();
    std::fill(sim.PSTHData.begin(), sim.PSTHData.end(), 2.0);
    for (int index : {-1, 1024, 5000}) {
        sim.ExperimentIndex = index;
        storeExperimentAverage(sim);
        EXPECT_EQ(std::count(sim.ExperimentData.begin(), sim.ExperimentData.end(), 0.0), 1024);
    }
}

TEST(Psth, HeadlessChainInExperimentModeStoresTheAverageAndDrawsNothing)
{
    test_support::ensureGuiApplication();
    Simulation fast = makeDefaultSimulation();
    fast.DrawPSTH = false;
    fast.ExperimentIndex = 12;
    fast.PSTHBegin = 10;
    fast.PSTHEnd = 200;
    fast.PSTHBitmap.fill(Qt::blue);
    Simulation slow = fast;
    runChainHeadless(fast, nullptr);
    reference::runChain(slow, nullptr);
    EXPECT_TRUE(sameBits(fast.ExperimentData, slow.ExperimentData));
    EXPECT_NE(fast.ExperimentData[12], 0);
    EXPECT_EQ(fast.AveragingBinCount, 190);
    EXPECT_EQ(fast.PSTHBitmap.pixel(100, 100), qRgb(0, 0, 255));
    EXPECT_EQ(fast.PSTHInProgress, 0);
    EXPECT_FALSE(fast.PSTHOutdated);
}

} // namespace
} // namespace sorrelby
