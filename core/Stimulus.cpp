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

void mapDisc(Simulation &sim, StimulusCentre centre, bool inverted)
{
    const double radius = sim.RadiusOfStimulus;
    const double inside = inverted ? 0.0 : 1.0;
    const double outside = inverted ? 1.0 : 0.0;
    double *map = sim.StimulusMap.data();
    for (int x = 0; x < sim.ImageWidth; ++x) {
        const std::int64_t dx = centre.x - x;
        double *column = map + std::int64_t(x) * sim.ImageHeight;
        for (int y = 0; y < sim.ImageHeight; ++y) {
            const std::int64_t dy = centre.y - y;
            // The rim belongs to the disc.
            column[y] = std::sqrt(squaredDistance(dx, dy)) <= radius ? inside : outside;
        }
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

// The raw writer: the red, green and blue bytes of every stimulated pixel.
void lightenRaw(Simulation &sim)
{
    QImage &picture = sim.StimulusBitmap;
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const double *map = sim.StimulusMap.data();
    const int brightness = sim.StimulusBrightness;
    for (int x = 0; x < sim.ImageWidth; ++x) {
        const double *column = map + std::int64_t(x) * sim.ImageHeight;
        uchar *pixel = bits + std::int64_t(x) * 3;
        for (int y = 0; y < sim.ImageHeight; ++y, pixel += bytesPerLine) {
            if (column[y] > 0) {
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

} // namespace

void buildStimulus(Simulation &sim)
{
    sim.StimulusBrightness = 200;
    sim.DelaysSorted = 0;
    sim.StripeWidth = 2 * sim.RadiusOfStimulus;
    ensurePicture(sim.ReceptiveFieldBitmap, sim.ImageWidth, sim.ImageHeight);
    copyPicture(sim.ReceptiveFieldBitmap, sim.StimulusBitmap);

    const StimulusCentre centre = stimulusCentre(sim);
    const bool inverted = sim.InvertedStimulus != 0;
    // Any other stimulus type keeps the previous map; it is still drawn.
    if (sim.StimulusType == stCircular)
        mapDisc(sim, centre, inverted);
    else if (sim.StimulusType == stGrating)
        mapGrating(sim, centre, inverted);

    if (sim.LinuxGraphicsEngine == geCanvasPixels)
        lightenCanvas(sim);
    else
        lightenRaw(sim);

    if (sim.PSTHInProgress == 0)
        clearPSTHResults(sim);

    sim.StimulusOutdated = false;
    sim.PSTHOutdated = true;
}

} // namespace sorrelby
