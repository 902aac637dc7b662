#include "core/NumberText.h"
#include "core/Pictures.h"
#include "core/PlotPainting.h"
#include "core/Stages.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sorrelby {

namespace {

const QColor Yellow(255, 255, 0);
const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);

// Rows a..b (either order, both included) of column x, the part inside the
// picture, written straight into its memory.
void writeColumn(QImage &picture, std::int64_t x, std::int64_t a, std::int64_t b, const QColor &colour)
{
    if (x < 0 || x >= picture.width())
        return;
    const std::int64_t top = std::max<std::int64_t>(std::min(a, b), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(a, b), picture.height() - 1);
    if (top > bottom)
        return;
    const qsizetype bytesPerLine = picture.bytesPerLine();
    uchar *pixel = picture.bits() + top * bytesPerLine + 3 * x;
    const auto red = uchar(colour.red());
    const auto green = uchar(colour.green());
    const auto blue = uchar(colour.blue());
    for (std::int64_t y = top; y <= bottom; ++y, pixel += bytesPerLine) {
        pixel[0] = red;
        pixel[1] = green;
        pixel[2] = blue;
    }
}

bool insidePainterRange(PlotPoint p)
{
    constexpr std::int64_t limit = 10000;
    return p.x >= -limit && p.x <= limit && p.y >= -limit && p.y <= limit;
}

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
    QImage &picture = sim.PSTHBitmap;
    picture.fill(Qt::white);

    // Bars from the zero line, yellow while the stimulus is on, one column
    // per bin, then the curve through their tops. Bin 0 is not drawn; columns
    // beyond the picture are clipped. The piece of the curve that ends on a
    // bar covers that bar's column and the one before it only, so drawing
    // every bar before the curve leaves what drawing them by turns leaves.
    const int lastBin = std::min(width, sim.PSTHLength);
    std::vector<QLine> curve;
    std::vector<std::pair<PlotPoint, PlotPoint>> farPieces;
    curve.reserve(std::size_t(std::max(lastBin, 0)));
    std::int64_t previousY = baseline;
    for (int j = 1; j < lastBin; ++j) {
        const std::int64_t y = s.rowOf(sim.PSTHData[j]);
        const std::int64_t x = left + j;
        const double t = j * sim.TimeScale;
        writeColumn(picture, x, baseline, y, t <= sim.SignalOffTime ? Yellow : Gray);
        const PlotPoint from{x - 1, previousY};
        const PlotPoint to{x, y};
        if (insidePainterRange(from) && insidePainterRange(to))
            curve.emplace_back(int(from.x), int(from.y), int(to.x), int(to.y));
        else
            farPieces.emplace_back(from, to);
        previousY = y;
    }

    QPainter painter(&picture);
    preparePlotPainter(painter);
    painter.setPen(QPen(Qt::black, 1));
    // Every piece is a line of its own, ends included, as drawn one by one.
    painter.drawLines(curve.data(), int(curve.size()));
    for (const auto &[from, to] : farPieces)
        drawPlotLine(painter, from, to);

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
