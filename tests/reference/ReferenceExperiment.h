#pragma once

// The variable-radius sweep written out step by step over the straightforward
// chain, without a window: the averages the production sweep must match bit
// for bit.

#include "core/Simulation.h"
#include "core/Stages.h"

namespace sorrelby::reference {

// DrawPSTH false, ExperimentIndex 0, offsets 0, every entry 0; then, from
// radius 0 while the radius is below RadiusOfReceptiveField and no stop is
// requested: the straightforward chain storing the step's mean in
// ExperimentData[ExperimentIndex], the next radius, the next index. Clears the
// stop request and sets DrawPSTH true at the end. Draws nothing.
void runExperimentSweep(Simulation &sim, const CoverageNotice &coverageNotice);

} // namespace sorrelby::reference
