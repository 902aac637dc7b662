/*
 * Checks the state a default simulation starts in. The first test checks the 500 × 500 image,
 * which gives 250000 pixels, so every per-pixel array is that long and the four pictures are that
 * size. It also checks the dirty flags that later stages clear. The second test checks each
 * Default* value against its live parameter and a fixed number, so a default and its parameter
 * cannot drift apart.
 */
#include "core/Simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sorrelby;

namespace {

TEST(SimulationState, FreshWindowStateHasItsSizesAndArrays)
{
    const Simulation s = makeDefaultSimulation();
    EXPECT_EQ(s.ImageWidth, 500);
    EXPECT_EQ(s.ImageHeight, 500);
    EXPECT_EQ(s.PixelCount, 250000);
    for (const PixelArray<double> *array :
         {&s.DendriticDistance, &s.SignalDelay, &s.ReceptiveFieldWeight, &s.SecondaryWeight,
          &s.SortedWeight, &s.SortedSecondaryWeight, &s.SortedStimulus, &s.StimulusMap}) {
        EXPECT_EQ(array->size(), 250000u);
        // The signbit check matters because -0.0 compares equal to 0, so only this catches an
        // array filled with negative zeros.
        EXPECT_TRUE(std::all_of(array->begin(), array->end(), [](double v) { return v == 0 && !std::signbit(v); }));
    }
    EXPECT_EQ(s.SortIndex.size(), 250000u);
    EXPECT_TRUE(std::all_of(s.SortIndex.begin(), s.SortIndex.end(), [](std::int32_t v) { return v == 0; }));
    // RadialProfile holds 500 entries, the image's side length, not one per pixel like the arrays
    // above.
    EXPECT_EQ(s.RadialProfile.size(), 500u);
    EXPECT_EQ(s.PSTHLength, 1024);
    EXPECT_EQ(s.PSTHData.size(), 1024u);
    EXPECT_EQ(s.ExperimentLength, 1024);
    EXPECT_EQ(s.ExperimentData.size(), 1024u);

    for (const QImage *picture :
         {&s.ReceptiveFieldBitmap, &s.StimulusBitmap, &s.PSTHBitmap, &s.ExperimentBitmap}) {
        EXPECT_EQ(picture->size(), QSize(500, 500));
        EXPECT_EQ(picture->format(), QImage::Format_RGB888);
    }

    EXPECT_EQ(s.Initialized, 0);
    EXPECT_EQ(s.LinuxGraphicsEngine, geRawImage);
    EXPECT_TRUE(s.DrawPSTH);
    EXPECT_FALSE(s.StopExperimentRequested);
    EXPECT_TRUE(s.NeuronOutdated && s.StimulusOutdated && s.PSTHOutdated);
    EXPECT_EQ(s.PSTHInProgress, 0);
    EXPECT_EQ(s.DelaysSorted, 0);
}

TEST(SimulationState, DefaultsAndParametersStartEqual)
{
    const Simulation s = makeDefaultSimulation();
    // Integer and enum members are cast to double so one row type holds every default. EXPECT_EQ
    // compares these doubles exactly, so 0.05 and 0.3 must match the literals bit for bit.
    const struct {
        const char *name;
        double value;
        double parameter;
        double expected;
    } defaults[] = {
        {"RadiusOfReceptiveField", s.DefaultRadiusOfReceptiveField, s.RadiusOfReceptiveField, 106},
        {"ExponentialDecay", s.DefaultExponentialDecay, s.ExponentialDecay, 0.05},
        {"DistanceToSoma", s.DefaultDistanceToSoma, s.DistanceToSoma, 18},
        {"Speed", s.DefaultSpeed, s.Speed, 11},
        {"Period", s.DefaultPeriod, s.Period, 13},
        {"RadiusOfStimulus", s.DefaultRadiusOfStimulus, s.RadiusOfStimulus, 36},
        {"StimulusXOffset", s.DefaultStimulusXOffset, s.StimulusXOffset, 0},
        {"StimulusYOffset", s.DefaultStimulusYOffset, s.StimulusYOffset, 30},
        {"StimulusType", double(s.DefaultStimulusType), double(s.StimulusType), stCircular},
        {"StimulusRotationAngle", s.DefaultStimulusRotationAngle, s.StimulusRotationAngle, 0},
        {"InvertedStimulus", double(s.DefaultInvertedStimulus), double(s.InvertedStimulus), 0},
        {"ActivePageNumber", double(s.DefaultActivePageNumber), double(s.ActivePageNumber),
         pgReceptiveField},
        {"SpontaneousActivity", s.DefaultSpontaneousActivity, s.SpontaneousActivity, 30},
        {"TimeScale", s.DefaultTimeScale, s.TimeScale, 0.3},
        {"SignalOffBin", double(s.DefaultSignalOffBin), double(s.SignalOffBin), 0},
        {"PSTHBegin", double(s.DefaultPSTHBegin), double(s.PSTHBegin), 0},
        {"PSTHEnd", double(s.DefaultPSTHEnd), double(s.PSTHEnd), 30},
    };
    for (const auto &d : defaults) {
        // Without the trace a failure inside the loop would not say which row failed.
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.value, d.expected);
        EXPECT_EQ(d.parameter, d.expected);
    }
}

} // namespace
