// The experiment's step and the single chain against the chain as it stood
// before it learnt to reuse (BaselineChain): the whole sweep, which reuses the
// field and grows the disc ring by ring, and one chain that has to build
// everything because the field's inputs changed (the period moves by one
// unit in the last place at every run), also with the stages' memos switched
// off, when nothing is known of what the arrays held before. Each case first checks once
// that both give the same averages, or the same arrays and pictures, to the
// bit; the benchmark stops before timing otherwise. Run with the sweeps of
// bench_experiment.cpp (--benchmark_filter=Sweep) for the ratio against the
// straightforward sweep.

#include "support/GuiApplication.h"
#include "BaselineChain.h"

#include "core/Experiment.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorrelby {
namespace {

const CoverageNotice noNotice = [](const QString &) {};

enum Case { Defaults, WideFieldFineBins };

const char *caseName(Case c)
{
    return c == Defaults ? "defaults" : "period 15, speed 22, time scale 0.001";
}

// The case's parameters after one run of the whole chain, as the window's
// start-up leaves them.
Simulation prepared(Case c, bool shortcuts)
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    sim.stageMemo.shortcuts = shortcuts;
    if (c == WideFieldFineBins) {
        sim.Period = 15;
        sim.Speed = 22;
        sim.TimeScale = 0.001;
    }
    runChainHeadless(sim, noNotice);
    return sim;
}

template <typename T, typename Allocator>
bool sameBits(const std::vector<T, Allocator> &a, const std::vector<T, Allocator> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void require(bool same, const char *what, Case c)
{
    if (!same) {
        std::fprintf(stderr, "%s (%s): production and baseline differ\n", what, caseName(c));
        std::abort();
    }
}

void requireSameSweep(Case c)
{
    static bool checked[2] = {false, false};
    if (checked[c])
        return;
    Simulation production = prepared(c, true);
    Simulation baseline = prepared(c, true);
    runExperimentSweepHeadless(production, noNotice);
    baseline::runExperimentSweep(baseline, noNotice);
    require(sameBits(production.ExperimentData, baseline.ExperimentData), "sweep averages", c);
    require(production.ExperimentBitmap == baseline.ExperimentBitmap, "experiment plot", c);
    checked[c] = true;
}

// Moves the period to the neighbouring double and back at alternate calls:
// the field, the stimulus picture and the sums all have to be built anew.
void changePeriod(Simulation &sim, double period)
{
    sim.Period = sim.Period == period ? std::nextafter(period, 100.0) : period;
}

void requireSameChain(Case c)
{
    static bool checked[2] = {false, false};
    if (checked[c])
        return;
    Simulation production = prepared(c, true);
    Simulation baseline = prepared(c, true);
    const double period = production.Period;
    for (int run = 0; run < 3; ++run) {
        changePeriod(production, period);
        changePeriod(baseline, period);
        runChainHeadless(production, noNotice);
        baseline::runChain(baseline, noNotice);
    }
    require(sameBits(production.PSTHData, baseline.PSTHData), "bins", c);
    require(sameBits(production.StimulusMap, baseline.StimulusMap), "stimulus map", c);
    require(sameBits(production.ReceptiveFieldWeight, baseline.ReceptiveFieldWeight), "weights", c);
    require(production.ReceptiveFieldBitmap == baseline.ReceptiveFieldBitmap, "field picture", c);
    require(production.StimulusBitmap == baseline.StimulusBitmap, "stimulus picture", c);
    require(production.PSTHBitmap == baseline.PSTHBitmap, "PSTH plot", c);
    checked[c] = true;
}

using Sweep = void (*)(Simulation &, const CoverageNotice &);
using Chain = void (*)(Simulation &, const CoverageNotice &);

// A whole sweep, production or today's baseline.
void BM_StepSweep(benchmark::State &state, Sweep sweep)
{
    const auto c = Case(state.range(0));
    requireSameSweep(c);
    Simulation sim = prepared(c, true);
    for (auto _ : state) {
        sweep(sim, noNotice);
        benchmark::DoNotOptimize(sim.ExperimentData.data());
    }
    state.counters["steps"] = sim.ExperimentIndex;
    state.SetLabel(caseName(c));
}

// A chain after a change of the field's inputs. Without memos nothing is
// known of the previous run: every stage writes every element and pixel.
void BM_SingleChain(benchmark::State &state, Chain chain, bool memos)
{
    const auto c = Case(state.range(0));
    requireSameChain(c);
    Simulation sim = prepared(c, memos);
    const double period = sim.Period;
    for (auto _ : state) {
        changePeriod(sim, period);
        chain(sim, noNotice);
        benchmark::DoNotOptimize(sim.PSTHData.data());
    }
    state.SetLabel(caseName(c));
}

// Production and baseline of each case one after the other, so that a ratio
// comes from one stretch of the machine's load.
void configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_StepSweep, production, runExperimentSweepHeadless)->Arg(Defaults)->Apply(configure);
BENCHMARK_CAPTURE(BM_StepSweep, baseline, baseline::runExperimentSweep)->Arg(Defaults)->Apply(configure);
BENCHMARK_CAPTURE(BM_StepSweep, production, runExperimentSweepHeadless)->Arg(WideFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_StepSweep, baseline, baseline::runExperimentSweep)->Arg(WideFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_SingleChain, production, runChainHeadless, true)->Arg(Defaults)->Apply(configure);
BENCHMARK_CAPTURE(BM_SingleChain, without_memos, runChainHeadless, false)->Arg(Defaults)->Apply(configure);
BENCHMARK_CAPTURE(BM_SingleChain, baseline, baseline::runChain, true)->Arg(Defaults)->Apply(configure);
BENCHMARK_CAPTURE(BM_SingleChain, production, runChainHeadless, true)->Arg(WideFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_SingleChain, without_memos, runChainHeadless, false)->Arg(WideFieldFineBins)->Apply(configure);
BENCHMARK_CAPTURE(BM_SingleChain, baseline, baseline::runChain, true)->Arg(WideFieldFineBins)->Apply(configure);

} // namespace
} // namespace sorrelby
