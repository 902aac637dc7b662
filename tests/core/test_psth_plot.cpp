// The PSTH plot: scale and baseline, bars, curve, markers, axes and labels.

#include "support/GuiApplication.h"
#include "reference/Differences.h"
#include "reference/ReferencePlots.h"

#include "core/NumberText.h"
#include "core/PlotPainting.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace sorrelby {
namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Silver = qRgb(192, 192, 192);

Simulation ranChain(const std::function<void(Simulation &)> &setup)
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    setup(sim);
    runChainHeadless(sim, nullptr);
    return sim;
}

bool anyOf(const QImage &picture, QRect area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.pixel(x, y) == colour)
                return true;
    return false;
}

// Some text in the area: glyphs are smoothed, so dark rather than black.
bool hasText(const QImage &picture, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST(PsthPlot, DefaultsDrawTheWorkedExample)
{
    const Simulation sim = ranChain([](Simulation &) {});
    const QImage &plot = sim.PSTHBitmap;
    EXPECT_EQ(sim.PlotMargin, 70);
    EXPECT_EQ(sim.PlotLeft, 35);
    EXPECT_EQ(sim.PlotHeight, 430);
    const PlotScale s = plotScale(sim.PSTHData, 430, 35);
    const int baseline = static_cast<int>(s.baseline);

    // Markers at the switch-off (bin 195) and the end (bin 390).
    EXPECT_EQ(plot.pixel(230, 5), Silver);
    EXPECT_EQ(plot.pixel(425, 5), Silver);
    EXPECT_EQ(numberText(roundToPowerOfTen(sim.SignalOffTime, -2)), "58.65");
    EXPECT_EQ(numberText(roundToPowerOfTen(sim.PSTHEndTime, -2)), "117.29");
    // Their labels start 15 pixels left of the line, 5 below the baseline,
    // with no box: the marker line shows between the glyphs.
    EXPECT_TRUE(hasText(plot, QRect(215, baseline + 5, 40, 16)));
    EXPECT_TRUE(hasText(plot, QRect(410, baseline + 5, 45, 16)));
    for (int y = baseline + 5; y < baseline + 20; ++y)
        EXPECT_NE(plot.pixel(230, y), White) << y;

    // Yellow bars while the stimulus is on (bins 1..195), gray after.
    for (int x = 36; x < 230; ++x)
        ASSERT_EQ(plot.pixel(x, baseline - 3), Yellow) << x;
    EXPECT_EQ(plot.pixel(231, baseline - 3), Gray);
    // (The arrow head of the time axis takes the last 20 columns.)
    for (int x = 426; x < 478; ++x)
        ASSERT_EQ(plot.pixel(x, baseline - 3), Gray) << x;
    // Bins 390 on hold the spontaneous activity: the curve runs flat there.
    const int flatRow = static_cast<int>(s.rowOf(30));
    for (int x = 426; x < 500; ++x)
        ASSERT_EQ(plot.pixel(x, flatRow), Black) << x;

    // The top label's white box covers the value axis.
    const int topRow = static_cast<int>(s.rowOf(s.top));
    EXPECT_EQ(topRow, 35);
    EXPECT_TRUE(anyOf(plot, QRect(35, topRow - 14, 1, 12), White));
    EXPECT_EQ(plot.pixel(35, topRow + 40), Black);
    EXPECT_EQ(plot.pixel(32, topRow), Black);  // tick
}

TEST(PsthPlot, FlatAtTheSpontaneousActivity)
{
    const Simulation sim = ranChain([](Simulation &s) {
        s.StimulusXOffset = 230;
        s.StimulusYOffset = 230;
        s.RadiusOfStimulus = 10;
    });
    const PlotScale s = plotScale(sim.PSTHData, 430, 35);
    EXPECT_EQ(s.top, 30);
    EXPECT_EQ(s.bottom, 0);
    EXPECT_EQ(s.scale, 430.0 / 30);
    EXPECT_EQ(s.baseline, 465);
    const QImage &plot = sim.PSTHBitmap;
    for (int x = 36; x < 500; ++x) {
        if (x == 230 || x == 425)
            continue;
        ASSERT_EQ(plot.pixel(x, 35), Black) << x;
        ASSERT_EQ(plot.pixel(x, 36), x <= 230 ? Yellow : Gray) << x;
        if (x < 478) {
            ASSERT_EQ(plot.pixel(x, 458), x <= 230 ? Yellow : Gray) << x;
        }
    }
    // Labels: "0" at the baseline, 30 at row 20, 0 at row 450.
    EXPECT_TRUE(hasText(plot, QRect(25, 450, 8, 14)));
    EXPECT_TRUE(hasText(plot, QRect(5, 20, 14, 14)));
    EXPECT_TRUE(hasText(plot, QRect(5, 450, 8, 14)));
    EXPECT_FALSE(hasText(plot, QRect(5, 300, 25, 100)));
}

TEST(PsthPlot, AllZeroIsTheFlatCase)
{
    const Simulation sim = ranChain([](Simulation &s) {
        s.SpontaneousActivity = 0;
        s.StimulusXOffset = 230;
        s.StimulusYOffset = 230;
    });
    const PlotScale s = plotScale(sim.PSTHData, 430, 35);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.baseline, 460);
    EXPECT_TRUE(hasText(sim.PSTHBitmap, QRect(25, 445, 8, 14)));
    EXPECT_TRUE(hasText(sim.PSTHBitmap, QRect(5, 445, 8, 14)));
    // Texts hang below and to the right of their points.
    EXPECT_FALSE(hasText(sim.PSTHBitmap, QRect(25, 425, 8, 20)));
    EXPECT_FALSE(hasText(sim.PSTHBitmap, QRect(15, 445, 9, 14)));
    EXPECT_EQ(sim.PSTHBitmap.pixel(300, 200), White);
}

TEST(PsthPlot, ScaleTakesEveryBinAndRoundsDown)
{
    std::vector<double> bins(1024, 10.0);
    bins[0] = 100;  // not drawn, still the top
    bins[900] = -20;
    const PlotScale s = plotScale(bins, 430, 35);
    EXPECT_EQ(s.top, 100);
    EXPECT_EQ(s.bottom, -20);
    EXPECT_EQ(s.scale, 430.0 / 120);
    EXPECT_EQ(s.baseline, floorToInt(430.0 / 120 * 100) + 35);
    // A value just below 0 lies one row below the baseline.
    EXPECT_EQ(s.rowOf(-1e-9), s.baseline + 1);
    EXPECT_EQ(s.rowOf(0), s.baseline);
    EXPECT_EQ(numberText(roundToPowerOfTen(12.345678, -4)), "12.3457");

    std::vector<double> positive(1024, 4.0);
    EXPECT_EQ(plotScale(positive, 430, 35).bottom, 0);
    std::vector<double> nans(1024, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(plotScale(nans, 430, 35).baseline, 460);
}

// Bins that are not finite or huge, and markers far beyond the picture: the
// plot is drawn without failing, and exactly as the straightforward drawing
// puts it.
TEST(PsthPlot, BinsThatAreNotFiniteDrawWithoutFailing)
{
    test_support::ensureGuiApplication();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> cases = {
        {30, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 5},
        {inf, inf},
        {-inf, 1e-300},
        {1e6, 1e6 + 1e-9},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Simulation sim = makeDefaultSimulation();
        for (int j = 0; j < 1024; ++j)
            sim.PSTHData[j] = cases[i][j % cases[i].size()];
        sim.SignalOffTime = inf;
        sim.SignalOffBin = std::numeric_limits<int>::max();
        sim.PSTHEndBin = std::numeric_limits<int>::min();
        Simulation expected = sim;
        drawPSTHPlot(sim);
        reference::drawPSTHPlot(expected);
        EXPECT_EQ(reference::pictureDifference(sim.PSTHBitmap, expected.PSTHBitmap), "");
        EXPECT_EQ(sim.PlotLeft, 35);
    }
}

} // namespace
} // namespace sorrelby
