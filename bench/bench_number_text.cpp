/*
 * Times numberText and readNumber over 1024 doubles from one of two fixed-seed generators, chosen
 * by the benchmark argument, so every run converts the same values. The reading benchmark first
 * writes those values to text outside the timed loop, so only parsing is measured.
 */
#include "core/NumberText.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace sorrelby;

namespace {

constexpr int kValueCount = 1024;

// Mantissas in [1, 10) with magnitudes from 1e-12 to 1e20, either sign.
std::vector<double> spreadValues()
{
    // A fixed seed gives the same values in every run and for both benchmarks.
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 20);
    std::vector<double> values(kValueCount);
    for (double &value : values)
        value = mantissa(engine) * std::pow(10.0, exponent(engine)) * (engine() % 2 ? -1 : 1);
    return values;
}

// What the edit boxes and tables hold: parameters, PSTH bin values around the
// spontaneous activity and bin times in steps of 0.3.
std::vector<double> parameterValues()
{
    const double parameters[] = {106, 0.05, 18, 11, 13, 36, 0, 30, 0.3, 58.65, 12.3457, 1024};
    std::mt19937_64 engine(11);
    std::normal_distribution<double> response(30.0, 12.0);
    std::vector<double> values(kValueCount);
    for (int i = 0; i < kValueCount; ++i) {
        switch (i % 3) {
        // Every third value from i = 0 walks the twelve parameters: i = 6 gives parameters[2], 18,
        // and the list repeats every 36 values.
        case 0: values[i] = parameters[(i / 3) % std::size(parameters)]; break;
        case 1: values[i] = response(engine); break;
        default: values[i] = i * 0.3; break;
        }
    }
    return values;
}

std::vector<double> valuesFor(const benchmark::State &state)
{
    return state.range(0) == 0 ? spreadValues() : parameterValues();
}

void BM_WriteNumberText(benchmark::State &state)
{
    const std::vector<double> values = valuesFor(state);
    for (auto _ : state) {
        for (double value : values) {
            QString text = numberText(value);
            benchmark::DoNotOptimize(text);
        }
    }
    // Items count single conversions, so the reported rate is per number rather than per batch of
    // 1024.
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

void BM_ReadNumberText(benchmark::State &state)
{
    std::vector<QString> texts;
    for (double value : valuesFor(state))
        texts.push_back(numberText(value));
    for (auto _ : state) {
        for (const QString &text : texts) {
            double value = readNumber(text);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

// Argument 0: values spread over magnitudes; 1: typical parameter and table values.
BENCHMARK(BM_WriteNumberText)->Arg(0)->Arg(1);
BENCHMARK(BM_ReadNumberText)->Arg(0)->Arg(1);

} // namespace
