#include "core/Experiment.h"
#include "core/Simulation.h"
#include "support/GuiApplication.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorrelby {
namespace {

bool isBlack(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::black);
}

bool isWhite(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::white);
}

// Pixels of text (antialiased glyphs included) are clearly darker than white.
int darkPixelsIn(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y).lightness() < 128;
    return count;
}

// Where a text with its top-left corner at (x, y) lies, in the default font.
QRect textRect(const Simulation &sim, int x, int y, const QString &text)
{
    QImage probe(sim.ExperimentBitmap);
    QPainter painter(&probe);
    const QFontMetrics metrics(painter.font());
    return QRect(x, y, metrics.horizontalAdvance(text), metrics.height());
}

class ExperimentPlot : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::ensureGuiApplication();
        sim = makeDefaultSimulation();
        sim.ExperimentBitmap.fill(Qt::red);
    }
    Simulation sim;
};

// A field radius of 0 and every entry 0: the flat case, baseline 460, scale 1.
TEST_F(ExperimentPlot, FieldRadiusZeroIsAFlatLineWithItsLabels)
{
    sim.RadiusOfReceptiveField = 0;
    drawExperimentPlot(sim);
    const QImage &image = sim.ExperimentBitmap;

    EXPECT_EQ(sim.ExperimentXScale, 1.0);
    EXPECT_EQ(sim.ExperimentStepWidth, 2);

    // Curve, axis and ticks on row 460; the ticks start at x = 30.
    for (int x = 30; x < sim.ImageWidth; ++x)
        ASSERT_TRUE(isBlack(image, x, 460)) << "x " << x;
    for (int x = 41; x < 470; ++x) {
        ASSERT_TRUE(isWhite(image, x, 457)) << "x " << x;
        ASSERT_TRUE(isWhite(image, x, 463)) << "x " << x;
    }

    // Radius label "0" at (475, 465), no box; nothing else left of it.
    const QRect radiusLabel = textRect(sim, 475, 465, "0");
    EXPECT_GT(darkPixelsIn(image, radiusLabel.adjusted(0, 1, 0, 0)), 0);
    EXPECT_EQ(darkPixelsIn(image, QRect(440, 466, 35, 30)), 0);

    // Zero label at (25, 445), largest and smallest "0" both at (5, 445), on
    // white boxes with nothing between them.
    const QRect zeroLabel = textRect(sim, 25, 445, "0");
    const QRect extremeLabel = textRect(sim, 5, 445, "0");
    EXPECT_GT(darkPixelsIn(image, zeroLabel), 0);
    EXPECT_GT(darkPixelsIn(image, extremeLabel), 0);
    EXPECT_EQ(darkPixelsIn(image, QRect(extremeLabel.right() + 1, 440, 25 - extremeLabel.right() - 1, 19)), 0);
    EXPECT_EQ(darkPixelsIn(image, QRect(0, 440, 5, 19)), 0);
    EXPECT_TRUE(isWhite(image, 29, 460));
}

// Radius 10 with entry j = j: scale 430 / 9, baseline 465, x = 50 j + 35.
TEST_F(ExperimentPlot, CurvePointsScalesAndLabelBoxes)
{
    sim.RadiusOfReceptiveField = 10;
    for (int j = 1; j <= 9; ++j)
        sim.ExperimentData[j] = j;
    sim.ExperimentData[5] = 12.345678;
    drawExperimentPlot(sim);
    const QImage &image = sim.ExperimentBitmap;

    EXPECT_EQ(sim.ExperimentXScale, 50.0);
    EXPECT_EQ(sim.ExperimentStepWidth, 51);
    const double scale = 430 / 12.345678;
    const int baseline = int(std::floor(scale * 12.345678)) + 35;
    for (int j = 1; j <= 9; ++j) {
        const int y = baseline - int(std::floor(sim.ExperimentData[j] * scale));
        EXPECT_TRUE(isBlack(image, 50 * j + 35, y)) << "radius " << j;
    }

    // Largest value: "12.3457" on a white box at (5, ymax - 15) that hides the
    // value axis, and a one-pixel tick from x = 30 to 40 on its row.
    const int ymax = baseline - int(std::floor(12.345678 * scale));
    EXPECT_EQ(ymax, 35);
    const QRect label = textRect(sim, 5, ymax - 15, "12.3457");
    ASSERT_GT(label.right(), 36);
    EXPECT_GT(darkPixelsIn(image, label), 10);
    int whiteOnAxis = 0;
    for (int y = label.top() + 2; y < ymax - 1; ++y)
        whiteOnAxis += isWhite(image, 35, y);
    EXPECT_GT(whiteOnAxis, 0);
    for (int x = 30; x <= 40; ++x)
        EXPECT_TRUE(isBlack(image, x, ymax)) << "x " << x;
    EXPECT_TRUE(isWhite(image, 42, ymax - 1));
    EXPECT_TRUE(isWhite(image, 42, ymax + 1));
}

// Degenerate field radii and means: the plot is drawn without a failing
// coordinate, and the horizontal scale falls back to 1 where it must.
TEST_F(ExperimentPlot, DegenerateValuesStillDraw)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        double fieldRadius;
        std::vector<std::pair<int, double>> entries;
        double fill;
        double xScale;
    };
    const Case cases[] = {
        {"NaN radius, NaN means", nan, {{1, nan}, {2, 5}}, 0, 1.0},
        {"negative radius, infinite means", -5, {{1, inf}, {2, -inf}}, 0, 1.0},
        {"tiny radius", 0.00001, {{3, 1}}, 0, 1.0},
        {"radius just above the limit", 0.0001, {{1, 1}}, 0, 5e6},
        {"huge means of both signs", 106, {{1, 1e300}, {2, -1e300}}, 0, 500 / 106.0},
        {"all means far below zero, nearly equal", 106, {{7, -1e6 - 1e-9}}, -1e6, 500 / 106.0},
        {"infinite radius", inf, {{1, 3}}, 0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(sim.ExperimentData.begin(), sim.ExperimentData.end(), c.fill);
        for (auto [index, value] : c.entries)
            sim.ExperimentData[index] = value;
        sim.RadiusOfReceptiveField = c.fieldRadius;
        sim.ExperimentBitmap.fill(Qt::red);
        drawExperimentPlot(sim);
        EXPECT_DOUBLE_EQ(sim.ExperimentXScale, c.xScale);
        EXPECT_TRUE(isWhite(sim.ExperimentBitmap, 250, 2));
        EXPECT_EQ(sim.ExperimentBitmap.size(), QSize(500, 500));
    }
}

} // namespace
} // namespace sorrelby
