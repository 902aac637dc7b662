#include "reference/ReferencePlots.h"

#include "core/NumberText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <limits>

namespace sorrelby::reference {

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Gray = qRgb(128, 128, 128);
const QRgb Silver = qRgb(192, 192, 192);

// A double rounded down to a whole number: 0 when it is not finite or beyond
// the 64-bit range, its lowest 32 bits when beyond the 32-bit range.
std::int64_t floorOf(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double whole = std::floor(value);
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return 0;
    return std::int32_t(std::uint32_t(std::uint64_t(std::int64_t(whole))));
}

// Rounded to a multiple of 10^-decimals, a tie going to the even multiple.
double roundedTo(double value, int decimals)
{
    const double unit = decimals == 2 ? 0.01 : 0.0001;
    const double quotient = value / unit;
    double whole = -9223372036854775808.0;
    if (std::isfinite(quotient) && std::fabs(quotient) < 9223372036854775808.0)
        whole = std::nearbyint(quotient);
    return whole * unit;
}

void fitPicture(QImage &picture, int width, int height)
{
    if (picture.width() != width || picture.height() != height || picture.format() != QImage::Format_RGB888)
        picture = QImage(width, height, QImage::Format_RGB888);
}

void put(QImage &picture, std::int64_t x, std::int64_t y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return;
    uchar *pixel = picture.scanLine(int(y)) + 3 * x;
    pixel[0] = uchar(qRed(colour));
    pixel[1] = uchar(qGreen(colour));
    pixel[2] = uchar(qBlue(colour));
}

void fill(QImage &picture, QRgb colour)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            put(picture, x, y, colour);
}

// Rows a..b (either order, both included) of one column.
void column(QImage &picture, std::int64_t x, std::int64_t a, std::int64_t b, QRgb colour)
{
    const std::int64_t top = std::max<std::int64_t>(std::min(a, b), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(a, b), picture.height() - 1);
    for (std::int64_t y = top; y <= bottom; ++y)
        put(picture, x, y, colour);
}

// A line one pixel wide, as the painter rasterises it without antialiasing
// (checked against it over thousands of segments): the segment is cut to one
// pixel beyond the picture, taken to 1/64 of a pixel, lengthened by half a
// pixel at both ends along its major axis, and stepped one pixel at a time
// along that axis in order of increasing coordinate, the minor coordinate
// kept in 1/65536 of a pixel, sampled at the pixel centre while it grows and
// at the pixel edge while it shrinks, and rounded down.
void thinLine(QImage &picture, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, QRgb colour)
{
    if (ax == bx && ay == by) {
        put(picture, ax, ay, colour);
        return;
    }
    double x1 = double(ax), y1 = double(ay), x2 = double(bx), y2 = double(by);
    const double xmin = -1, ymin = -1, xmax = picture.width() + 1, ymax = picture.height() + 1;
    // Cut at the sides, then at the top and bottom, one end at a time.
    if (x1 < xmin) {
        if (x2 <= xmin)
            return;
        y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
        x1 = xmin;
    } else if (x1 > xmax) {
        if (x2 >= xmax)
            return;
        y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
        x1 = xmax;
    }
    if (x2 < xmin) {
        y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
        x2 = xmin;
    } else if (x2 > xmax) {
        y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
        x2 = xmax;
    }
    if (y1 < ymin) {
        if (y2 <= ymin)
            return;
        x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
        y1 = ymin;
    } else if (y1 > ymax) {
        if (y2 >= ymax)
            return;
        x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
        y1 = ymax;
    }
    if (y2 < ymin) {
        x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
        y2 = ymin;
    } else if (y2 > ymax) {
        x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
        y2 = ymax;
    }

    // In 1/64 pixel; "major" runs along the longer extent.
    std::int64_t major1 = std::int64_t(x1 * 64), minor1 = std::int64_t(y1 * 64);
    std::int64_t major2 = std::int64_t(x2 * 64), minor2 = std::int64_t(y2 * 64);
    const bool steep = std::abs(major2 - major1) < std::abs(minor2 - minor1);
    if (steep) {
        std::swap(major1, minor1);
        std::swap(major2, minor2);
    }
    if (major1 == major2)
        return;
    if (major1 > major2) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    // Minor step per pixel of the major axis, in 1/65536 pixel, cut toward 0.
    const std::int64_t step = (minor2 - minor1) * 65536 / (major2 - major1);
    std::int64_t minor = minor1 * 1024 - (step >> 1);
    major1 -= 32;
    major2 += 32;
    std::int64_t first = (major1 + 32) >> 6;
    const std::int64_t stop = (major2 + 32) >> 6;
    const std::int64_t sample = step > 0 ? 32 : 0;
    minor += (first * 64 + sample - major1) * step >> 6;
    for (; first < stop; ++first, minor += step) {
        if (steep)
            put(picture, minor >> 16, first, colour);
        else
            put(picture, first, minor >> 16, colour);
    }
}

// A line two pixels wide with square ends: every pixel whose centre lies
// within one pixel of the segment, measured across it, and within one pixel
// beyond either end, measured along it.
void wideLine(QImage &picture, std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, QRgb colour)
{
    const double dx = double(bx - ax);
    const double dy = double(by - ay);
    const double length = std::sqrt(dx * dx + dy * dy);
    const std::int64_t left = std::max<std::int64_t>(std::min(ax, bx) - 2, 0);
    const std::int64_t right = std::min<std::int64_t>(std::max(ax, bx) + 2, picture.width() - 1);
    const std::int64_t top = std::max<std::int64_t>(std::min(ay, by) - 2, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(ay, by) + 2, picture.height() - 1);
    for (std::int64_t y = top; y <= bottom; ++y) {
        for (std::int64_t x = left; x <= right; ++x) {
            const double cx = double(x) + 0.5 - double(ax);
            const double cy = double(y) + 0.5 - double(ay);
            const double along = (cx * dx + cy * dy) / length;
            const double across = (cy * dx - cx * dy) / length;
            if (along >= -1 && along <= length + 1 && across >= -1 && across <= 1)
                put(picture, x, y, colour);
        }
    }
}

// Black text with its top-left corner at (x, y), on a white box of its
// extent when asked.
void text(QImage &picture, std::int64_t x, std::int64_t y, const QString &content, bool whiteBox)
{
    if (x < -2000 || y < -2000 || x > picture.width() || y > picture.height())
        return;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (whiteBox) {
        for (std::int64_t row = y; row < y + metrics.height(); ++row)
            for (std::int64_t col = x; col < x + metrics.horizontalAdvance(content); ++col)
                put(picture, col, row, White);
    }
    painter.setPen(QColor(Black));
    painter.drawText(QPoint(int(x), int(y) + metrics.ascent()), content);
}

struct Scale {
    double top;
    double bottom;
    double scale;
    std::int64_t baseline;
    std::int64_t rowOf(double value) const { return baseline - floorOf(value * scale); }
};

Scale valueScale(const std::vector<double> &values, int plotHeight, int left)
{
    Scale s{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 1, 0};
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (values[j] > s.top)
            s.top = values[j];
        if (values[j] < s.bottom)
            s.bottom = values[j];
    }
    if (s.bottom > 0)
        s.bottom = 0;
    if (s.top - s.bottom <= 1e-10 || std::isnan(s.top - s.bottom)) {
        s.scale = 1;
        s.baseline = plotHeight + 30;
    } else {
        s.scale = plotHeight / (s.top - s.bottom);
        s.baseline = floorOf(s.scale * s.top) + left;
    }
    return s;
}

void axes(QImage &picture, std::int64_t left, std::int64_t baseline, int width, int height)
{
    wideLine(picture, left, baseline, width, baseline, Black);
    wideLine(picture, width, baseline, width - 20, baseline + 5, Black);
    wideLine(picture, width, baseline, width - 20, baseline - 5, Black);
    wideLine(picture, left, 0, left, height, Black);
    wideLine(picture, left, 0, left - 5, 20, Black);
    wideLine(picture, left, 0, left + 5, 20, Black);
}

void valueLabels(QImage &picture, const Scale &s, std::int64_t left, bool wideTicks)
{
    text(picture, left - 10, s.baseline - 15, QStringLiteral("0"), true);
    for (double value : {s.top, s.bottom}) {
        const std::int64_t row = s.rowOf(value);
        text(picture, left - 30, row - 15, numberText(roundedTo(value, 4)), true);
        if (wideTicks)
            wideLine(picture, left - 5, row, left + 5, row, Black);
        else
            thinLine(picture, left - 5, row, left + 5, row, Black);
    }
}

} // namespace

void drawPSTHPlot(Simulation &sim)
{
    const int width = sim.ImageWidth;
    const int height = sim.ImageHeight;
    sim.PlotMargin = 70;
    sim.PlotLeft = 35;
    sim.PlotHeight = height - 70;
    const std::int64_t left = 35;
    const Scale s = valueScale(sim.PSTHData, sim.PlotHeight, sim.PlotLeft);

    QImage &picture = sim.PSTHBitmap;
    fitPicture(picture, width, height);
    fill(picture, White);

    std::int64_t previous = s.baseline;
    for (int j = 1; j <= width - 1 && j < sim.PSTHLength; ++j) {
        const std::int64_t y = s.rowOf(sim.PSTHData[j]);
        const std::int64_t x = left + j;
        const double t = j * sim.TimeScale;
        column(picture, x, s.baseline, y, t <= sim.SignalOffTime ? Yellow : Gray);
        thinLine(picture, x - 1, previous, x, y, Black);
        previous = y;
    }

    const std::int64_t offX = left + sim.SignalOffBin;
    column(picture, offX, 0, height, Silver);
    text(picture, offX - 15, s.baseline + 5, numberText(roundedTo(sim.SignalOffTime, 2)), false);
    const std::int64_t endX = left + sim.PSTHEndBin;
    column(picture, endX, 0, height, Silver);
    text(picture, endX - 15, s.baseline + 5, numberText(roundedTo(sim.PSTHEndTime, 2)), false);

    axes(picture, left, s.baseline, width, height);
    valueLabels(picture, s, left, true);
}

void drawExperimentPlot(Simulation &sim)
{
    const int width = sim.ImageWidth;
    const int height = sim.ImageHeight;
    const std::int64_t left = 35;
    const Scale s = valueScale(sim.ExperimentData, height - 70, 35);
    const double radius = sim.RadiusOfReceptiveField;
    sim.ExperimentXScale = radius > 0.00001 ? width / radius : 1.0;
    sim.ExperimentStepWidth = std::int32_t(floorOf(sim.ExperimentXScale) + 1);

    QImage &picture = sim.ExperimentBitmap;
    fitPicture(picture, width, height);
    fill(picture, White);

    std::int64_t previous = s.baseline;
    for (int j = 1; j <= width - 1 && j < sim.ExperimentLength; ++j) {
        const std::int64_t y = s.rowOf(sim.ExperimentData[j]);
        const std::int64_t x = floorOf(j * sim.ExperimentXScale) + left;
        thinLine(picture, x - sim.ExperimentStepWidth, previous, x, y, Black);
        previous = y;
    }

    axes(picture, left, s.baseline, width, height);
    text(picture, width - 25, s.baseline + 5, numberText(roundedTo(radius, 2)), false);
    valueLabels(picture, s, left, false);
}

} // namespace sorrelby::reference
