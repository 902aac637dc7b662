#include "core/PsthPlot.h"

#include "core/NumberText.h"
#include "core/Pictures.h"
#include "core/Stages.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace sorrelby {

std::int64_t PlotScale::rowOf(double value) const
{
    return baseline - floorToInt(value * scale);
}

PlotScale psthPlotScale(const std::vector<double> &bins, int plotHeight, int plotLeft)
{
    PlotScale s;
    s.top = std::numeric_limits<double>::lowest();
    s.bottom = std::numeric_limits<double>::max();
    for (double v : bins) {
        if (v > s.top)
            s.top = v;
        if (v < s.bottom)
            s.bottom = v;
    }
    if (s.bottom > 0)
        s.bottom = 0;
    if (s.top - s.bottom <= 1e-10) {
        s.scale = 1;
        s.baseline = plotHeight + 30;
    } else {
        s.scale = plotHeight / (s.top - s.bottom);
        s.baseline = std::int64_t(floorToInt(s.scale * s.top)) + plotLeft;
    }
    return s;
}

namespace {

const QColor Yellow(255, 255, 0);
const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);

void line(QPainter &painter, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    painter.drawLine(clampCoordinate(x1), clampCoordinate(y1), clampCoordinate(x2), clampCoordinate(y2));
}

// A vertical line one pixel wide, both end points included. Filled as the
// rectangle it covers: the same pixels as a line drawn with a one-pixel pen,
// without the painter handing long lines out to its worker threads.
void verticalLine(QPainter &painter, const QColor &colour, std::int64_t x, std::int64_t y1, std::int64_t y2)
{
    const int top = clampCoordinate(std::min(y1, y2));
    const int bottom = clampCoordinate(std::max(y1, y2));
    painter.fillRect(QRect(clampCoordinate(x), top, 1, bottom - top + 1), colour);
}

// A text with its top-left corner at (x, y), in black.
void text(QPainter &painter, std::int64_t x, std::int64_t y, const QString &s)
{
    const QPen pen = painter.pen();
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    painter.drawText(QPoint(clampCoordinate(x), clampCoordinate(y) + metrics.ascent()), s);
    painter.setPen(pen);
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
    const PlotScale s = psthPlotScale(sim.PSTHData, sim.PlotHeight, sim.PlotLeft);
    const std::int64_t baseline = s.baseline;

    ensurePicture(sim.PSTHBitmap, width, height);
    QPainter painter(&sim.PSTHBitmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(0, 0, width, height, Qt::white);

    // Bars from the zero line, yellow while the stimulus is on, and the curve
    // through their tops. Bin 0 is not drawn; columns beyond the picture are
    // clipped.
    std::int64_t previousY = baseline;
    painter.setPen(QPen(Qt::black, 1));
    const int lastBin = std::min(width, sim.PSTHLength);
    for (int j = 1; j < lastBin; ++j) {
        const std::int64_t y = s.rowOf(sim.PSTHData[j]);
        const std::int64_t x = left + j;
        const double t = j * sim.TimeScale;
        verticalLine(painter, t <= sim.SignalOffTime ? Yellow : Gray, x, baseline, y);
        line(painter, x - 1, previousY, x, y);
        previousY = y;
    }

    // Switch-off and end of the computed part, labelled with their times.
    painter.setBackgroundMode(Qt::TransparentMode);
    const std::int64_t offX = left + sim.SignalOffBin;
    verticalLine(painter, Silver, offX, 0, height);
    text(painter, offX - 15, baseline + 5, numberText(roundToPowerOfTen(sim.SignalOffTime, -2)));
    const std::int64_t endX = left + sim.PSTHEndBin;
    verticalLine(painter, Silver, endX, 0, height);
    text(painter, endX - 15, baseline + 5, numberText(roundToPowerOfTen(sim.PSTHEndTime, -2)));

    // Axes with arrow heads.
    painter.setPen(QPen(Qt::black, 2));
    line(painter, left, baseline, width, baseline);
    line(painter, width, baseline, width - 20, baseline + 5);
    line(painter, width, baseline, width - 20, baseline - 5);
    line(painter, left, 0, left, height);
    line(painter, left, 0, left - 5, 20);
    line(painter, left, 0, left + 5, 20);

    // Value labels on white boxes, with ticks for the extremes.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    text(painter, left - 10, baseline - 15, QStringLiteral("0"));
    for (double value : {s.top, s.bottom}) {
        const std::int64_t y = s.rowOf(value);
        text(painter, left - 30, y - 15, numberText(roundToPowerOfTen(value, -4)));
        line(painter, left - 5, y, left + 5, y);
    }
    painter.end();
}

} // namespace sorrelby
