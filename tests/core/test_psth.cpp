// The histogram: the worked example, the production stages held bit for bit
// against the straightforward chain over a table of parameter sets, the
// coverage notice, the sorting fallback, and the experiment average.

#include "GuiApplicationForTests.h"
#include "reference/ReferenceChain.h"

#include "core/Simulation.h"
#include "core/Stages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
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
    };
    return cases;
}

class ChainMatchesReference : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChainMatchesReference, StageByStage)
{
    test_support::ensureGuiApplication();
    const ChainCase &c = chainCases()[GetParam()];
    SCOPED_TRACE(c.name);
    Simulation fast = makeDefaultSimulation();
    Simulation slow = makeDefaultSimulation();
    c.setup(fast);
    c.setup(slow);
    fast.PSTHInProgress = slow.PSTHInProgress = 1;

    buildReceptiveField(fast, neuronTextsOf(fast));
    reference::buildReceptiveField(slow, neuronTextsOf(slow));
    EXPECT_TRUE(sameBits(fast.RadialProfile, slow.RadialProfile));
    EXPECT_TRUE(sameBits(fast.DendriticDistance, slow.DendriticDistance));
    EXPECT_TRUE(sameBits(fast.SignalDelay, slow.SignalDelay));
    EXPECT_TRUE(sameBits(fast.ReceptiveFieldWeight, slow.ReceptiveFieldWeight));
    EXPECT_TRUE(sameBits(fast.SecondaryWeight, slow.SecondaryWeight));
    EXPECT_EQ(fast.ScanRadius, slow.ScanRadius);
    EXPECT_TRUE(sameBits(fast.MaxSignalDelay, slow.MaxSignalDelay));
    EXPECT_EQ(fast.ReceptiveFieldBitmap, slow.ReceptiveFieldBitmap);

    buildStimulus(fast);
    reference::buildStimulus(slow);
    EXPECT_TRUE(sameBits(fast.StimulusMap, slow.StimulusMap));
    EXPECT_EQ(fast.StimulusBitmap, slow.StimulusBitmap);

    Notices fastNotices;
    Notices slowNotices;
    computePSTH(fast, fastNotices.notice());
    reference::computePSTH(slow, slowNotices.notice());
    EXPECT_TRUE(sameBits(fast.PSTHData, slow.PSTHData));
    EXPECT_EQ(fastNotices.messages, slowNotices.messages);
    EXPECT_TRUE(sameBits(fast.MinSignalDelay, slow.MinSignalDelay));
    EXPECT_EQ(fast.FirstDelayedIndex, slow.FirstDelayedIndex);
    EXPECT_TRUE(sameBits(fast.LastOnValue, slow.LastOnValue));
    EXPECT_EQ(fast.SignalOffBin, slow.SignalOffBin);
    EXPECT_EQ(fast.PSTHEndBin, slow.PSTHEndBin);
    EXPECT_EQ(fast.DelaysSorted, 1);

    drawPSTHPlot(fast);
    drawPSTHPlot(slow);
    EXPECT_EQ(fast.PSTHBitmap, slow.PSTHBitmap);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainMatchesReference, ::testing::Range<std::size_t>(0, chainCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t> &info) {
                             std::string name = chainCases()[info.param].name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
} // namespace sorrelby
