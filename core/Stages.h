#pragma once

// The three stages of the recomputation chain and the drawing of the result
// pictures, on the simulation state. What a stage needs from the window in
// mid-run (the coverage message) comes through a callback; the window's own
// stage methods publish the results to the controls.

#include "core/Simulation.h"

#include <QString>

#include <functional>

namespace sorrelby {

// The texts the receptive-field stage reads its three inputs from.
struct NeuronTexts {
    QString distanceToSoma;
    QString speed;
    QString period;
};
// The number texts of the current DistanceToSoma, Speed and Period.
NeuronTexts neuronTextsOf(const Simulation &sim);

// Shown when no stimulated pixel has a positive delay; the run goes on.
using CoverageNotice = std::function<void(const QString &message)>;
extern const QString CoverageMessage;

// PSTHBitmap white and every PSTHData bin 0 (the inner stages do this while
// no PSTH computation runs).
void clearPSTHResults(Simulation &sim);

// Receptive field: reads the three texts in order (a text that is not a number
// throws ConvertError, leaving the values converted before it stored and
// everything else as it was), then builds the radial profile, ScanRadius,
// MaxDendriticDistance, MaxSignalDelay, RadiusOfReceptiveField, the four
// per-pixel arrays and ReceptiveFieldBitmap; clears the PSTH results when
// PSTHInProgress is 0; leaves NeuronOutdated false, StimulusOutdated and
// PSTHOutdated true, DelaysSorted 0.
void buildReceptiveField(Simulation &sim, const NeuronTexts &texts);

// The stage as the chain runs it: reads the texts as above, and when they,
// ExponentialDecay and the grid are bit-equal to the last build on this state
// whose arrays and picture nothing else has written since, keeps that build
// (restoring the radius and the two derived values) instead of rebuilding it.
// Leaves exactly what buildReceptiveField leaves.
void updateReceptiveField(Simulation &sim, const NeuronTexts &texts);

// Stimulus on the current field (the field is not rebuilt here): StimulusMap
// and StimulusBitmap; clears the PSTH results when PSTHInProgress is 0;
// leaves StimulusOutdated false, PSTHOutdated true, DelaysSorted 0.
void buildStimulus(Simulation &sim);

// The stage as the chain runs it: a disc (not inverted, raw writer) that
// keeps its centre and grows over an unchanged field picture takes only the
// pixels of its new rings; anything else is built as above. Leaves exactly
// what buildStimulus leaves.
void updateStimulus(Simulation &sim);

// The histogram of the current field and stimulus: coverage check, delay
// order, times and bins (SignalOffBin, PSTHEndBin), PSTHData with the
// spontaneous activity. Bit for bit the term-by-term sums in delay order.
void computePSTH(Simulation &sim, const CoverageNotice &coverageNotice);

// The stage as the chain runs it, after updateReceptiveField and
// updateStimulus: when the memos say that the arrays hold their field and a
// disc on its centre, the sums come from the field's ring terms without
// reading the arrays. Leaves exactly what computePSTH leaves on those arrays.
void updatePSTH(Simulation &sim, const CoverageNotice &coverageNotice);

// Experiment mode: the mean of bins PSTHBegin..PSTHEnd-1 into
// ExperimentData[ExperimentIndex].
void storeExperimentAverage(Simulation &sim);

// The PSTH plot into PSTHBitmap (bars, curve, markers, axes, labels).
void drawPSTHPlot(Simulation &sim);

// PSTHInProgress is 1 while the PSTH stage runs (the inner stages then leave
// the PSTH results alone) and 0 again on every way out, an error included.
class PSTHRunScope {
public:
    explicit PSTHRunScope(Simulation &sim) : sim(sim) { sim.PSTHInProgress = 1; }
    ~PSTHRunScope() { sim.PSTHInProgress = 0; }
    PSTHRunScope(const PSTHRunScope &) = delete;
    PSTHRunScope &operator=(const PSTHRunScope &) = delete;

private:
    Simulation &sim;
};

// The whole chain without a window, in the stages' chain forms (update...):
// receptive field from the number texts of the variables, stimulus, PSTH,
// then the plot (DrawPSTH) or the average.
void runChainHeadless(Simulation &sim, const CoverageNotice &coverageNotice);

} // namespace sorrelby
