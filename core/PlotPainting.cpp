/*
 * Provides the shared parts of the plots. plotScale fits a vertical scale to a series once, and
 * rowOf turns each value into a row using that scale's baseline. The drawing helpers keep every
 * coordinate inside a square of ±10,000 pixels: lines leaving it are clipped, columns are clamped
 * and texts outside it are skipped. preparePlotPainter switches off antialiasing for shapes, text
 * and the font.
 */
#include "core/PlotPainting.h"

#include "core/NumberText.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorrelby {

std::int64_t PlotScale::rowOf(double value) const
{
    // Rows grow downward, so larger values give smaller rows; baseline 300, scale 2 and value 10
    // give row 280.
    return baseline - floorToInt(value * scale);
}

PlotScale plotScale(const std::vector<double> &values, int plotHeight, int plotLeft)
{
    PlotScale s;
    s.top = std::numeric_limits<double>::lowest();
    s.bottom = std::numeric_limits<double>::max();
    for (double v : values) {
        if (v > s.top)
            s.top = v;
        if (v < s.bottom)
            s.bottom = v;
    }
    // A series of only positive values is extended down to 0.
    if (s.bottom > 0)
        s.bottom = 0;
    if (s.top - s.bottom > 1e-10) {
        s.scale = plotHeight / (s.top - s.bottom);
        // The baseline is the row of value 0, and the top value lands plotLeft rows below the
        // image top; top 10, bottom 0 and height 200 give scale 20 and baseline 200 + plotLeft.
        s.baseline = std::int64_t(floorToInt(s.scale * s.top)) + plotLeft;
    } else {
        s.scale = 1;
        // A flat or empty series keeps scale 1 and puts the baseline 30 rows below the plot
        // height.
        s.baseline = plotHeight + 30;
    }
    return s;
}

namespace {

// Half the side of the square, centred on the picture's corner, outside which
// lines are cut and texts left out.
constexpr double SafeExtent = 10000;

bool insideSafeSquare(PlotPoint p)
{
    return p.x >= -SafeExtent && p.x <= SafeExtent && p.y >= -SafeExtent && p.y <= SafeExtent;
}

int safeCoordinate(std::int64_t value)
{
    constexpr std::int64_t limit = std::int64_t(SafeExtent);
    return int(std::clamp(value, -limit, limit));
}

} // namespace

void drawPlotLine(QPainter &painter, PlotPoint a, PlotPoint b)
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
        // A line parallel to a side and lying outside it has nothing to draw.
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

void drawPlotColumn(QPainter &painter, const QColor &colour, std::int64_t x, std::int64_t y1, std::int64_t y2)
{
    const int top = safeCoordinate(std::min(y1, y2));
    const int bottom = safeCoordinate(std::max(y1, y2));
    // The column is one pixel wide and includes both end rows.
    painter.fillRect(QRect(safeCoordinate(x), top, 1, bottom - top + 1), colour);
}

void drawPlotText(QPainter &painter, PlotPoint topLeft, const QString &text, bool onWhiteBox)
{
    if (!insideSafeSquare(topLeft))
        return;
    const int x = int(topLeft.x);
    const int y = int(topLeft.y);
    const QFontMetrics metrics(painter.font());
    if (onWhiteBox)
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
    const QPen pen = painter.pen();
    painter.setPen(Qt::black);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.setPen(pen);
}

void drawPlotAxes(QPainter &painter, std::int64_t left, std::int64_t baseline, int width, int height)
{
    painter.setPen(QPen(Qt::black, 2));
    drawPlotLine(painter, {left, baseline}, {width, baseline});
    // Two strokes running 20 pixels back form each arrowhead: at the right end of the horizontal
    // axis and at the top of the vertical one.
    drawPlotLine(painter, {width, baseline}, {width - 20, baseline + 5});
    drawPlotLine(painter, {width, baseline}, {width - 20, baseline - 5});
    drawPlotLine(painter, {left, 0}, {left, height});
    drawPlotLine(painter, {left, 0}, {left - 5, 20});
    drawPlotLine(painter, {left, 0}, {left + 5, 20});
}

void drawPlotValueLabels(QPainter &painter, const PlotScale &scale, std::int64_t left, int tickWidth)
{
    drawPlotText(painter, {left - 10, scale.baseline - 15}, QStringLiteral("0"), true);
    painter.setPen(QPen(Qt::black, tickWidth));
    // Only the top and bottom values get a label and a tick, each rounded to a multiple of 10^-4.
    for (double value : {scale.top, scale.bottom}) {
        const std::int64_t row = scale.rowOf(value);
        drawPlotText(painter, {left - 30, row - 15}, numberText(roundToPowerOfTen(value, -4)), true);
        drawPlotLine(painter, {left - 5, row}, {left + 5, row});
    }
}

void preparePlotPainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
}

} // namespace sorrelby
