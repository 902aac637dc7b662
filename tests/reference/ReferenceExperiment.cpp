/*
 * Sweeps the stimulus radius upward from 0 in steps of 1, running the whole chain at each step and
 * storing each step's mean in the next ExperimentData entry.
 */
#include "reference/ReferenceExperiment.h"

#include "reference/ReferenceChain.h"

namespace sorrelby::reference {

void runExperimentSweep(Simulation &sim, const CoverageNotice &coverageNotice)
{
    sim.DrawPSTH = false;
    sim.ExperimentIndex = 0;
    sim.StimulusXOffset = 0;
    sim.StimulusYOffset = 0;
    for (int i = 0; i < sim.ExperimentLength; ++i)
        sim.ExperimentData[i] = 0;

    int position = 0;
    sim.RadiusOfStimulus = position;
    // RadiusOfReceptiveField is read again after each chain, which rebuilds it, so the bound can
    // change between steps.
    while (double(position) < sim.RadiusOfReceptiveField && !sim.StopExperimentRequested) {
        runChain(sim, coverageNotice);
        position = position + 1;
        sim.RadiusOfStimulus = position;
        sim.ExperimentIndex = sim.ExperimentIndex + 1;
    }

    sim.StopExperimentRequested = false;
    sim.DrawPSTH = true;
}

} // namespace sorrelby::reference
