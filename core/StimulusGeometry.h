#pragma once

// Arithmetic of the stimulus pass that must give the same bits wherever it is
// done.

#include <cmath>
#include <cstdint>

namespace sorrelby {

// dx * dx + dy * dy as a double, for offsets up to a little over 2^31 pixels
// (a stimulus centre far off the grid): the squares and their sum are formed
// in 64 bits, where they cannot overflow, and only then rounded.
inline double squaredDistance(std::int64_t dx, std::int64_t dy)
{
    const std::uint64_t sum = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy);
    return static_cast<double>(sum);
}

// Whether a grating quotient u / StripeWidth falls in an even band: the
// quotient rounded to the nearest whole number, a tie going to the even one,
// is even. A quotient that is infinite or not a number counts as band 0.
// Works on the magnitude (rounding ties to even is symmetric) without a call
// into the maths library: adding and taking away 2^52 rounds a magnitude
// below 2^52 to a whole number in the default rounding mode.
inline bool inEvenBand(double quotient)
{
    constexpr double twoTo52 = 4503599627370496.0;
    constexpr double twoTo53 = 9007199254740992.0;
    const double magnitude = std::fabs(quotient);
    if (magnitude < twoTo52) {
        const double whole = (magnitude + twoTo52) - twoTo52;
        return (static_cast<std::int64_t>(whole) & 1) == 0;
    }
    // Whole already; from 2^53 on every double is even. NaN and the
    // infinities fail the comparison and count as band 0.
    if (magnitude < twoTo53)
        return (static_cast<std::int64_t>(magnitude) & 1) == 0;
    return true;
}

} // namespace sorrelby
