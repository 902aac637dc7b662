#pragma once

// Previews drawn on the output picture's own copy, never on a result
// picture: the white stimulus disc and the PSTH range markers. The next
// picture shown replaces them.

#include <QImage>

#include <cstdint>

namespace sorrelby {

struct Simulation;
class OutputImage;

// A box of picture pixels, both ends included; it may lie partly or wholly
// outside the picture.
struct PixelBox {
    std::int64_t left = 0;
    std::int64_t upper = 0;
    std::int64_t right = 0;
    std::int64_t lower = 0;
};

// A picture coordinate of a double, rounded down; 0 for a value that is not
// finite, and held within a range far beyond any picture.
std::int64_t pixelFloor(double value);

// The box of the stimulus disc: centre (ImageWidth div 2 + StimulusXOffset,
// ImageHeight div 2 - StimulusYOffset), radius RadiusOfStimulus, each side
// rounded down (a positive Y offset moves the disc up).
PixelBox stimulusPreviewBox(const Simulation &sim);

// The output picture becomes a copy of the background, and a disc filled
// white and outlined with the picture's current pen is drawn inscribed in the
// box: with a 1-pixel pen the outline covers exactly the columns left..right
// and the rows upper..lower. A box of no width or height draws nothing.
void drawPreviewDisc(OutputImage &output, const QImage &background, const PixelBox &box);

// The output picture becomes a copy of PSTHBitmap, the pen black and 2 pixels
// wide (it stays so for later previews), and vertical lines from y 0 to
// ImageHeight stand on the columns PlotLeft + PSTHBegin and PlotLeft + PSTHEnd.
void drawRangeMarkers(OutputImage &output, const Simulation &sim);

} // namespace sorrelby
