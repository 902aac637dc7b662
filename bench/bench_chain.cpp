// The whole chain without a window (receptive field, stimulus, PSTH and the
// three pictures): the production stages against the straightforward chain.
// BM_Chain runs again on unchanged inputs, where the stages reuse what is
// current. BM_ChangedChain moves the period to the neighbouring double and
// back at alternate runs, so that the field, the stimulus picture and the
// sums all have to be built anew; also with the stages' memos switched off,
// when nothing is known of what the arrays held before. Each case first
// checks once that both chains give the same bins, arrays and pictures to the
// bit; the benchmark stops before timing otherwise.

#include "SweepCases.h"
#include "reference/ReferenceChain.h"

#include "core/Simulation.h"
#include "core/Stages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorrelby::bench {
namespace {

const CoverageNotice noNotice = [](const QString &) {};

using Chain = void (*)(Simulation &, const CoverageNotice &);

template <typename T, typename Allocator>
bool sameBits(const std::vector<T, Allocator> &a, const std::vector<T, Allocator> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void require(bool same, const char *what, SweepCase sweepCase)
{
    if (!same) {
        std::fprintf(stderr, "%s (%s): production and straightforward chain differ\n", what, caseName(sweepCase));
        std::abort();
    }
}

void changePeriod(Simulation &sim, double period)
{
    sim.Period = sim.Period == period ? std::nextafter(period, 100.0) : period;
}

// Three runs of each chain on the same changing inputs.
void requireSameChain(SweepCase sweepCase)
{
    static bool checked[2] = {false, false};
    if (checked[sweepCase])
        return;
    Simulation production = caseSimulation(sweepCase);
    Simulation literal = caseSimulation(sweepCase);
    const double period = production.Period;
    for (int run = 0; run < 3; ++run) {
        changePeriod(production, period);
        changePeriod(literal, period);
        runChainHeadless(production, noNotice);
        reference::runChain(literal, noNotice);
    }
    require(sameBits(production.PSTHData, literal.PSTHData), "bins", sweepCase);
    require(sameBits(production.StimulusMap, literal.StimulusMap), "stimulus map", sweepCase);
    require(sameBits(production.ReceptiveFieldWeight, literal.ReceptiveFieldWeight), "weights", sweepCase);
    require(production.ReceptiveFieldBitmap == literal.ReceptiveFieldBitmap, "field picture", sweepCase);
    require(production.StimulusBitmap == literal.StimulusBitmap, "stimulus picture", sweepCase);
    require(production.PSTHBitmap == literal.PSTHBitmap, "PSTH plot", sweepCase);
    checked[sweepCase] = true;
}

void BM_Chain(benchmark::State &state, Chain chain)
{
    const auto sweepCase = SweepCase(state.range(0));
    requireSameChain(sweepCase);
    Simulation sim = caseSimulation(sweepCase);
    for (auto _ : state) {
        chain(sim, noNotice);
        benchmark::DoNotOptimize(sim.PSTHData.data());
    }
    state.SetLabel(caseName(sweepCase));
}

void BM_ChangedChain(benchmark::State &state, Chain chain, bool memos)
{
    const auto sweepCase = SweepCase(state.range(0));
    requireSameChain(sweepCase);
    Simulation sim = caseSimulation(sweepCase);
    sim.stageMemo.shortcuts = memos;
    const double period = sim.Period;
    for (auto _ : state) {
        changePeriod(sim, period);
        chain(sim, noNotice);
        benchmark::DoNotOptimize(sim.PSTHData.data());
    }
    state.SetLabel(caseName(sweepCase));
}

// Production and straightforward chain of each case one after the other, so
// that a ratio comes from one stretch of the machine's load.
void configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.2);
}

BENCHMARK_CAPTURE(BM_Chain, production, runChainHeadless)->Arg(DefaultParameters)->Apply(configure);
BENCHMARK_CAPTURE(BM_Chain, straightforward, reference::runChain)->Arg(DefaultParameters)->Apply(configure);
BENCHMARK_CAPTURE(BM_ChangedChain, production, runChainHeadless, true)->Arg(DefaultParameters)->Apply(configure);
BENCHMARK_CAPTURE(BM_ChangedChain, without_memos, runChainHeadless, false)->Arg(DefaultParameters)->Apply(configure);
BENCHMARK_CAPTURE(BM_Chain, production, runChainHeadless)->Arg(LargeFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_Chain, straightforward, reference::runChain)->Arg(LargeFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_ChangedChain, production, runChainHeadless, true)->Arg(LargeFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_ChangedChain, without_memos, runChainHeadless, false)
    ->Arg(LargeFieldFineBins)
    ->Apply(configure);

} // namespace
} // namespace sorrelby::bench
