#include "app/Previews.h"

#include "app/OutputImage.h"
#include "core/Pictures.h"
#include "core/Simulation.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sorrelby {

std::int64_t pixelFloor(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = 1e15;
    return static_cast<std::int64_t>(std::floor(std::clamp(value, -limit, limit)));
}

PixelBox stimulusPreviewBox(const Simulation &sim)
{
    const double cx = double(sim.ImageWidth / 2) + sim.StimulusXOffset;
    const double cy = double(sim.ImageHeight / 2) - sim.StimulusYOffset;
    const double r = sim.RadiusOfStimulus;
    return {pixelFloor(cx - r), pixelFloor(cy - r), pixelFloor(cx + r), pixelFloor(cy + r)};
}

void drawPreviewDisc(OutputImage &output, const QImage &background, const PixelBox &box)
{
    output.setPicture(background);
    // QRect(x, y, w, h) makes the ellipse run from x to x + w: the outline of
    // a 1-pixel pen then covers both end columns and rows.
    const int left = clampCoordinate(std::min(box.left, box.right));
    const int right = clampCoordinate(std::max(box.left, box.right));
    const int upper = clampCoordinate(std::min(box.upper, box.lower));
    const int lower = clampCoordinate(std::max(box.upper, box.lower));
    // The outline lies within half the pen's width of the box; a margin of a
    // whole width and a pixel more holds it.
    const int margin = int(std::ceil(std::clamp(output.pen().widthF(), 0.0, 1e6))) + 1;
    const QRect bounds = QRect(QPoint(left, upper), QPoint(right, lower)).adjusted(-margin, -margin, margin, margin);
    // The disc sets only the brush, and may be drawn later (drawPreview).
    output.drawPreview(
        [=](QPainter &painter) {
            painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
            painter.drawEllipse(QRect(left, upper, right - left, lower - upper));
        },
        bounds);
}

void drawRangeMarkers(OutputImage &output, const Simulation &sim)
{
    output.setPicture(sim.PSTHBitmap);
    const int beginX = clampCoordinate(std::int64_t(sim.PlotLeft) + sim.PSTHBegin);
    const int endX = clampCoordinate(std::int64_t(sim.PlotLeft) + sim.PSTHEnd);
    output.draw([&](QPainter &painter) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawLine(beginX, 0, beginX, sim.ImageHeight);
        painter.drawLine(endX, 0, endX, sim.ImageHeight);
    });
}

} // namespace sorrelby
