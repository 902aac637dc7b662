#pragma once

// The delay sort written out term by term: the partitioning pass with its
// cutoff, recursing on the left part first, then one insertion pass over the
// whole array. Shares no code with the production sort, so a comparison with
// it can catch a fault there.

#include <cstdint>

namespace sorrelby::reference {

// values[0..count-1] ascending afterwards; every move of a value moves the
// index entry beside it.
void sortWithIndex(double *values, std::int32_t count, std::int32_t *index);

// The partitioning pass over positions L..R (both inclusive); ranges of at
// most 16 positions are left as they are.
void quickSortWithIndex(double *values, std::int64_t L, std::int64_t R, std::int32_t *index);

// The stable insertion pass over positions 0..count-1.
void insertionSortWithIndex(double *values, std::int32_t count, std::int32_t *index);

} // namespace sorrelby::reference
