#pragma once

// The two parameter sets that the benchmarks measure: the defaults (a field
// radius of 106, so 106 experiment steps) and a large field with fine bins
// (period 15, speed 22, time scale 0.001: 247 steps over all 1024 bins).

#include "core/Simulation.h"

#include <QByteArray>

namespace sorrelby::bench {

enum SweepCase { DefaultParameters, LargeFieldFineBins };

const char *caseName(SweepCase sweepCase);

// The case's parameters on a default simulation, nothing computed yet.
Simulation caseSimulation(SweepCase sweepCase);

// The same after one run of the whole chain, as the window's start-up leaves
// it.
Simulation preparedSimulation(SweepCase sweepCase);

// The case as a user's settings file holds it; empty for the defaults.
QByteArray caseSettings(SweepCase sweepCase);

} // namespace sorrelby::bench
