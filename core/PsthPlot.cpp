#include "core/NumberText.h"
#include "core/Pictures.h"
#include "core/PlotPainting.h"
#include "core/Stages.h"

#include <algorithm>

namespace sorrelby {

namespace {

const QColor Yellow(255, 255, 0);
const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);

} // namespace

void drawPSTHPlot(Simulation &sim)
{
    const int width = sim.ImageWidth;
    const int height = sim.ImageHeight;
    sim.PlotMargin = 70;
    sim.PlotLeft = sim.PlotMargin / 2;
    sim.PlotHeight = height - sim.PlotMargin;
    const std::int64_t left = sim.PlotLeft;
    const PlotScale s = plotScale(sim.PSTHData, sim.PlotHeight, sim.PlotLeft);
    const std::int64_t baseline = s.baseline;

    ensurePicture(sim.PSTHBitmap, width, height);
    QPainter painter(&sim.PSTHBitmap);
    preparePlotPainter(painter);
    painter.fillRect(0, 0, width, height, Qt::white);

    // Bars from the zero line, yellow while the stimulus is on, and the curve
    // through their tops, one column per bin. Bin 0 is not drawn; columns
    // beyond the picture are clipped.
    std::int64_t previousY = baseline;
    painter.setPen(QPen(Qt::black, 1));
    const int lastBin = std::min(width, sim.PSTHLength);
    for (int j = 1; j < lastBin; ++j) {
        const std::int64_t y = s.rowOf(sim.PSTHData[j]);
        const std::int64_t x = left + j;
        const double t = j * sim.TimeScale;
        drawPlotColumn(painter, t <= sim.SignalOffTime ? Yellow : Gray, x, baseline, y);
        drawPlotLine(painter, {x - 1, previousY}, {x, y});
        previousY = y;
    }

    // Switch-off and end of the computed part, labelled with their times.
    const std::int64_t offX = left + sim.SignalOffBin;
    drawPlotColumn(painter, Silver, offX, 0, height);
    drawPlotText(painter, {offX - 15, baseline + 5}, numberText(roundToPowerOfTen(sim.SignalOffTime, -2)), false);
    const std::int64_t endX = left + sim.PSTHEndBin;
    drawPlotColumn(painter, Silver, endX, 0, height);
    drawPlotText(painter, {endX - 15, baseline + 5}, numberText(roundToPowerOfTen(sim.PSTHEndTime, -2)), false);

    drawPlotAxes(painter, left, baseline, width, height);
    drawPlotValueLabels(painter, s, left, 2);
}

} // namespace sorrelby
