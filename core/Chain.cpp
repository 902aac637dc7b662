/*
 * Runs each stage once without a window, ending in the PSTH plot or, during an experiment, the
 * stored average.
 */
#include "core/Stages.h"

namespace sorrelby {

void runChainHeadless(Simulation &sim, const CoverageNotice &coverageNotice)
{
    {
        const PSTHRunScope running(sim);
        updateReceptiveField(sim, neuronTextsOf(sim));
        updateStimulus(sim);
        updatePSTH(sim, coverageNotice);
        if (sim.DrawPSTH)
            drawPSTHPlot(sim);
        else
            storeExperimentAverage(sim);
    }
    // Skipped if a stage throws.
    sim.PSTHOutdated = false;
}

} // namespace sorrelby
