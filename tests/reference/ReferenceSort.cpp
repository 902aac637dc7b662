/*
 * Sorts an array of doubles ascending while moving a parallel int32 index array along with it, so
 * each value keeps the tag of its starting position. sortWithIndex first runs the recursive
 * partitioning pass, which leaves short ranges unsorted. One insertion pass over the whole array
 * then finishes it. Every move goes through swapAt or a paired assignment, so a value and its
 * index entry are never separated.
 */
#include "reference/ReferenceSort.h"

namespace sorrelby::reference {

namespace {

void swapAt(double *values, std::int32_t *index, std::int64_t a, std::int64_t b)
{
    const double v = values[a];
    values[a] = values[b];
    values[b] = v;
    const std::int32_t x = index[a];
    index[a] = index[b];
    index[b] = x;
}

} // namespace

void quickSortWithIndex(double *values, std::int64_t L, std::int64_t R, std::int32_t *index)
{
    // Cutoff example: L=0, R=15 gives 15, so those 16 positions are left for the insertion pass.
    if (R - L <= 15)
        return;
    // The middle element is swapped to L and becomes the pivot P. j starts one past R because each
    // loop turn decrements before testing.
    const std::int64_t M = (L + R) / 2;
    swapAt(values, index, L, M);
    const double P = values[L];
    std::int64_t i = L;
    std::int64_t j = R + 1;
    while (true) {
        // Moves on past smaller values and past unordered comparisons (NaN).
        i = i + 1;
        while (i <= R && (values[i] < P || values[i] != values[i] || P != P))
            i = i + 1;
        j = j - 1;
        while (j > L && (values[j] > P || values[j] != values[j] || P != P))
            j = j - 1;
        if (j < i)
            break;
        swapAt(values, index, i, j);
    }
    // Puts the pivot into its final place j. Each side is then partitioned on its own.
    swapAt(values, index, L, j);
    quickSortWithIndex(values, L, j - 1, index);
    quickSortWithIndex(values, i, R, index);
}

void insertionSortWithIndex(double *values, std::int32_t count, std::int32_t *index)
{
    if (count <= 1)
        return;
    for (std::int32_t i = 1; i <= count - 1; ++i) {
        const double v = values[i];
        const std::int32_t x = index[i];
        std::int32_t j = i;
        // The strict > stops at equal values, so ties keep their order and so does their index
        // order.
        while (j > 0 && values[j - 1] > v) {
            values[j] = values[j - 1];
            index[j] = index[j - 1];
            j = j - 1;
        }
        values[j] = v;
        index[j] = x;
    }
}

void sortWithIndex(double *values, std::int32_t count, std::int32_t *index)
{
    // count is widened before subtracting. A count of 0 gives R=-1, which falls under the cutoff,
    // so the pass returns at once.
    quickSortWithIndex(values, 0, std::int64_t(count) - 1, index);
    insertionSortWithIndex(values, count, index);
}

} // namespace sorrelby::reference
