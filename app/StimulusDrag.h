#pragma once

// Moving and resizing the stimulus with the mouse on the output picture: the
// drag state and the geometry of the zones around the stimulus centre.

#include <Qt>

#include <cstdint>

namespace sorrelby {

// Set while the pointer hovers over the Stimulus page's picture, committed
// and cleared by the release.
struct StimulusDragState {
    bool MovingStimulus = false;   // move chosen, over the inner part
    bool ResizingStimulus = false; // resize chosen, over the rim
    bool MoveStarted = false;      // a move preview was drawn: the mode is locked
    bool ResizeStarted = false;    // a resize preview was drawn: the mode is locked
    double DragRadius = 0;         // pixels from the stimulus centre at the last move
};

// Around a disc of the stimulus's radius: the inner part lies at most 10
// pixels short of the radius, the rim covers the outer 10 pixels (the whole
// disc when the radius is below 10), and beyond the radius lies the outside.
enum class DragZone {
    Inner,
    Rim,
    Outside,
};

DragZone dragZoneOf(double dragRadius, double radius);

// The pointer shape on the rim for a pointer at (centre - (dx, dy)): sizing
// north-south within 30 degrees of the vertical, west-east within 30 degrees
// of the horizontal, and diagonally in between.
Qt::CursorShape rimCursor(std::int64_t dx, std::int64_t dy);

} // namespace sorrelby
