#pragma once

// The PSTH sums in delay order without sorting every pixel.
//
// The histogram is defined by sorting all pixel delays and summing, for every
// bin, the weights of the stimulated pixels whose delay has arrived, one term
// at a time in sorted order. When every pixel of a ring (one squared distance
// from the centre) has the same delay and the same weight, as the
// receptive-field stage leaves them, and the rings that contribute a term
// have strictly increasing delays in the order of their distance, the sorted
// order is the ring order up to ties, and ties hold only terms that change no
// bit of a sum (equal delays of the same ring, or weights of zero). Each bin
// is then a prefix of one sequence of additions: a ring's weight added once
// per stimulated pixel, ring after ring. The same holds for the off phase,
// whose subtractions start from the last on-phase value.
//
// prepare() checks all of that on the arrays themselves and says whether it
// holds; when it does not, the caller sorts and scans. prepareFromField()
// takes it from what the stages recorded when they built the field and a
// centred disc, without reading the arrays.

#include "core/Simulation.h"
#include "core/StageMemo.h"

#include <cstdint>
#include <vector>

namespace sorrelby {

struct PixelGeometry;

class DelayOrder {
public:
    // Reads SignalDelay, ReceptiveFieldWeight and StimulusMap. False when the
    // sums cannot be taken ring by ring: Speed not finite and positive, a
    // ring whose pixels differ in delay or weight, a stimulated pixel whose
    // stimulus is not exactly 1, a delay that is not finite, two
    // contributing rings whose delays do not increase with their distance, or
    // a LastOnValue of negative zero.
    bool prepare(const Simulation &sim);

    // The same for the field of `field` (valid and built on this state) under
    // a disc on the field's centre that stimulates every pixel of squared
    // distance below reach. Builds the field's terms on first use and grows
    // their on-phase sums as far as the disc needs. False where the ring
    // sums do not hold for the field, or LastOnValue is negative zero.
    bool prepareFromField(const Simulation &sim, FieldMemo &field, std::uint64_t reach);

    // The same for the field of `field` under any StimulusMap that holds only
    // 0 and 1: reads the map at the field's own pixels only (outside the field
    // every weight and delay is 0, and no such pixel adds a term).
    bool prepareFromFieldAndMap(const Simulation &sim, FieldMemo &field);

    // Valid after prepare() returned true.
    bool covered() const { return isCovered; }         // a stimulated pixel has a positive delay
    double minSignalDelay() const { return minDelay; } // the smallest such delay
    std::int32_t firstDelayedIndex() const { return firstDelayed; }

    // The on-phase sum at time t: every stimulated weight whose delay is <= t.
    double onValue(double t) const;
    // The off-phase value: lastOnValue less every stimulated weight whose
    // delay is <= elapsed (the time since the switch-off). Successive calls
    // with the same lastOnValue and a growing elapsed time continue the
    // previous subtraction instead of starting again.
    double offValue(double lastOnValue, double elapsed);

private:
    std::int64_t termsUpTo(double time) const;
    void sumOwnTerms();
    void useOwnTerms();

    // Per ring, read from the arrays.
    std::vector<double> ringDelay;
    std::vector<double> ringWeight;
    std::vector<std::int32_t> ringStimulated;

    // The contributing rings in delay order, and the running on-phase sum
    // after each of them (onPrefix[0] = 0).
    std::vector<double> termDelay;
    std::vector<double> termWeight;
    std::vector<std::int32_t> termCount;
    std::vector<double> onPrefix;

    // The terms in use: this order's own, or a prefix of a field's.
    const double *useDelay = nullptr;
    const double *useWeight = nullptr;
    const std::int32_t *useCount = nullptr;
    const double *usePrefix = nullptr;
    std::int64_t useSize = 0;

    bool isCovered = false;
    double minDelay = 0;
    std::int32_t firstDelayed = 0;

    // The subtraction under way.
    bool offStarted = false;
    double offBase = 0;
    double offRunning = 0;
    std::int64_t offDone = 0;
};

} // namespace sorrelby
