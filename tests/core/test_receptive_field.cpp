// The receptive-field stage: the radius of the field, the per-pixel arrays,
// the colours and the edge ring, both pixel writers, the PSTH clearing and a
// text that does not read as a number.

#include "core/ConvertError.h"
#include "core/FieldColour.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sorrelby {
namespace {

// Centre pixel of the 500 by 500 grid; every radius in these tests is measured from it.
constexpr int Centre = 250;

// Pixels are stored column-major by x, so one step in y is one element and one step in x is 500.
// For example, (251, 250) is index 125750.
int pixelIndex(int x, int y)
{
    return x * 500 + y;
}

// Builds a field from the defaults. The three values are passed as texts in the order distance to
// soma, speed, period, which is the order buildReceptiveField reads them. The engine value picks
// the pixel writer, with the raw writer as the default.
Simulation builtField(double distanceToSoma, double speed, double period, int engine = geRawImage)
{
    Simulation sim = makeDefaultSimulation();
    sim.LinuxGraphicsEngine = engine;
    buildReceptiveField(sim, {numberText(distanceToSoma), numberText(speed), numberText(period)});
    return sim;
}

// The expected scan radius for one set of distance to soma, speed and period.
struct RadiusCase {
    double distanceToSoma, speed, period;
    double scanRadius;
};

class FieldRadius : public ::testing::TestWithParam<RadiusCase> {};

// The radius found must also be the field's radius. The largest dendritic distance is the
// hypotenuse of radius and soma distance, and the largest delay is that distance over the speed.
// For the defaults, sqrt(106² + 18²) = sqrt(11560) ≈ 107.52, and 107.52 / 11 ≈ 9.7743.
TEST_P(FieldRadius, IsTheThirdSignChangeOfTheProfile)
{
    const RadiusCase c = GetParam();
    const Simulation sim = builtField(c.distanceToSoma, c.speed, c.period);
    EXPECT_EQ(sim.ScanRadius, c.scanRadius);
    EXPECT_EQ(sim.RadiusOfReceptiveField, c.scanRadius);
    EXPECT_EQ(sim.MaxDendriticDistance, std::sqrt(c.scanRadius * c.scanRadius + c.distanceToSoma * c.distanceToSoma));
    // With speed 0 the radius is 0, so 18 / 0 gives infinity on both sides and the equality still
    // holds.
    EXPECT_EQ(sim.MaxSignalDelay, sim.MaxDendriticDistance / c.speed);
}

INSTANTIATE_TEST_SUITE_P(Parameters, FieldRadius,
                         ::testing::Values(RadiusCase{18, 11, 13, 106}, RadiusCase{0, 11, 13, 108},
                                           // Second zero beyond the grid's half-width.
                                           RadiusCase{18, 26, 15, 0},
                                           // Speed or period 0: every profile value NaN.
                                           RadiusCase{18, 0, 13, 0}, RadiusCase{18, 11, 0, 0}));

TEST(ReceptiveField, DefaultsGiveTheDocumentedValues)
{
    const Simulation sim = builtField(18, 11, 13);
    EXPECT_EQ(sim.MaxDendriticDistance, std::sqrt(11560.0));
    EXPECT_NEAR(sim.MaxSignalDelay, 9.774313, 1e-6);
    EXPECT_FALSE(sim.NeuronOutdated);
    EXPECT_TRUE(sim.StimulusOutdated);
    EXPECT_TRUE(sim.PSTHOutdated);
    // A fresh build leaves the delays marked unsorted, so the PSTH stage cannot reuse an earlier
    // sort.
    EXPECT_EQ(sim.DelaysSorted, 0);

    // The centre pixel, a pixel on the edge (inside) and one just beyond it.
    const double k = 2 * M_PI / 143;
    const int centre = pixelIndex(Centre, Centre);
    EXPECT_EQ(sim.DendriticDistance[centre], 18);
    EXPECT_EQ(sim.SignalDelay[centre], 18.0 / 11);
    // The weight is a cosine of the distance damped by exp(-0.05 × distance); at the centre the
    // distance is 18.
    EXPECT_EQ(sim.ReceptiveFieldWeight[centre], std::cos(k * 18) * std::exp(-18 * 0.05));
    // The secondary weight damps the primary weight once more by exp(-0.1 × distance), which is
    // exp(-1.8) at the centre.
    EXPECT_EQ(sim.SecondaryWeight[centre], std::exp(-2 * 18 * 0.05) * sim.ReceptiveFieldWeight[centre]);
    // The last pixel inside on the x axis lies exactly at the largest dendritic distance,
    // sqrt(106² + 18²).
    EXPECT_EQ(sim.DendriticDistance[pixelIndex(Centre + 106, Centre)], std::sqrt(106.0 * 106 + 324));
    const int beyond = pixelIndex(Centre + 107, Centre);
    // Outside the field the distance is -1 and the delay and both weights are 0.
    EXPECT_EQ(sim.DendriticDistance[beyond], -1);
    EXPECT_EQ(sim.SignalDelay[beyond], 0);
    EXPECT_EQ(sim.ReceptiveFieldWeight[beyond], 0);
    EXPECT_EQ(sim.SecondaryWeight[beyond], 0);
}

TEST(ReceptiveField, ColoursFollowTheWeight)
{
    // Positive weights give green and negative weights give red, with intensity floor(2550 × |w|)
    // capped at 255. Worked values: 0.05 gives 127.5, shown as 127; -0.02 gives 51; -0.0001 gives
    // 0.255, which is black; 0.1 and above saturate at 255.
    auto same = [](Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    EXPECT_TRUE(same(fieldColour(0.05), {0, 127, 0}));
    EXPECT_TRUE(same(fieldColour(-0.02), {51, 0, 0}));
    EXPECT_TRUE(same(fieldColour(-0.0001), {0, 0, 0}));
    EXPECT_TRUE(same(fieldColour(0.1), {0, 255, 0}));
    EXPECT_TRUE(same(fieldColour(3), {0, 255, 0}));
    EXPECT_TRUE(same(fieldColour(-0.7), {255, 0, 0}));
    EXPECT_TRUE(same(fieldColour(0), {0, 0, 0}));
    EXPECT_TRUE(same(fieldColour(std::numeric_limits<double>::quiet_NaN()), {0, 0, 0}));
}

// Every pixel: the edge ring blue, any other pixel green for a positive
// weight and red for a negative one, with intensity 2550 x |weight| rounded
// down and capped at 255; black where the weight is 0 or not a number.
void expectFieldPicture(const Simulation &sim)
{
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 500; ++x) {
            const double r = std::sqrt(double((Centre - x) * (Centre - x) + (Centre - y) * (Centre - y)));
            const double w = sim.ReceptiveFieldWeight[pixelIndex(x, y)];
            // NaN gets intensity 0, so it is black like a zero weight. The cap keeps weights of
            // 0.1 and above at 255.
            const int intensity = std::isnan(w) ? 0 : int(std::floor(255 * std::min(1.0, 10 * std::fabs(w))));
            // A zero weight falls to the red branch with intensity 0, which is still black.
            QRgb expected = w > 0 ? qRgb(0, intensity, 0) : qRgb(intensity, 0, 0);
            // The ring takes every pixel within one pixel of ScanRadius and overrides the weight
            // colour. This applies inside and outside the field alike.
            if (std::fabs(r - sim.ScanRadius) <= 1)
                expected = qRgb(0, 0, 255);
            ASSERT_EQ(sim.ReceptiveFieldBitmap.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(ReceptiveField, PictureAndEdgeRing)
{
    const Simulation sim = builtField(18, 11, 13);
    expectFieldPicture(sim);
    // The edge straddles the radius: inside at 106, outside but blue at 107.
    EXPECT_EQ(sim.ReceptiveFieldBitmap.pixel(Centre + 106, Centre), qRgb(0, 0, 255));
    // Pixel 107 is outside the field but within 1 of radius 106, so it is blue. Pixel 108 is 2
    // away and has weight 0, so it is black.
    EXPECT_EQ(sim.ReceptiveFieldBitmap.pixel(Centre + 107, Centre), qRgb(0, 0, 255));
    EXPECT_EQ(sim.ReceptiveFieldBitmap.pixel(Centre + 108, Centre), qRgb(0, 0, 0));
}

TEST(ReceptiveField, FieldOfOnePixel)
{
    // A scan radius of 0 leaves only the centre pixel in the field, so the largest distance is the
    // soma distance itself.
    const Simulation sim = builtField(18, 26, 15);
    EXPECT_EQ(sim.MaxDendriticDistance, 18);
    for (int x = 0; x < 500; ++x)
        for (int y = 0; y < 500; ++y)
            ASSERT_EQ(sim.DendriticDistance[pixelIndex(x, y)], x == Centre && y == Centre ? 18.0 : -1.0);
    // The ring is the centre and its four direct neighbours.
    int blue = 0;
    for (int x = 0; x < 500; ++x)
        for (int y = 0; y < 500; ++y)
            blue += sim.ReceptiveFieldBitmap.pixel(x, y) == qRgb(0, 0, 255);
    // The ring |r - 0| ≤ 1 holds the centre and the four pixels at distance 1. The diagonal pixels
    // at sqrt(2) fall outside it.
    EXPECT_EQ(blue, 5);
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_EQ(sim.ReceptiveFieldBitmap.pixel(Centre + dx, Centre + dy), qRgb(0, 0, 255));
}

TEST(ReceptiveField, BothWritersDrawTheSamePicture)
{
    // The cases include period 0, whose profile is all NaN, and the one-pixel field. Both writers
    // must agree on these edges too.
    const struct {
        double distanceToSoma, speed, period;
    } cases[] = {{18, 11, 13}, {0, 11, 13}, {18, 26, 15}, {18, 11, 0}, {5, 4, 9}};
    for (const auto &c : cases) {
        const Simulation raw = builtField(c.distanceToSoma, c.speed, c.period, geRawImage);
        const Simulation canvas = builtField(c.distanceToSoma, c.speed, c.period, geCanvasPixels);
        EXPECT_EQ(raw.ReceptiveFieldBitmap, canvas.ReceptiveFieldBitmap) << c.distanceToSoma << " " << c.period;
        // The weights must match bit for bit, not just compare equal, so both writers compute them
        // the same way.
        EXPECT_EQ(std::memcmp(raw.ReceptiveFieldWeight.data(), canvas.ReceptiveFieldWeight.data(),
                              raw.ReceptiveFieldWeight.size() * sizeof(double)),
                  0);
    }
    // Any value other than 2 means the raw writer.
    EXPECT_EQ(builtField(5, 4, 9, 7).ReceptiveFieldBitmap, builtField(5, 4, 9, geCanvasPixels).ReceptiveFieldBitmap);
    // The canvas writer must also meet the per-pixel rule, not just agree with the raw writer.
    expectFieldPicture(builtField(5, 4, 9, geCanvasPixels));
}

// The build clears the bins to 0 and the PSTH picture to white only when no PSTH run is under way.
// During a run, the bins and the picture are left as they were.
TEST(ReceptiveField, ClearsThePsthOnlyWhenNoPsthRuns)
{
    for (int inProgress : {0, 1}) {
        Simulation sim = makeDefaultSimulation();
        sim.PSTHInProgress = inProgress;
        std::fill(sim.PSTHData.begin(), sim.PSTHData.end(), 7.0);
        sim.PSTHBitmap.fill(Qt::red);
        buildReceptiveField(sim, neuronTextsOf(sim));
        const double bin = inProgress ? 7.0 : 0.0;
        const QRgb colour = inProgress ? qRgb(255, 0, 0) : qRgb(255, 255, 255);
        EXPECT_EQ(std::count(sim.PSTHData.begin(), sim.PSTHData.end(), bin), 1024) << inProgress;
        EXPECT_EQ(sim.PSTHBitmap.pixel(0, 0), colour);
        EXPECT_EQ(sim.PSTHBitmap.pixel(499, 499), colour);
    }
}

// The texts are read in order, and each value is stored as soon as it reads. "20" is stored before
// "abc" throws, and nothing after the failing text changes: no arrays, pictures or flags.
TEST(ReceptiveField, TextThatIsNotANumberChangesNothingAfterIt)
{
    Simulation sim = makeDefaultSimulation();
    buildReceptiveField(sim, neuronTextsOf(sim));
    std::fill(sim.PSTHData.begin(), sim.PSTHData.end(), 5.0);
    sim.StimulusOutdated = false;
    sim.PSTHOutdated = false;
    const Simulation before = sim;

    try {
        buildReceptiveField(sim, {"20", "abc", "14"});
        FAIL() << "no ConvertError";
    } catch (const ConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"abc\" is an invalid float"));
    }
    EXPECT_EQ(sim.DistanceToSoma, 20);
    EXPECT_EQ(sim.Speed, before.Speed);
    EXPECT_EQ(sim.Period, before.Period);
    EXPECT_EQ(sim.ScanRadius, before.ScanRadius);
    EXPECT_EQ(sim.MaxSignalDelay, before.MaxSignalDelay);
    EXPECT_EQ(sim.DendriticDistance, before.DendriticDistance);
    EXPECT_EQ(sim.SignalDelay, before.SignalDelay);
    EXPECT_EQ(sim.ReceptiveFieldWeight, before.ReceptiveFieldWeight);
    EXPECT_EQ(sim.RadialProfile, before.RadialProfile);
    EXPECT_EQ(sim.ReceptiveFieldBitmap, before.ReceptiveFieldBitmap);
    EXPECT_EQ(sim.PSTHData, before.PSTHData);
    EXPECT_EQ(sim.PSTHBitmap, before.PSTHBitmap);
    EXPECT_EQ(sim.NeuronOutdated, before.NeuronOutdated);
    // A failed build must not mark the later stages outdated, even though one value has already
    // changed.
    EXPECT_FALSE(sim.StimulusOutdated);
    EXPECT_FALSE(sim.PSTHOutdated);

    // An empty text also fails to read as a number.
    EXPECT_THROW(buildReceptiveField(sim, {"", "11", "13"}), ConvertError);
}

// A second build on its own output must reproduce both weight arrays and the picture exactly.
TEST(ReceptiveField, RunningTwiceGivesTheSameResult)
{
    Simulation sim = builtField(7.5, 9, 11);
    const Simulation first = sim;
    buildReceptiveField(sim, neuronTextsOf(sim));
    EXPECT_EQ(sim.ReceptiveFieldWeight, first.ReceptiveFieldWeight);
    EXPECT_EQ(sim.SecondaryWeight, first.SecondaryWeight);
    EXPECT_EQ(sim.ReceptiveFieldBitmap, first.ReceptiveFieldBitmap);
}

// A narrow field built over a wide one, on the same state, leaves nothing of
// the wide one behind: arrays and picture equal a fresh build.
TEST(ReceptiveField, NarrowFieldOverAWideOneEqualsAFreshBuild)
{
    // Both writers must clear every pixel the wide field set when the one-pixel field is drawn
    // over it.
    for (int engine : {geRawImage, geCanvasPixels}) {
        SCOPED_TRACE(engine);
        Simulation sim = builtField(18, 11, 13, engine);
        buildReceptiveField(sim, {"18", "26", "15"});
        const Simulation fresh = builtField(18, 26, 15, engine);
        EXPECT_EQ(sim.ScanRadius, 0);
        EXPECT_EQ(sim.ReceptiveFieldBitmap, fresh.ReceptiveFieldBitmap);
        EXPECT_EQ(sim.DendriticDistance, fresh.DendriticDistance);
        EXPECT_EQ(sim.SignalDelay, fresh.SignalDelay);
        EXPECT_EQ(sim.ReceptiveFieldWeight, fresh.ReceptiveFieldWeight);
        expectFieldPicture(sim);
    }
}

} // namespace
} // namespace sorrelby
