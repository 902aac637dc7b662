#pragma once

// The variable-radius experiment: a centred disc (or the grating's half band
// width) grows by one pixel per step while the radius stays below the field's
// radius; every step runs the whole chain and stores the mean of the chosen
// PSTH bins in ExperimentData[ExperimentIndex]. The window's run handler
// strings these pieces together with its controls and event processing:
//
//     beginExperiment(sim);                     // then clear the table, progress 0
//     radius bar := 0                           // its change handler sets RadiusOfStimulus
//     while (experimentContinues(sim, radius bar position)) {
//         PSTH stage                            // DrawPSTH is false: stores the mean
//         progress := experimentProgress(sim, radius bar position);
//         process events                        // Stop sets StopExperimentRequested
//         radius bar := position + 1;
//         advanceExperimentIndex(sim);
//     }
//     finishExperimentSweep(sim);               // then progress 100
//     fill the table from experimentTableRows(sim);
//     drawExperimentPlot(sim);                  // then show ExperimentBitmap
//     endExperiment(sim);                       // on every way out, an error included

#include "core/Simulation.h"
#include "core/Stages.h"

#include <QString>

#include <vector>

namespace sorrelby {

// Start of a run: DrawPSTH false (the PSTH stage stores instead of drawing),
// ExperimentIndex 0, the stimulus centred (offset variables 0; their controls
// keep their texts) and every ExperimentData entry 0. Stimulus type, rotation
// and inversion are left as they are.
void beginExperiment(Simulation &sim);

// The test before every step: the radius position, as a double, lies below
// RadiusOfReceptiveField (read afresh; NaN never passes) and no stop is
// requested.
bool experimentContinues(const Simulation &sim, int radiusPosition);

// Progress after the step at radiusPosition, in percent:
// floor(position * 100 / RadiusOfReceptiveField) in double precision, with the
// field radius the step has just found (0 for a non-finite quotient).
int experimentProgress(const Simulation &sim, int radiusPosition);

// After a step: the next step writes the next entry.
void advanceExperimentIndex(Simulation &sim);

// End of the sweep, stopped or not: the stop request is cleared so it never
// carries over to the next run.
void finishExperimentSweep(Simulation &sim);

// Back to idle, on every way out of a run: DrawPSTH true, no stop pending.
void endExperiment(Simulation &sim);

// One filled row of the experiment table (row 0 holds the headers).
struct ExperimentTableRow {
    int row;          // 1 .. floor(RadiusOfReceptiveField) - 1; also the radius
    QString radius;   // decimal integer text of the radius
    QString average;  // number text of ExperimentData[row]
};
// The rows to fill after a run, in increasing order; rows from
// floor(RadiusOfReceptiveField) on stay empty. Radius 0 is never listed.
std::vector<ExperimentTableRow> experimentTableRows(const Simulation &sim);

// The plot of the mean response against the radius into ExperimentBitmap:
// white background, curve, axes with arrow heads, the field radius below the
// horizontal axis and the labels 0, largest and smallest on white boxes.
// Sets ExperimentXScale and ExperimentStepWidth. Needs a QGuiApplication for
// its texts.
void drawExperimentPlot(Simulation &sim);

// The whole run without a window: begin, radius 0, every step through
// runChainHeadless (which stores the step's mean), finish, the plot, end.
// Moving the radius is what the radius track bar's change handler does:
// RadiusOfStimulus := position. DrawPSTH is true again on every way out.
void runExperimentSweepHeadless(Simulation &sim, const CoverageNotice &coverageNotice);

} // namespace sorrelby
