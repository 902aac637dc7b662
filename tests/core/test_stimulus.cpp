// The stimulus stage: disc and grating maps, the rounding of the offsets,
// inversion, the lightened picture with both pixel writers.

#include "reference/Differences.h"
#include "reference/ReferenceChain.h"

#include "core/Simulation.h"
#include "core/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sorrelby {
namespace {

// StimulusMap is indexed x-major: each x owns a block of 500 y entries, so (250, 184) reads entry
// 250 * 500 + 184 = 125184.
double mapAt(const Simulation &sim, int x, int y)
{
    return sim.StimulusMap[x * 500 + y];
}

// A simulation with the default field built, ready for a stimulus.
Simulation withField(int engine = geRawImage)
{
    Simulation sim = makeDefaultSimulation();
    // The engine is set before the field is built, so both the field and any later stimulus run
    // under that engine.
    sim.LinuxGraphicsEngine = engine;
    buildReceptiveField(sim, neuronTextsOf(sim));
    return sim;
}

std::vector<std::pair<int, int>> stimulatedPixels(const Simulation &sim)
{
    // Pixels come out in x-then-y order, which is the order the expected vectors in the tests use.
    std::vector<std::pair<int, int>> pixels;
    for (int x = 0; x < 500; ++x)
        for (int y = 0; y < 500; ++y)
            if (mapAt(sim, x, y) > 0)
                pixels.emplace_back(x, y);
    return pixels;
}

TEST(Stimulus, DefaultDiscIncludesItsRim)
{
    Simulation sim = withField();
    buildStimulus(sim);
    // Centre (250, 220), radius 36.
    EXPECT_EQ(mapAt(sim, 250, 184), 1.0);
    // The centre is 250 + 0 across and 250 - 30 down. The rim at distance exactly 36 (y 184, y
    // 256, x 286) is stimulated, so the test is distance ≤ radius; one pixel further (183, 287) is
    // not.
    EXPECT_EQ(mapAt(sim, 250, 183), 0.0);
    EXPECT_EQ(mapAt(sim, 250, 256), 1.0);
    EXPECT_EQ(mapAt(sim, 286, 220), 1.0);
    EXPECT_EQ(mapAt(sim, 287, 220), 0.0);
    EXPECT_EQ(sim.StimulusBrightness, 200);
    // StripeWidth is twice the stimulus radius, 2 × 36.
    EXPECT_EQ(sim.StripeWidth, 72);
    // Building the stimulus clears its own dirty flag but marks the PSTH outdated and the delays
    // unsorted.
    EXPECT_FALSE(sim.StimulusOutdated);
    EXPECT_TRUE(sim.PSTHOutdated);
    EXPECT_EQ(sim.DelaysSorted, 0);
}

// Each case gives the two offsets and the one pixel that a zero-radius disc must light for them.
struct OffsetCase {
    double xOffset, yOffset;
    int centreX, centreY;
};

class StimulusCentre : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(StimulusCentre, OffsetsAreRoundedDown)
{
    const OffsetCase c = GetParam();
    Simulation sim = withField();
    sim.RadiusOfStimulus = 0;
    sim.StimulusXOffset = c.xOffset;
    sim.StimulusYOffset = c.yOffset;
    buildStimulus(sim);
    EXPECT_EQ(stimulatedPixels(sim), (std::vector<std::pair<int, int>>{{c.centreX, c.centreY}}));
}

// The centre is (250 + floor(x), 250 - floor(y)). So 10.7 gives 260, -10.5 floors to -11 and gives
// 239, 30.5 gives 220, and -0.5 floors to -1 and gives 251.
INSTANTIATE_TEST_SUITE_P(Offsets, StimulusCentre,
                         ::testing::Values(OffsetCase{10.7, 0, 260, 250}, OffsetCase{-10.5, 0, 239, 250},
                                           OffsetCase{0, 30.5, 250, 220}, OffsetCase{0, -0.5, 250, 251}));

// The stimulated runs of one row, as (first x, length).
std::vector<std::pair<int, int>> stimulatedRuns(const Simulation &sim, int y)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 500; ++x) {
        if (!(mapAt(sim, x, y) > 0))
            continue;
        // A pixel directly after the last run's end extends that run; any gap starts a new run.
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.emplace_back(x, 1);
    }
    return runs;
}

TEST(Stimulus, UprightGratingBandsIncludeTheirEvenEdges)
{
    Simulation sim = withField();
    sim.StimulusType = stGrating;
    sim.StimulusYOffset = 0;
    buildStimulus(sim);
    // Band 0 covers |u| <= 36, 73 columns, and so do the even bands beside
    // it; the unstimulated odd bands between them are 71 wide.
    const auto row = stimulatedRuns(sim, 100);
    // Band 0 spans 250 ± 36, columns 214..286. The next even bands sit 144 columns away (two
    // stripe widths), at 70..142 and 358..430. Bands at 250 ± 288 fall off the image.
    EXPECT_EQ(row, (std::vector<std::pair<int, int>>{{70, 73}, {214, 73}, {358, 73}}));
    // With no rotation the stripes are vertical, so every row must match row 100.
    for (int y = 0; y < 500; ++y)
        ASSERT_EQ(stimulatedRuns(sim, y), row) << y;

    sim.InvertedStimulus = 1;
    buildStimulus(sim);
    // Inverted, the edge of band 0 at 214 is now off, while 213 and 287, in the odd bands on
    // either side, are now on.
    EXPECT_EQ(mapAt(sim, 214, 10), 0.0);
    EXPECT_EQ(mapAt(sim, 213, 10), 1.0);
    EXPECT_EQ(mapAt(sim, 287, 10), 1.0);
}

TEST(Stimulus, InversionSwapsStimulatedAndUnstimulated)
{
    for (int type : {stCircular, stGrating}) {
        Simulation plain = withField();
        plain.StimulusType = type;
        plain.StimulusRotationAngle = 25;
        plain.StimulusRotationRadians = 25 * std::numbers::pi / 180;
        // The copy is taken before either build, so the two differ only in the inversion flag.
        Simulation inverted = plain;
        inverted.InvertedStimulus = 1;
        buildStimulus(plain);
        buildStimulus(inverted);
        for (std::size_t p = 0; p < plain.StimulusMap.size(); ++p)
            ASSERT_EQ(plain.StimulusMap[p] + inverted.StimulusMap[p], 1.0) << type << " " << p;
    }
}

TEST(Stimulus, RadiusZero)
{
    Simulation disc = withField();
    disc.RadiusOfStimulus = 0;
    buildStimulus(disc);
    EXPECT_EQ(stimulatedPixels(disc).size(), 1u);

    Simulation grating = withField();
    grating.RadiusOfStimulus = 0;
    grating.StimulusType = stGrating;
    buildStimulus(grating);
    // With radius zero a disc keeps only its centre pixel, while the grating stimulates all 250000
    // pixels and its inversion stimulates none.
    EXPECT_EQ(stimulatedPixels(grating).size(), 250000u);
    grating.InvertedStimulus = 1;
    buildStimulus(grating);
    EXPECT_TRUE(stimulatedPixels(grating).empty());
}

TEST(Stimulus, OtherStimulusTypeKeepsThePreviousMap)
{
    Simulation sim = withField();
    buildStimulus(sim);
    const PixelArray<double> disc = sim.StimulusMap;
    // Type 5 is neither disc nor grating: the map stays the default disc, and the new radius 90
    // has no effect.
    sim.StimulusType = 5;
    sim.RadiusOfStimulus = 90;
    buildStimulus(sim);
    EXPECT_EQ(sim.StimulusMap, disc);
    // Still drawn from that map: lightened inside the old disc only.
    EXPECT_NE(sim.StimulusBitmap.pixel(250, 220), sim.ReceptiveFieldBitmap.pixel(250, 220));
    // (250, 300) lies 80 below the old centre. That is outside the old radius 36 but inside 90, so
    // an unchanged pixel shows the new radius was not applied.
    EXPECT_EQ(sim.StimulusBitmap.pixel(250, 300), sim.ReceptiveFieldBitmap.pixel(250, 300));
}

TEST(Stimulus, StimulatedPixelsAreLightened)
{
    Simulation sim = withField();
    sim.RadiusOfStimulus = 120;
    sim.StimulusYOffset = 0;
    buildStimulus(sim);
    auto lightened = [](QRgb c) {
        // Lightening adds 200 to each channel, saturating at 255.
        return qRgb(std::min(qRed(c) + 200, 255), std::min(qGreen(c) + 200, 255), std::min(qBlue(c) + 200, 255));
    };
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 500; ++x) {
            const QRgb field = sim.ReceptiveFieldBitmap.pixel(x, y);
            ASSERT_EQ(sim.StimulusBitmap.pixel(x, y), mapAt(sim, x, y) > 0 ? lightened(field) : field) << x << "," << y;
        }
    }
    // Black outside the field, the blue edge, and a red pixel.
    EXPECT_EQ(sim.StimulusBitmap.pixel(250 + 115, 250), qRgb(200, 200, 200));
    // At distance 106 the field's blue edge gains 200 in red and green only.
    EXPECT_EQ(sim.StimulusBitmap.pixel(250 + 106, 250), qRgb(200, 200, 255));
    // At the centre the field pixel's green is already 255, so only red and blue rise to 200.
    EXPECT_EQ(sim.StimulusBitmap.pixel(250, 250), qRgb(200, 255, 200));
}

TEST(Stimulus, BothWritersDrawTheSamePicture)
{
    for (int type : {stCircular, stGrating}) {
        for (int inverted : {0, 1}) {
            Simulation raw = withField(geRawImage);
            Simulation canvas = withField(geCanvasPixels);
            for (Simulation *sim : {&raw, &canvas}) {
                sim->StimulusType = type;
                sim->InvertedStimulus = inverted;
                sim->RadiusOfStimulus = 17;
                // A fractional offset and a rotation make both writers handle non-integer
                // geometry.
                sim->StimulusXOffset = 40.2;
                sim->StimulusRotationRadians = 1.1;
                buildStimulus(*sim);
            }
            EXPECT_EQ(raw.StimulusMap, canvas.StimulusMap);
            EXPECT_EQ(raw.StimulusBitmap, canvas.StimulusBitmap) << type << " " << inverted;
        }
    }
}

TEST(Stimulus, CentreFarOffTheGridMatchesTheStraightforwardPass)
{
    struct Case {
        int type;
        double radius;
        double xOffset;
        double yOffset;
    };
    std::vector<Case> cases;
    // These offsets put the centre beyond, or near the edge of, the 32-bit int range. 1e300 is far
    // beyond any integer type.
    for (double offset : {3e9, -3e9, 1e300, -2147483000.0})
        for (int type : {stCircular, stGrating})
            cases.push_back({type, 36, offset, -offset});
    // Bands a few nanopixels wide, fifteen million pixels away: quotients
    // near 10^16, where every double is a whole and even number.
    cases.push_back({stGrating, 1.234567e-9, 1.5e7, 30});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " radius " << c.radius << " offset " << c.xOffset);
        Simulation fast = withField();
        fast.StimulusType = c.type;
        fast.RadiusOfStimulus = c.radius;
        fast.StimulusXOffset = c.xOffset;
        fast.StimulusYOffset = c.yOffset;
        fast.StimulusRotationRadians = 0.3;
        // Both copies start from the same state, and each difference helper returns an empty
        // string when its two inputs are equal.
        Simulation slow = fast;
        buildStimulus(fast);
        reference::buildStimulus(slow);
        EXPECT_EQ(reference::arrayDifference(fast.StimulusMap, slow.StimulusMap), "");
        EXPECT_EQ(reference::pictureDifference(fast.StimulusBitmap, slow.StimulusBitmap), "");
    }
}

TEST(Stimulus, ClearsThePsthOnlyWhenNoPsthRuns)
{
    for (int inProgress : {0, 1}) {
        Simulation sim = withField();
        sim.PSTHInProgress = inProgress;
        std::fill(sim.PSTHData.begin(), sim.PSTHData.end(), 3.0);
        sim.PSTHBitmap.fill(Qt::green);
        buildStimulus(sim);
        // Only with no PSTH in progress does building the stimulus reset the PSTH, zeroing its
        // data and whitening its picture. A running PSTH keeps the 3.0 fill and the green picture.
        EXPECT_EQ(sim.PSTHData[1023], inProgress ? 3.0 : 0.0);
        EXPECT_EQ(sim.PSTHBitmap.pixel(10, 10), inProgress ? qRgb(0, 255, 0) : qRgb(255, 255, 255));
    }
}

} // namespace
} // namespace sorrelby
