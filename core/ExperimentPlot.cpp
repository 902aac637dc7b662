#include "core/Experiment.h"

#include "core/NumberText.h"
#include "core/PlotPainting.h"

#include <algorithm>
#include <cstdint>

namespace sorrelby {

namespace {

constexpr int PlotMarginWidth = 70;
constexpr int Left = PlotMarginWidth / 2;  // x of the value axis and of radius 0

} // namespace

void drawExperimentPlot(Simulation &sim)
{
    const std::vector<double> &data = sim.ExperimentData;
    const int plotHeight = sim.ImageHeight - PlotMarginWidth;

    // Extremes over every entry, the zeros past the last step included.
    const PlotScale s = plotScale(data, plotHeight, Left);
    const std::int64_t baseline = s.baseline;

    // Horizontal pixels per pixel of radius. The scale leaves no room for the
    // left margin, so radii near the field radius fall past the right edge.
    sim.ExperimentXScale = sim.RadiusOfReceptiveField > 0.00001 ? sim.ImageWidth / sim.RadiusOfReceptiveField
                                                                 : 1.0;
    sim.ExperimentStepWidth = floorToInt(sim.ExperimentXScale) + 1;

    QPainter painter(&sim.ExperimentBitmap);
    if (!painter.isActive())
        return;
    preparePlotPainter(painter);

    painter.fillRect(QRect(0, 0, sim.ImageWidth, sim.ImageHeight), Qt::white);

    // Curve: one piece per radius, from the previous point to this one.
    painter.setPen(QPen(Qt::black, 1));
    const int lastRadius = std::min(sim.ImageWidth, int(data.size())) - 1;
    std::int64_t previousRow = baseline;
    for (int j = 1; j <= lastRadius; ++j) {
        const std::int64_t row = s.rowOf(data[j]);
        const std::int64_t x = std::int64_t(floorToInt(j * sim.ExperimentXScale)) + Left;
        drawPlotLine(painter, {x - sim.ExperimentStepWidth, previousRow}, {x, row});
        previousRow = row;
    }

    drawPlotAxes(painter, Left, baseline, sim.ImageWidth, sim.ImageHeight);

    // Field radius, no background.
    drawPlotText(painter, {sim.ImageWidth - 25, baseline + 5},
                 numberText(roundToPowerOfTen(sim.RadiusOfReceptiveField, -2)), false);

    // Value labels drawn last, so they cover the curve and the axes.
    drawPlotValueLabels(painter, s, Left, 1);
}

} // namespace sorrelby
