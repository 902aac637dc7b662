#include "core/NumberText.h"
#include "core/Pictures.h"
#include "core/Stages.h"
#include "core/StimulusGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sorrelby {

namespace {

// The stimulus centre in grid pixels: the offsets count to the right and
// upwards and are rounded down.
struct StimulusCentre {
    std::int64_t x;
    std::int64_t y;
};

StimulusCentre stimulusCentre(const Simulation &sim)
{
    return {std::int64_t(sim.ImageWidth / 2) + floorToInt(sim.StimulusXOffset),
            std::int64_t(sim.ImageHeight / 2) - floorToInt(sim.StimulusYOffset)};
}

// The greatest whole number whose square is at most n.
std::uint64_t wholeSquareRoot(std::uint64_t n)
{
    auto a = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    auto square = [](std::uint64_t v) { return static_cast<unsigned __int128>(v) * v; };
    while (a > 0 && square(a) > n)
        --a;
    while (square(a + 1) <= n)
        ++a;
    return a;
}

std::uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
}

// A disc by its squared distances: pixel (x, y) lies in the disc exactly when
// squaredDistance(cx - x, cy - y) < reach. The pixel test, the square root of
// the squared distance at most the radius, grows no truer as the squared
// distance grows, so the disc is every squared distance below the first one
// that fails; reach is that one, searched up to the grid's farthest pixel.
struct Disc {
    StimulusCentre centre;
    std::uint64_t reach;
};

Disc discOf(const Simulation &sim, StimulusCentre centre)
{
    std::uint64_t farthest = 0;
    for (std::int64_t x : {std::int64_t(0), std::int64_t(sim.ImageWidth) - 1})
        for (std::int64_t y : {std::int64_t(0), std::int64_t(sim.ImageHeight) - 1}) {
            const std::uint64_t dx = magnitude(centre.x - x);
            const std::uint64_t dy = magnitude(centre.y - y);
            farthest = std::max(farthest, dx * dx + dy * dy);
        }
    const double radius = sim.RadiusOfStimulus;
    auto inside = [radius](std::uint64_t squared) { return std::sqrt(static_cast<double>(squared)) <= radius; };
    // The first squared distance in 0..farthest + 1 that fails.
    std::uint64_t low = 0;
    std::uint64_t high = farthest + 1;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (inside(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return {centre, low};
}

// The pixels of a line (a column at offset `across` from the centre, or a
// row) inside the disc: [first, last) of 0..length-1, empty when first >= last.
struct Run {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

Run runOf(std::uint64_t reach, std::int64_t across, std::int64_t centre, std::int64_t length)
{
    const std::uint64_t a = magnitude(across);
    const std::uint64_t acrossSquared = a * a;
    if (reach == 0 || acrossSquared > reach - 1)
        return {};
    // |along| <= halfWidth; the bounds stay far inside 64 bits.
    const auto halfWidth = static_cast<std::int64_t>(wholeSquareRoot(reach - 1 - acrossSquared));
    return {std::clamp<std::int64_t>(centre - halfWidth, 0, length),
            std::clamp<std::int64_t>(centre + halfWidth + 1, 0, length)};
}

// The disc column by column: one run of stimulated rows in each.
void mapDisc(Simulation &sim, const Disc &disc, bool inverted)
{
    const double inside = inverted ? 0.0 : 1.0;
    const double outside = inverted ? 1.0 : 0.0;
    const std::int64_t height = sim.ImageHeight;
    for (std::int64_t x = 0; x < sim.ImageWidth; ++x) {
        double *column = sim.StimulusMap.data() + x * height;
        const Run run = runOf(disc.reach, disc.centre.x - x, disc.centre.y, height);
        if (run.first >= run.last) {
            std::fill(column, column + height, outside);
            continue;
        }
        std::fill(column, column + run.first, outside);
        std::fill(column + run.first, column + run.last, inside);
        std::fill(column + run.last, column + height, outside);
    }
}

void mapGrating(Simulation &sim, StimulusCentre centre, bool inverted)
{
    const double theta = sim.StimulusRotationRadians;
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);
    const double stripeWidth = sim.StripeWidth;
    const double stimulated = inverted ? 0.0 : 1.0;
    const double unstimulated = inverted ? 1.0 : 0.0;
    double *map = sim.StimulusMap.data();
    for (int x = 0; x < sim.ImageWidth; ++x) {
        const double dx = static_cast<double>(centre.x - x);
        double *column = map + std::int64_t(x) * sim.ImageHeight;
        for (int y = 0; y < sim.ImageHeight; ++y) {
            const double dy = static_cast<double>(centre.y - y);
            // Signed distance in pixels from the band axis through the centre.
            const double u = cosTheta * dx - sinTheta * dy;
            column[y] = inEvenBand(u / stripeWidth) ? stimulated : unstimulated;
        }
    }
}

std::uint8_t raised(std::uint8_t channel, int brightness)
{
    const int sum = channel + brightness;
    return static_cast<std::uint8_t>(sum > 255 ? 255 : std::max(sum, 0));
}

// Each of the bytes raised, capped at 255.
void raiseBytes(uchar *bytes, std::int64_t count, int brightness)
{
    for (std::int64_t i = 0; i < count; ++i)
        bytes[i] = raised(bytes[i], brightness);
}

// The raw writer for a disc: the red, green and blue bytes of the stimulated
// pixels, one run per row (two beside the disc when inverted).
void lightenDiscRaw(Simulation &sim, const Disc &disc, bool inverted)
{
    QImage &picture = sim.StimulusBitmap;
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const int brightness = sim.StimulusBrightness;
    const std::int64_t width = sim.ImageWidth;
    for (std::int64_t y = 0; y < sim.ImageHeight; ++y) {
        uchar *row = bits + y * bytesPerLine;
        Run run = runOf(disc.reach, disc.centre.y - y, disc.centre.x, width);
        if (run.first >= run.last)
            run = {0, 0};
        if (inverted) {
            raiseBytes(row, 3 * run.first, brightness);
            raiseBytes(row + 3 * run.last, 3 * (width - run.last), brightness);
        } else {
            raiseBytes(row + 3 * run.first, 3 * (run.last - run.first), brightness);
        }
    }
}

// The raw writer for any map: the red, green and blue bytes of every
// stimulated pixel.
void lightenRaw(Simulation &sim)
{
    QImage &picture = sim.StimulusBitmap;
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const double *map = sim.StimulusMap.data();
    const int brightness = sim.StimulusBrightness;
    for (int y = 0; y < sim.ImageHeight; ++y) {
        uchar *pixel = bits + std::int64_t(y) * bytesPerLine;
        const double *cell = map + y;
        for (int x = 0; x < sim.ImageWidth; ++x, pixel += 3, cell += sim.ImageHeight) {
            if (*cell > 0) {
                pixel[0] = raised(pixel[0], brightness);
                pixel[1] = raised(pixel[1], brightness);
                pixel[2] = raised(pixel[2], brightness);
            }
        }
    }
}

// The canvas writer: each channel in the order red, green, blue is read
// through the picture's pixel access, raised and written back with the other
// two as read.
void lightenCanvas(Simulation &sim)
{
    QImage &picture = sim.StimulusBitmap;
    const int brightness = sim.StimulusBrightness;
    for (int y = 0; y < sim.ImageHeight; ++y) {
        for (int x = 0; x < sim.ImageWidth; ++x) {
            if (!(sim.StimulusMap[std::int64_t(x) * sim.ImageHeight + y] > 0))
                continue;
            QRgb c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(raised(qRed(c), brightness), qGreen(c), qBlue(c)));
            c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(qRed(c), raised(qGreen(c), brightness), qBlue(c)));
            c = picture.pixel(x, y);
            picture.setPixel(x, y, qRgb(qRed(c), qGreen(c), raised(qBlue(c), brightness)));
        }
    }
}

void startStimulus(Simulation &sim)
{
    sim.StimulusBrightness = 200;
    sim.DelaysSorted = 0;
    sim.StripeWidth = 2 * sim.RadiusOfStimulus;
}

void finishStimulus(Simulation &sim)
{
    if (sim.PSTHInProgress == 0)
        clearPSTHResults(sim);

    sim.StimulusOutdated = false;
    sim.PSTHOutdated = true;
}

bool plainDisc(const Simulation &sim)
{
    return sim.StimulusType == stCircular && sim.InvertedStimulus == 0 && sim.LinuxGraphicsEngine != geCanvasPixels;
}

void buildStimulusPixels(Simulation &sim)
{
    StimulusMemo &memo = sim.stageMemo.stimulus;
    memo.valid = false;
    ensurePicture(sim.ReceptiveFieldBitmap, sim.ImageWidth, sim.ImageHeight);
    copyPicture(sim.ReceptiveFieldBitmap, sim.StimulusBitmap);

    const StimulusCentre centre = stimulusCentre(sim);
    const bool inverted = sim.InvertedStimulus != 0;
    const bool canvas = sim.LinuxGraphicsEngine == geCanvasPixels;
    // Any other stimulus type keeps the previous map; it is still drawn.
    if (sim.StimulusType == stCircular || sim.StimulusType == stGrating)
        memo.binary = true;
    if (sim.StimulusType == stCircular) {
        const Disc disc = discOf(sim, centre);
        mapDisc(sim, disc, inverted);
        if (canvas)
            lightenCanvas(sim);
        else
            lightenDiscRaw(sim, disc, inverted);
        if (plainDisc(sim)) {
            memo.centreX = centre.x;
            memo.centreY = centre.y;
            memo.reach = disc.reach;
            memo.fieldPictureKey = sim.ReceptiveFieldBitmap.cacheKey();
            memo.pictureKey = sim.StimulusBitmap.cacheKey();
            memo.valid = true;
        }
        return;
    }
    if (sim.StimulusType == stGrating)
        mapGrating(sim, centre, inverted);
    if (canvas)
        lightenCanvas(sim);
    else
        lightenRaw(sim);
}

// The disc of the memo, grown to `disc` on the same centre: the pixels of the
// new rings become stimulated and are lightened from the field picture.
void growDisc(Simulation &sim, const Disc &disc)
{
    StimulusMemo &memo = sim.stageMemo.stimulus;
    const std::uint64_t previousReach = memo.reach;
    const std::int64_t height = sim.ImageHeight;
    const int brightness = sim.StimulusBrightness;
    const QImage &field = sim.ReceptiveFieldBitmap;
    uchar *bits = nullptr;
    for (std::int64_t x = 0; x < sim.ImageWidth; ++x) {
        const Run now = runOf(disc.reach, disc.centre.x - x, disc.centre.y, height);
        if (now.first >= now.last)
            continue;
        Run before = runOf(previousReach, disc.centre.x - x, disc.centre.y, height);
        if (before.first >= before.last)
            before = {now.last, now.last};
        double *column = sim.StimulusMap.data() + x * height;
        auto stimulate = [&](std::int64_t from, std::int64_t to) {
            if (from >= to)
                return;
            if (!bits)
                bits = sim.StimulusBitmap.bits();
            for (std::int64_t y = from; y < to; ++y) {
                column[y] = 1.0;
                const uchar *source = field.constScanLine(int(y)) + 3 * x;
                uchar *target = bits + y * sim.StimulusBitmap.bytesPerLine() + 3 * x;
                for (int channel = 0; channel < 3; ++channel)
                    target[channel] = raised(source[channel], brightness);
            }
        };
        stimulate(now.first, before.first);
        stimulate(before.last, now.last);
    }
    memo.reach = disc.reach;
    memo.pictureKey = sim.StimulusBitmap.cacheKey();
}

} // namespace

void buildStimulus(Simulation &sim)
{
    startStimulus(sim);
    buildStimulusPixels(sim);
    finishStimulus(sim);
}

void updateStimulus(Simulation &sim)
{
    startStimulus(sim);
    const StimulusMemo &memo = sim.stageMemo.stimulus;
    const StimulusCentre centre = stimulusCentre(sim);
    const bool reusable = sim.stageMemo.shortcuts && memo.valid && plainDisc(sim) && memo.centreX == centre.x
                          && memo.centreY == centre.y
                          && memo.fieldPictureKey == sim.ReceptiveFieldBitmap.cacheKey()
                          && memo.pictureKey == sim.StimulusBitmap.cacheKey();
    const Disc disc = reusable ? discOf(sim, centre) : Disc{};
    if (reusable && disc.reach >= memo.reach)
        growDisc(sim, disc);
    else
        buildStimulusPixels(sim);
    finishStimulus(sim);
}

} // namespace sorrelby
