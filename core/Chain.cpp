#include "core/Stages.h"

namespace sorrelby {

namespace {

// PSTHInProgress is 1 for the whole run and 0 again on every way out.
class PsthRunScope {
public:
    explicit PsthRunScope(Simulation &sim) : sim(sim) { sim.PSTHInProgress = 1; }
    ~PsthRunScope() { sim.PSTHInProgress = 0; }
    PsthRunScope(const PsthRunScope &) = delete;
    PsthRunScope &operator=(const PsthRunScope &) = delete;

private:
    Simulation &sim;
};

} // namespace

void runChainHeadless(Simulation &sim, const CoverageNotice &coverageNotice)
{
    {
        PsthRunScope scope(sim);
        buildReceptiveField(sim, neuronTextsOf(sim));
        buildStimulus(sim);
        computePSTH(sim, coverageNotice);
        if (sim.DrawPSTH)
            drawPSTHPlot(sim);
        else
            storeExperimentAverage(sim);
    }
    sim.PSTHOutdated = false;
}

} // namespace sorrelby
