// The whole chain without a window (receptive field, stimulus, PSTH and the
// three pictures): the production stages against the straightforward chain.
// Both must give the same bins; the benchmark stops before timing otherwise.

#include "support/GuiApplication.h"
#include "reference/ReferenceChain.h"

#include "core/Simulation.h"
#include "core/Stages.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace sorrelby {
namespace {


using Setup = void (*)(Simulation &);

void defaults(Simulation &) {}

void wideFieldFineBins(Simulation &sim)
{
    sim.Period = 15;
    sim.Speed = 22;
    sim.TimeScale = 0.001;
}

Simulation prepared(Setup setup)
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    setup(sim);
    return sim;
}

void ignoreNotice(const QString &) {}

// Runs both chains once and aborts unless every bin agrees to the bit.
void requireSameBins(Setup setup, const char *name)
{
    Simulation fast = prepared(setup);
    Simulation slow = prepared(setup);
    runChainHeadless(fast, ignoreNotice);
    reference::runChain(slow, ignoreNotice);
    if (std::memcmp(fast.PSTHData.data(), slow.PSTHData.data(), fast.PSTHData.size() * sizeof(double)) != 0) {
        std::fprintf(stderr, "%s: production and reference bins differ\n", name);
        std::abort();
    }
}

template <bool Production>
void runChain(benchmark::State &state, Setup setup, const char *name)
{
    static bool checked[2] = {false, false};
    const int which = setup == defaults ? 0 : 1;
    if (!checked[which]) {
        requireSameBins(setup, name);
        checked[which] = true;
    }
    Simulation sim = prepared(setup);
    for (auto _ : state) {
        if constexpr (Production)
            runChainHeadless(sim, ignoreNotice);
        else
            reference::runChain(sim, ignoreNotice);
        benchmark::DoNotOptimize(sim.PSTHData.data());
    }
}

void BM_Chain(benchmark::State &state, Setup setup, const char *name)
{
    runChain<true>(state, setup, name);
}

void BM_ChainStraightforward(benchmark::State &state, Setup setup, const char *name)
{
    runChain<false>(state, setup, name);
}

void configure(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.2);
}

BENCHMARK_CAPTURE(BM_Chain, defaults, defaults, "defaults")->Apply(configure);
BENCHMARK_CAPTURE(BM_ChainStraightforward, defaults, defaults, "defaults")->Apply(configure);
BENCHMARK_CAPTURE(BM_Chain, wide_field_fine_bins, wideFieldFineBins, "wide field")->Apply(configure);
BENCHMARK_CAPTURE(BM_ChainStraightforward, wide_field_fine_bins, wideFieldFineBins, "wide field")->Apply(configure);

} // namespace
} // namespace sorrelby
