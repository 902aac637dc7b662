#pragma once

// The value scale of the PSTH plot, shared by its drawing and its tests.

#include <cstdint>
#include <vector>

namespace sorrelby {

struct PlotScale {
    double top = 0;             // largest bin (strictly greater, NaN never taken)
    double bottom = 0;          // smallest bin, raised to 0 when above it
    double scale = 1;           // pixels per unit of value
    std::int64_t baseline = 0;  // picture row of the value 0

    // The picture row of a value: rounded down, never to nearest.
    std::int64_t rowOf(double value) const;
};

// A flat histogram (top - bottom <= 1e-10) gets scale 1 and the baseline
// plotHeight + 30; otherwise the range fills plotHeight pixels from row
// plotLeft down.
PlotScale psthPlotScale(const std::vector<double> &bins, int plotHeight, int plotLeft);

} // namespace sorrelby
