#pragma once

// Sorting the signal delays of the PSTH stage in place, with an index array
// that follows every move. The exact sequence of swaps matters: it fixes the
// order of equal delays, and with it the order in which the PSTH sums its
// terms. Positions are 32-bit; differences and sums of positions are formed
// in 64 bits so that no range can overflow them.

#include <cstdint>

namespace sorrelby {

// Ranges of at most this many positions plus one are left to the insertion
// pass.
inline constexpr std::int64_t SortCutoff = 15;

// values[0..count-1] ascending afterwards; index[k] holds the entry that stood
// beside the value now at position k. Equal values end in the order that the
// partitioning pass leaves them in.
void SortWithIndex(double *values, std::int32_t count, std::int32_t *index);

// The partitioning pass over positions L..R (both inclusive). The pivot is
// the middle element; both scans stop at values equal to it, so long runs of
// equal values are split near their middle. A comparison with NaN is
// unordered and lets either scan move on.
void QuickSortWithIndex(double *values, std::int32_t L, std::int32_t R, std::int32_t *index);

// The final pass over positions 0..count-1: a stable insertion sort with a
// strict, ordered comparison.
void InsertionSortWithIndex(double *values, std::int32_t count, std::int32_t *index);

} // namespace sorrelby
