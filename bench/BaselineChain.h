#pragma once

// The chain and the sweep as they stood before the chain learnt to reuse what
// an earlier run built: the yardstick of the speed benchmarks. Same results,
// bit for bit and pixel for pixel.

#include "core/Simulation.h"
#include "core/Stages.h"

namespace sorrelby::baseline {

void buildReceptiveField(Simulation &sim, const NeuronTexts &texts);
void buildStimulus(Simulation &sim);
void computePSTH(Simulation &sim, const CoverageNotice &coverageNotice);
void drawPSTHPlot(Simulation &sim);

// Field, stimulus, PSTH, then the plot or the average, as runChainHeadless.
void runChain(Simulation &sim, const CoverageNotice &coverageNotice);

// The whole sweep, as runExperimentSweepHeadless.
void runExperimentSweep(Simulation &sim, const CoverageNotice &coverageNotice);

} // namespace sorrelby::baseline
