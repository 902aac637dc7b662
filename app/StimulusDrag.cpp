// Dragging the stimulus on the output picture. The mode is chosen while the
// pointer hovers over the Stimulus page's picture: over the inner part of the
// stimulus disc the drag moves it, over its rim it resizes it. While the left
// button is held only the output picture shows the disc where it would go;
// the release commits through the three stimulus track bars and rebuilds the
// stimulus.

#include "app/StimulusDrag.h"

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/Previews.h"
#include "app/TrackBar.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorrelby {

namespace {

// The tab of the Stimulus page.
constexpr int StimulusTab = 1;

} // namespace

DragZone dragZoneOf(double dragRadius, double radius)
{
    if (dragRadius <= radius - 10)
        return DragZone::Inner;
    if (dragRadius <= radius)
        return DragZone::Rim;
    return DragZone::Outside;
}

Qt::CursorShape rimCursor(std::int64_t dx, std::int64_t dy)
{
    using std::numbers::pi;
    // The direction from the vertical: above 0 and up to pi.
    const double a = dx != 0 ? pi / 2 + std::atan(double(dy) / double(dx)) : pi;
    if (a < pi / 6)
        return Qt::SizeVerCursor;
    if (a < pi / 3)
        return Qt::SizeBDiagCursor;
    if (a < 2 * pi / 3)
        return Qt::SizeHorCursor;
    if (a < 5 * pi / 6)
        return Qt::SizeFDiagCursor;
    return Qt::SizeVerCursor;
}

void TTamsellMainForm::attachStimulusDragHandlers()
{
    connect(ui->OutputImage, &OutputImage::mouseMoved, this, guarded(&TTamsellMainForm::OutputImageMouseMove));
    connect(ui->OutputImage, &OutputImage::mouseReleased, this, guarded(&TTamsellMainForm::OutputImageMouseUp));
}

// Only on the Stimulus page: chooses the mode from the zone under the pointer
// (unless a started drag has locked it), sets the pointer shape, and with the
// left button held draws the disc where the drag would put it.
void TTamsellMainForm::OutputImageMouseMove(Qt::MouseButtons shift, int X, int Y)
{
    if (ui->NeuronPageControl->currentIndex() != StimulusTab)
        return;

    OutputImage *output = ui->OutputImage;
    const std::int64_t cx = sim.ImageWidth / 2 + pixelFloor(sim.StimulusXOffset);
    const std::int64_t cy = sim.ImageHeight / 2 - pixelFloor(sim.StimulusYOffset);
    const std::int64_t dx = cx - X;
    const std::int64_t dy = cy - Y;
    drag.DragRadius = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));

    const double R = sim.RadiusOfStimulus;
    switch (dragZoneOf(drag.DragRadius, R)) {
    case DragZone::Inner:
        output->setCursor(Qt::SizeAllCursor);
        if (!drag.ResizeStarted) {
            drag.MovingStimulus = true;
            drag.ResizingStimulus = false;
        }
        break;
    case DragZone::Rim:
        output->setCursor(rimCursor(dx, dy));
        if (!drag.MoveStarted) {
            drag.MovingStimulus = false;
            drag.ResizingStimulus = true;
        }
        break;
    case DragZone::Outside:
        output->unsetCursor();
        break;
    }

    if (!(shift & Qt::LeftButton))
        return;
    if (drag.MovingStimulus) {
        // The disc centred under the pointer.
        const std::int64_t r = pixelFloor(R);
        drawPreviewDisc(*output, sim.ReceptiveFieldBitmap, {X - r, Y - r, X + r, Y + r});
        drag.MoveStarted = true;
    } else if (drag.ResizingStimulus) {
        // The disc around the unchanged centre, through the pointer.
        const double radius = drag.DragRadius;
        const PixelBox box{sim.ImageWidth / 2 + pixelFloor(sim.StimulusXOffset - radius),
                           sim.ImageHeight / 2 - pixelFloor(sim.StimulusYOffset - radius),
                           sim.ImageWidth / 2 + pixelFloor(sim.StimulusXOffset + radius),
                           sim.ImageHeight / 2 - pixelFloor(sim.StimulusYOffset + radius)};
        drawPreviewDisc(*output, sim.ReceptiveFieldBitmap, box);
        drag.ResizeStarted = true;
    }
}

// On every page and for every button: commits the chosen mode through the
// bars (which clamp, and store the value through their change handlers when
// they move), rebuilds the stimulus and clears the drag state. A stage that
// fails leaves the drag state as it was.
void TTamsellMainForm::OutputImageMouseUp(Qt::MouseButton, int X, int Y)
{
    ui->OutputImage->unsetCursor();
    if (drag.MovingStimulus) {
        // The release point becomes the centre; positive Y counts upwards.
        sim.StimulusXOffset = double(X - sim.ImageWidth / 2);
        sim.StimulusYOffset = double(sim.ImageHeight / 2 - Y);
        ui->StimulusXOffsetTrackBar->setPosition(barPosition(sim.StimulusXOffset));
        ui->StimulusYOffsetTrackBar->setPosition(barPosition(sim.StimulusYOffset));
    } else if (drag.ResizingStimulus) {
        // RadiusOfStimulus follows through the bar's change handler only.
        ui->RadiusOfStimulusTrackBar->setPosition(barPosition(drag.DragRadius));
    }
    CreateStimulusButtonClick();
    drag.ResizingStimulus = false;
    drag.MovingStimulus = false;
    drag.ResizeStarted = false;
    drag.MoveStarted = false;
}

} // namespace sorrelby
