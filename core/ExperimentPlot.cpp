#include "core/Experiment.h"

#include "core/NumberText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sorrelby {

namespace {

constexpr int PlotMarginWidth = 70;
constexpr int Left = PlotMarginWidth / 2;  // x of the value axis and of radius 0

// Degenerate data (huge or non-finite means, a tiny field radius) can put
// points millions of pixels away. Lines are cut where they leave this square
// around the picture, and texts starting outside it are left out: neither
// changes a visible pixel, and the painter never sees a coordinate it cannot
// rasterise.
constexpr double SafeExtent = 10000;

struct Point {
    std::int64_t x;
    std::int64_t y;
};

bool insideSafeSquare(Point p)
{
    return p.x >= -SafeExtent && p.x <= SafeExtent && p.y >= -SafeExtent && p.y <= SafeExtent;
}

// A line from a to b with the current pen, both end points painted.
void drawLine(QPainter &painter, Point a, Point b)
{
    if (insideSafeSquare(a) && insideSafeSquare(b)) {
        painter.drawLine(QPoint(int(a.x), int(a.y)), QPoint(int(b.x), int(b.y)));
        return;
    }
    // Liang-Barsky: the part of a + t (b - a), 0 <= t <= 1, inside the square.
    const double dx = double(b.x - a.x);
    const double dy = double(b.y - a.y);
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {double(a.x) + SafeExtent, SafeExtent - double(a.x),
                         double(a.y) + SafeExtent, SafeExtent - double(a.y)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return;
    }
    const auto at = [&](double t) {
        return QPoint(int(std::lround(double(a.x) + t * dx)), int(std::lround(double(a.y) + t * dy)));
    };
    painter.drawLine(at(t0), at(t1));
}

// A text with its top-left corner at the point, in the painter's font and pen
// colour; on a white box of the text's extent when asked.
void drawText(QPainter &painter, Point topLeft, const QString &text, bool onWhiteBox)
{
    if (!insideSafeSquare(topLeft))
        return;
    const int x = int(topLeft.x);
    const int y = int(topLeft.y);
    const QFontMetrics metrics(painter.font());
    if (onWhiteBox)
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

} // namespace

void drawExperimentPlot(Simulation &sim)
{
    const std::vector<double> &data = sim.ExperimentData;
    const int plotHeight = sim.ImageHeight - PlotMarginWidth;

    // Extremes over every entry, the zeros past the last step included; a NaN
    // never replaces either.
    double largest = -std::numeric_limits<double>::max();
    double smallest = std::numeric_limits<double>::max();
    for (double value : data) {
        if (value > largest)
            largest = value;
        if (value < smallest)
            smallest = value;
    }
    if (smallest > 0)
        smallest = 0;

    // Scale in pixels per unit of the mean; baseline is the row of the value 0.
    double scale = 1;
    std::int64_t baseline = plotHeight + 30;
    if (largest - smallest > 1e-10) {
        scale = plotHeight / (largest - smallest);
        baseline = std::int64_t(floorToInt(scale * largest)) + Left;
    }
    const auto rowOf = [&](double value) { return baseline - floorToInt(value * scale); };

    // Horizontal pixels per pixel of radius. The scale leaves no room for the
    // left margin, so radii near the field radius fall past the right edge.
    sim.ExperimentXScale = sim.RadiusOfReceptiveField > 0.00001 ? sim.ImageWidth / sim.RadiusOfReceptiveField
                                                                 : 1.0;
    sim.ExperimentStepWidth = floorToInt(sim.ExperimentXScale) + 1;

    QPainter painter(&sim.ExperimentBitmap);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.fillRect(QRect(0, 0, sim.ImageWidth, sim.ImageHeight), Qt::white);

    // Curve: one piece per radius, from the previous point to this one.
    painter.setPen(QPen(Qt::black, 1));
    const int lastRadius = std::min(sim.ImageWidth, int(data.size())) - 1;
    std::int64_t previousRow = baseline;
    for (int j = 1; j <= lastRadius; ++j) {
        const std::int64_t row = rowOf(data[j]);
        const std::int64_t x = std::int64_t(floorToInt(j * sim.ExperimentXScale)) + Left;
        drawLine(painter, {x - sim.ExperimentStepWidth, previousRow}, {x, row});
        previousRow = row;
    }

    // Axes with arrow heads.
    painter.setPen(QPen(Qt::black, 2));
    const std::int64_t right = sim.ImageWidth;
    drawLine(painter, {Left, baseline}, {right, baseline});
    drawLine(painter, {right, baseline}, {right - 20, baseline + 5});
    drawLine(painter, {right, baseline}, {right - 20, baseline - 5});
    drawLine(painter, {Left, 0}, {Left, sim.ImageHeight});
    drawLine(painter, {Left, 0}, {Left - 5, 20});
    drawLine(painter, {Left, 0}, {Left + 5, 20});

    // Field radius, no background.
    painter.setPen(QPen(Qt::black, 1));
    drawText(painter, {right - 25, baseline + 5},
             numberText(roundToPowerOfTen(sim.RadiusOfReceptiveField, -2)), false);

    // Value labels on white boxes, each extreme with a one-pixel tick; drawn
    // last so they cover the curve and the axes.
    drawText(painter, {Left - 10, baseline - 15}, QStringLiteral("0"), true);
    for (double extreme : {largest, smallest}) {
        const std::int64_t row = rowOf(extreme);
        drawText(painter, {Left - 30, row - 15}, numberText(roundToPowerOfTen(extreme, -4)), true);
        drawLine(painter, {Left - 5, row}, {Left + 5, row});
    }
}

} // namespace sorrelby
