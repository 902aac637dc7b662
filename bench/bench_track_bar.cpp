// A track bar with a tick at every position, painted into an image at the
// width of the experiment page's bin-range bars (505 pixels): the 0..58 645
// that the default time scale gives them, the ranges that time scales down to
// 0.0000000295 give them, and ranges out to the int limits.

#include "app/TrackBar.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <climits>
#include <string>

namespace {

struct BarRange {
    int min;
    int max;
};

const BarRange barRanges[] = {
    {0, 58645},
    {0, 59660098},
    {0, 514437514},
    {0, 1987995817},
    {0, INT_MAX},
    {-1000000000, 1000000000},
    {INT_MIN, 0},
    {INT_MIN, INT_MAX},
};

void BM_TrackBarPaint(benchmark::State &state)
{
    const BarRange range = barRanges[state.range(0)];
    state.SetLabel(std::to_string(range.min) + ".." + std::to_string(range.max));
    sorrelby::TrackBar bar;
    bar.setMin(range.min);
    bar.setMax(range.max);
    bar.setPosition(range.min + int(((long long)range.max - range.min) / 3));
    bar.resize(505, 46);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar.render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrackBarPaint)->DenseRange(0, std::size(barRanges) - 1)->Unit(benchmark::kMicrosecond);

} // namespace
