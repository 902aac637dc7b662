#include "core/Experiment.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "core/Stages.h"
#include "reference/Differences.h"
#include "reference/ReferenceExperiment.h"
#include "reference/ReferencePlots.h"
#include "support/GuiApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace sorrelby {
namespace {

const CoverageNotice noNotice = [](const QString &) {};

// A simulation with its parameters changed as a test needs, after one run of
// the whole chain (as the window's start-up leaves it): the field radius is
// the one the parameters give.
Simulation preparedSimulation(const std::function<void(Simulation &)> &change = {})
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    if (change)
        change(sim);
    runChainHeadless(sim, noNotice);
    return sim;
}

// The default parameters, swept once for every test that reads the result.
const Simulation &defaultSweep()
{
    static const Simulation sim = [] {
        Simulation s = preparedSimulation();
        runExperimentSweepHeadless(s, noNotice);
        return s;
    }();
    return sim;
}

// Where the plot puts the value 0 and how many pixels one unit takes.
struct ValueScale {
    double scale;
    int baseline;
    int rowOf(double value) const { return baseline - int(std::floor(value * scale)); }
};
ValueScale valueScaleOf(const std::vector<double> &data)
{
    const double largest = *std::max_element(data.begin(), data.end());
    const double smallest = std::min(0.0, *std::min_element(data.begin(), data.end()));
    const double scale = 430 / (largest - smallest);
    return {scale, int(std::floor(scale * largest)) + 35};
}

int xOfRadius(const Simulation &sim, int radius)
{
    return int(std::floor(radius * sim.ExperimentXScale)) + 35;
}

TEST(ExperimentSteps, LoopTestAndProgress)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double fieldRadius;
        int position;
        bool stop;
        bool continues;
        int progress;
    };
    const Case cases[] = {
        {106, 0, false, true, 0},
        {106, 1, false, true, 0},
        {106, 105, false, true, 99},
        {106, 106, false, false, 100},
        {106, 3, true, false, 2},
        {0, 0, false, false, 0},      // 0 / 0 is NaN: progress 0
        {nan, 0, false, false, 0},
        {2.5, 2, false, true, 80},
        // 97 x 100 / 194 is exactly 50; taken as 97 x (100 / 194) it is not.
        {194, 97, false, true, 50},
    };
    Simulation sim = makeDefaultSimulation();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.fieldRadius << " position " << c.position);
        sim.RadiusOfReceptiveField = c.fieldRadius;
        sim.StopExperimentRequested = c.stop;
        EXPECT_EQ(experimentContinues(sim, c.position), c.continues);
        EXPECT_EQ(experimentProgress(sim, c.position), c.progress);
    }
}

TEST(ExperimentSteps, TableRowsStopBelowTheFieldRadiusAndInsideTheData)
{
    Simulation sim = makeDefaultSimulation();
    for (int i = 0; i < sim.ExperimentLength; ++i)
        sim.ExperimentData[i] = i + 0.5;
    struct Case {
        double fieldRadius;
        int rows;
    };
    for (Case c : {Case{0, 0}, Case{std::nan(""), 0}, Case{2.5, 1}, Case{106, 105}, Case{5000, 1023}}) {
        sim.RadiusOfReceptiveField = c.fieldRadius;
        const auto rows = experimentTableRows(sim);
        ASSERT_EQ(int(rows.size()), c.rows) << "radius " << c.fieldRadius;
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(rows[i].row, i + 1);
            EXPECT_EQ(rows[i].radius, QString::number(i + 1));
            EXPECT_EQ(rows[i].average, numberText(i + 1.5));
        }
    }
}

// Default parameters: field radius 106, radii 0 to 105, one entry each.
TEST(ExperimentSweep, DefaultsStepThroughEveryRadiusBelowTheField)
{
    const Simulation &sim = defaultSweep();
    EXPECT_EQ(sim.RadiusOfReceptiveField, 106);
    EXPECT_EQ(sim.ExperimentIndex, 106);
    EXPECT_EQ(sim.RadiusOfStimulus, 106);
    for (int i = 0; i < sim.ExperimentLength; ++i)
        ASSERT_EQ(sim.ExperimentData[i] != 0, i < 106) << "entry " << i;
    EXPECT_TRUE(sim.DrawPSTH);
    EXPECT_FALSE(sim.StopExperimentRequested);
    EXPECT_EQ(sim.StimulusXOffset, 0);
    EXPECT_EQ(sim.StimulusYOffset, 0);
    EXPECT_FALSE(sim.PSTHOutdated);
    EXPECT_EQ(experimentTableRows(sim).size(), 105u);
}

// The curve's points where no label covers them; radius 98 is the last one
// inside the picture (x = 497), radius 99 falls at x = 501.
TEST(ExperimentSweep, DefaultsPlotCurvePoints)
{
    const Simulation &sim = defaultSweep();
    const ValueScale values = valueScaleOf(sim.ExperimentData);
    EXPECT_EQ(xOfRadius(sim, 98), 497);
    EXPECT_EQ(xOfRadius(sim, 99), 501);
    for (int j = 20; j <= 98; ++j) {
        const int y = values.rowOf(sim.ExperimentData[j]);
        EXPECT_EQ(sim.ExperimentBitmap.pixelColor(xOfRadius(sim, j), y), QColor(Qt::black)) << "radius " << j;
    }
}

// The production sweep against the sweep written out over the straightforward
// chain: every entry to the bit, the same number of steps.
TEST(ExperimentSweep, AveragesEqualTheStraightforwardSweepBitForBit)
{
    struct Case {
        const char *name;
        std::function<void(Simulation &)> change;
    };
    const Case cases[] = {
        {"defaults", {}},
        {"period 15, speed 22, time scale 0.001",
         [](Simulation &s) {
             s.Period = 15;
             s.Speed = 22;
             s.TimeScale = 0.001;
         }},
        {"inverted grating", [](Simulation &s) {
             s.StimulusType = stGrating;
             s.InvertedStimulus = 1;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Simulation production = preparedSimulation(c.change);
        Simulation literal = preparedSimulation(c.change);
        const int stimulusType = production.StimulusType;
        const int inverted = production.InvertedStimulus;
        runExperimentSweepHeadless(production, noNotice);
        reference::runExperimentSweep(literal, noNotice);
        EXPECT_EQ(reference::arrayDifference(production.ExperimentData, literal.ExperimentData), "");
        EXPECT_EQ(production.ExperimentIndex, literal.ExperimentIndex);
        reference::drawExperimentPlot(literal);
        EXPECT_EQ(reference::pictureDifference(production.ExperimentBitmap, literal.ExperimentBitmap), "");
        EXPECT_EQ(production.RadiusOfStimulus, literal.RadiusOfStimulus);
        EXPECT_EQ(production.StimulusType, stimulusType);
        EXPECT_EQ(production.InvertedStimulus, inverted);
    }
}

// A stop requested between the steps, the way the window's run uses the
// pieces: entries 0 to k filled, the rest 0, the radius one past k, and the
// curve on the baseline from radius k + 1 on.
TEST(ExperimentSweep, StopBetweenStepsKeepsTheEntriesComputedSoFar)
{
    const int k = 40;
    Simulation sim = preparedSimulation();
    beginExperiment(sim);
    int position = 0;
    sim.RadiusOfStimulus = position;
    while (experimentContinues(sim, position)) {
        runChainHeadless(sim, noNotice);
        if (position == k)
            sim.StopExperimentRequested = true;
        position += 1;
        sim.RadiusOfStimulus = position;
        advanceExperimentIndex(sim);
    }
    finishExperimentSweep(sim);
    EXPECT_FALSE(sim.StopExperimentRequested);
    EXPECT_EQ(sim.ExperimentIndex, k + 1);
    EXPECT_EQ(sim.RadiusOfStimulus, k + 1);

    const std::vector<double> &full = defaultSweep().ExperimentData;
    for (int i = 0; i < sim.ExperimentLength; ++i)
        ASSERT_EQ(sim.ExperimentData[i], i <= k ? full[i] : 0.0) << "entry " << i;

    const auto rows = experimentTableRows(sim);
    ASSERT_EQ(rows.size(), 105u);
    EXPECT_EQ(rows[k].average, "0");

    // Past the stop the curve runs on the baseline, not through the means of
    // the full sweep.
    drawExperimentPlot(sim);
    const ValueScale values = valueScaleOf(sim.ExperimentData);
    int checked = 0;
    for (int j = k + 2; j <= 98; ++j) {
        const int y = values.rowOf(full[j]);
        if (std::abs(y - values.baseline) <= 2)
            continue;
        EXPECT_EQ(sim.ExperimentBitmap.pixelColor(xOfRadius(sim, j), y), QColor(Qt::white)) << "radius " << j;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// With no distance to the soma the centre pixel has no delay, so the disc of
// radius 0 covers nothing with a delay: the coverage notice comes in the first
// step, and a stop requested from it ends the sweep after that step.
TEST(ExperimentSweep, StopRequestedInsideTheFirstStep)
{
    Simulation sim = preparedSimulation([](Simulation &s) { s.DistanceToSoma = 0; });
    int notices = 0;
    runExperimentSweepHeadless(sim, [&](const QString &message) {
        EXPECT_EQ(message, CoverageMessage);
        ++notices;
        sim.StopExperimentRequested = true;
    });
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(sim.ExperimentIndex, 1);
    EXPECT_EQ(sim.RadiusOfStimulus, 1);
    EXPECT_EQ(sim.ExperimentData[0], sim.SpontaneousActivity);
    for (int i = 1; i < sim.ExperimentLength; ++i)
        ASSERT_EQ(sim.ExperimentData[i], 0.0) << "entry " << i;
    EXPECT_FALSE(sim.StopExperimentRequested);
    EXPECT_TRUE(sim.DrawPSTH);
}

// Period 15 and speed 26 give a field radius of 0: no step runs, every entry
// stays 0 and the plot is the flat line on row 460.
TEST(ExperimentSweep, FieldRadiusZeroRunsNoStep)
{
    Simulation sim = preparedSimulation([](Simulation &s) {
        s.Period = 15;
        s.Speed = 26;
    });
    ASSERT_EQ(sim.RadiusOfReceptiveField, 0);
    sim.ExperimentData.assign(sim.ExperimentLength, 7.0);
    runExperimentSweepHeadless(sim, noNotice);
    EXPECT_EQ(sim.ExperimentIndex, 0);
    EXPECT_EQ(sim.RadiusOfStimulus, 0);
    for (double entry : sim.ExperimentData)
        ASSERT_EQ(entry, 0.0);
    EXPECT_TRUE(experimentTableRows(sim).empty());
    for (int x = 41; x < sim.ImageWidth; ++x)
        ASSERT_EQ(sim.ExperimentBitmap.pixelColor(x, 460), QColor(Qt::black)) << "x " << x;
}

} // namespace
} // namespace sorrelby
