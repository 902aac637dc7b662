/*
 * Holds the steps of the variable-radius sweep and the headless run that chains them.
 * beginExperiment switches the PSTH stage to storing, each step runs the chain at the current
 * radius and then advances ExperimentIndex, and a scope object restores DrawPSTH and clears the
 * stop request on every exit, exceptions included.
 */
#include "core/Experiment.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sorrelby {

void beginExperiment(Simulation &sim)
{
    sim.DrawPSTH = false;
    sim.ExperimentIndex = 0;
    sim.StimulusXOffset = 0;
    sim.StimulusYOffset = 0;
    std::fill(sim.ExperimentData.begin(), sim.ExperimentData.end(), 0.0);
}

bool experimentContinues(const Simulation &sim, int radiusPosition)
{
    // The field radius is re-read at each step; with a radius of 3.5, positions 0 to 3 run, which
    // makes four steps.
    return double(radiusPosition) < sim.RadiusOfReceptiveField && !sim.StopExperimentRequested;
}

int experimentProgress(const Simulation &sim, int radiusPosition)
{
    return floorToInt(double(radiusPosition) * 100.0 / sim.RadiusOfReceptiveField);
}

void advanceExperimentIndex(Simulation &sim)
{
    sim.ExperimentIndex += 1;
}

void finishExperimentSweep(Simulation &sim)
{
    sim.StopExperimentRequested = false;
}

void endExperiment(Simulation &sim)
{
    sim.StopExperimentRequested = false;
    sim.DrawPSTH = true;
}

std::vector<ExperimentTableRow> experimentTableRows(const Simulation &sim)
{
    // The table has ExperimentLength rows below its header, but row i shows
    // entry i, so the last row that has an entry is ExperimentLength - 1.
    const int lastRow = std::min(floorToInt(sim.RadiusOfReceptiveField) - 1,
                                 int(sim.ExperimentData.size()) - 1);
    std::vector<ExperimentTableRow> rows;
    for (int i = 1; i <= lastRow; ++i)
        rows.push_back({i, integerText(i), numberText(sim.ExperimentData[i])});
    return rows;
}

namespace {

// Undoes the run's DrawPSTH and stop request however the sweep is left.
class ExperimentRunScope {
public:
    explicit ExperimentRunScope(Simulation &sim) : sim(sim) {}
    // Runs even when a step throws, so DrawPSTH never stays false.
    ~ExperimentRunScope() { endExperiment(sim); }
    ExperimentRunScope(const ExperimentRunScope &) = delete;
    ExperimentRunScope &operator=(const ExperimentRunScope &) = delete;

private:
    Simulation &sim;
};

} // namespace

void runExperimentSweepHeadless(Simulation &sim, const CoverageNotice &coverageNotice)
{
    ExperimentRunScope scope(sim);
    beginExperiment(sim);
    int radiusPosition = 0;
    // Set before the first test, so step 0 runs with a stimulus of radius zero.
    sim.RadiusOfStimulus = radiusPosition;
    while (experimentContinues(sim, radiusPosition)) {
        runChainHeadless(sim, coverageNotice);
        radiusPosition += 1;
        // Set before the index moves, the same order as the window's radius bar and then the
        // index.
        sim.RadiusOfStimulus = radiusPosition;
        advanceExperimentIndex(sim);
    }
    finishExperimentSweep(sim);
    drawExperimentPlot(sim);
}

} // namespace sorrelby
