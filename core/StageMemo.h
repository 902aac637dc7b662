#pragma once

// What the stages remember of their last run on one simulation state, so that
// the chain can redo only what changed: the variable-radius experiment runs
// the whole chain once per step, while from one step to the next the field
// stays the same and the stimulus grows by one ring of pixels.
//
// A memo describes what the arrays and pictures hold right now. It is only
// trusted while nothing but the stages has written them: the per-pixel arrays
// are written by the stages alone, and a picture written by anything else
// gets a new QImage::cacheKey(), which the memo compares.

#include "core/Pictures.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace sorrelby {

// The receptive field's values for every ring of the grid (one squared
// distance from the centre, PixelGeometry).
struct FieldRings {
    std::vector<double> dendriticDistance;
    std::vector<double> signalDelay;
    std::vector<double> weight;
    std::vector<double> secondaryWeight;
    std::vector<Rgb> colour;
    std::vector<std::uint8_t> onEdge;

    void resize(std::size_t rings);
};

// The PSTH sums of a field whose every ring is stimulated up to some ring:
// the rings that can change a sum, in ring order, with all their pixels.
struct FieldTerms {
    bool ready = false;     // built for the field below
    bool usable = false;    // the ring sums hold for every prefix of the rings
    bool anyPositive = false;
    std::int32_t firstDelayed = 0;
    std::vector<std::int32_t> ring;
    std::vector<double> delay;
    std::vector<double> weight;
    std::vector<std::int32_t> count;
    // Running on-phase sum after each term, one addition per pixel; grown on
    // demand (onPrefix[0] = 0).
    std::vector<double> onPrefix;
    // Per ring: the smallest positive delay among the rings up to it, or the
    // largest double when there is none yet.
    std::vector<double> smallestDelayUpTo;
};

struct FieldMemo {
    bool valid = false;  // the arrays and ReceptiveFieldBitmap hold this build
    // Inputs, compared bit for bit.
    double distanceToSoma = 0;
    double speed = 0;
    double period = 0;
    double exponentialDecay = 0;
    int width = 0;
    int height = 0;
    qint64 pictureKey = 0;
    // Outputs.
    double scanRadius = 0;
    double maxDendriticDistance = 0;
    double maxSignalDelay = 0;
    FieldRings rings;
    int insideRings = 0;    // rings with inside values in the arrays
    int colouredRings = 0;  // rings drawn in another colour than black
    FieldTerms terms;
};

struct StimulusMemo {
    // StimulusMap holds nothing but 0 and 1, as the stage wrote it.
    bool binary = false;
    // A disc, not inverted, drawn by the raw writer: StimulusMap is 1 exactly
    // at the pixels whose squared distance from the centre is below reach, and
    // StimulusBitmap is the field picture with those pixels lightened.
    bool valid = false;
    std::int64_t centreX = 0;
    std::int64_t centreY = 0;
    std::uint64_t reach = 0;
    qint64 fieldPictureKey = 0;
    qint64 pictureKey = 0;
};

struct StageMemo {
    // Off: every stage rebuilds everything, as the chain did before it
    // learnt to reuse; kept for comparisons.
    bool shortcuts = true;
    FieldMemo field;
    StimulusMemo stimulus;
};

} // namespace sorrelby
