// The whole variable-radius sweep without a window: the production chain
// against the sweep over the straightforward chain, on the default parameters
// (106 steps) and on a large field with fine bins (247 steps, all 1024 bins).
// Each case first checks once that both give the same averages to the bit.

#include "SweepCases.h"
#include "core/Experiment.h"
#include "core/Simulation.h"
#include "core/Stages.h"
#include "reference/ReferenceExperiment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace sorrelby::bench {
namespace {

const CoverageNotice noNotice = [](const QString &) {};

// Averages of the straightforward sweep, computed at most once per case.
std::map<SweepCase, std::vector<double>> literalAverages;

const std::vector<double> &literalAveragesOf(SweepCase sweepCase)
{
    auto found = literalAverages.find(sweepCase);
    if (found == literalAverages.end()) {
        Simulation sim = preparedSimulation(sweepCase);
        reference::runExperimentSweep(sim, noNotice);
        found = literalAverages.emplace(sweepCase, sim.ExperimentData).first;
    }
    return found->second;
}

void abortUnlessEqual(SweepCase sweepCase, const std::vector<double> &production)
{
    const std::vector<double> &literal = literalAveragesOf(sweepCase);
    if (production.size() != literal.size()
        || std::memcmp(production.data(), literal.data(), literal.size() * sizeof(double)) != 0) {
        std::fprintf(stderr, "experiment sweep (%s): production averages differ from the straightforward sweep\n",
                     caseName(sweepCase));
        std::abort();
    }
}

void BM_ExperimentSweep(benchmark::State &state)
{
    const auto sweepCase = SweepCase(state.range(0));
    Simulation sim = preparedSimulation(sweepCase);
    runExperimentSweepHeadless(sim, noNotice);
    abortUnlessEqual(sweepCase, sim.ExperimentData);
    for (auto _ : state) {
        runExperimentSweepHeadless(sim, noNotice);
        benchmark::DoNotOptimize(sim.ExperimentData.data());
    }
    state.counters["steps"] = sim.ExperimentIndex;
    state.SetLabel(caseName(sweepCase));
}

void BM_ExperimentSweepStraightforward(benchmark::State &state)
{
    const auto sweepCase = SweepCase(state.range(0));
    Simulation sim = preparedSimulation(sweepCase);
    for (auto _ : state) {
        reference::runExperimentSweep(sim, noNotice);
        benchmark::DoNotOptimize(sim.ExperimentData.data());
    }
    literalAverages.emplace(sweepCase, sim.ExperimentData);
    state.counters["steps"] = sim.ExperimentIndex;
    state.SetLabel(caseName(sweepCase));
}

// The straightforward sweeps run first and once per repetition; the
// production ones reuse their averages for the check.
BENCHMARK(BM_ExperimentSweepStraightforward)
    ->Arg(DefaultParameters)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExperimentSweepStraightforward)
    ->Arg(LargeFieldFineBins)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExperimentSweep)
    ->Arg(DefaultParameters)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExperimentSweep)
    ->Arg(LargeFieldFineBins)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace sorrelby::bench
