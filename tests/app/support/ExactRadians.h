#pragma once

// The radians of a few rotation angles, each rounded once from its exact
// value (the literals carry digits well beyond a double's). The rotation's
// radians are computed with more precision than a double holds, so they must
// equal these bit for bit; double arithmetic (degrees x pi / 180 in doubles)
// gives the neighbouring double for each of these angles.

#include <QtGlobal>

#include <bit>
#include <numbers>

namespace sorrelby::test {

constexpr double RadiansOf30Degrees = 0.52359877559829887307710723;    // pi / 6
constexpr double RadiansOf43_5Degrees = 0.75921822461753336596180553;  // 29 pi / 120

static_assert(std::bit_cast<quint64>(30 * std::numbers::pi / 180) != std::bit_cast<quint64>(RadiansOf30Degrees));
static_assert(std::bit_cast<quint64>(43.5 * std::numbers::pi / 180) != std::bit_cast<quint64>(RadiansOf43_5Degrees));

// Doubles compared bit for bit (QCOMPARE on doubles allows a fuzzy match).
inline quint64 bitsOf(double value)
{
    return std::bit_cast<quint64>(value);
}

} // namespace sorrelby::test
