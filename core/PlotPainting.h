#pragma once

// What the PSTH plot and the experiment plot share: the value scale, and lines,
// texts, axes and value labels drawn on a 500 x 500 picture with a margin of
// 70 pixels. Degenerate data (huge or non-finite values) can put points
// millions of pixels away; nothing here ever hands the painter a coordinate it
// cannot rasterise, and no visible pixel changes for it.

#include <QPainter>
#include <QString>

#include <cstdint>
#include <vector>

namespace sorrelby {

struct PlotScale {
    double top = 0;             // largest value (strictly greater; NaN never taken)
    double bottom = 0;          // smallest value, raised to 0 when above it
    double scale = 1;           // pixels per unit of value
    std::int64_t baseline = 0;  // picture row of the value 0

    // The picture row of a value: rounded down, never to nearest.
    std::int64_t rowOf(double value) const;
};

// A flat set of values (top - bottom <= 1e-10, or not a number) gets scale 1
// and the baseline plotHeight + 30; otherwise the range fills plotHeight
// pixels from row plotLeft down.
PlotScale plotScale(const std::vector<double> &values, int plotHeight, int plotLeft);

struct PlotPoint {
    std::int64_t x;
    std::int64_t y;
};

// A line with the current pen, both end points painted. A line reaching far
// outside the picture is cut where it leaves a square well around it, so it
// keeps its direction.
void drawPlotLine(QPainter &painter, PlotPoint a, PlotPoint b);

// A vertical line one pixel wide, both end points included, filled as the
// rectangle it covers: the same pixels as a line drawn with a one-pixel pen,
// without the painter handing long lines out to its worker threads.
void drawPlotColumn(QPainter &painter, const QColor &colour, std::int64_t x, std::int64_t y1, std::int64_t y2);

// A black text with its top-left corner at the point, on a white box of the
// text's extent when asked; left out when it starts far outside the picture.
void drawPlotText(QPainter &painter, PlotPoint topLeft, const QString &text, bool onWhiteBox);

// The value axis at x = left and the time (or radius) axis along the
// baseline, each with an arrow head, black, two pixels wide.
void drawPlotAxes(QPainter &painter, std::int64_t left, std::int64_t baseline, int width, int height);

// "0" at the baseline, then the top and the bottom value (rounded to four
// decimals) each on a white box with a black tick of the given width.
void drawPlotValueLabels(QPainter &painter, const PlotScale &scale, std::int64_t left, int tickWidth);

// A painter on the picture that draws lines and texts without antialiasing.
void preparePlotPainter(QPainter &painter);

} // namespace sorrelby
