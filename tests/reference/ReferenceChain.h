#pragma once

// The chain written out the straightforward way, pixel by pixel and term by
// term: the receptive field with a cosine and two exponentials per pixel, the
// stimulus per pixel, the full sort of every delay and, for every bin, a scan
// of every sorted position. Slow, and the yardstick that the production
// stages are held to, bit for bit.

#include "core/Simulation.h"
#include "core/Stages.h"

namespace sorrelby::reference {

// The four per-pixel arrays, RadialProfile, ScanRadius, MaxDendriticDistance,
// MaxSignalDelay, RadiusOfReceptiveField and ReceptiveFieldBitmap; the PSTH
// cleared when PSTHInProgress is 0; the flags as the production stage sets
// them.
void buildReceptiveField(Simulation &sim, const NeuronTexts &texts);

// StimulusMap and StimulusBitmap on the current field (not rebuilt here).
void buildStimulus(Simulation &sim);

// Coverage check, SortWithIndex over all delays, the delay-ordered copies and
// a scan of every position from FirstDelayedIndex for every bin.
void computePSTH(Simulation &sim, const CoverageNotice &coverageNotice);

// The mean of bins PSTHBegin..PSTHEnd-1 into ExperimentData[ExperimentIndex],
// summed in increasing order from 0 (only the bins that exist are read).
void storeExperimentAverage(Simulation &sim);

// The whole chain from the number texts of the variables, PSTHInProgress 1
// while it runs; then the plot (DrawPSTH) or the average.
void runChain(Simulation &sim, const CoverageNotice &coverageNotice);

} // namespace sorrelby::reference
