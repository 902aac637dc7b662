#include "core/DelaySort.h"

#include <utility>

namespace sorrelby {

namespace {

void swapEntries(double *values, std::int32_t *index, std::int64_t a, std::int64_t b)
{
    std::swap(values[a], values[b]);
    std::swap(index[a], index[b]);
}

} // namespace

void QuickSortWithIndex(double *values, std::int32_t L, std::int32_t R, std::int32_t *index)
{
    std::int64_t left = L;
    std::int64_t right = R;
    // The two parts left by a partition are disjoint, so the order in which
    // they are sorted changes nothing. The smaller part is sorted by a nested
    // call and the larger one by the next round of this loop, which keeps the
    // nesting depth logarithmic whatever the input.
    while (right - left > SortCutoff) {
        const std::int64_t middle = (left + right) / 2;
        swapEntries(values, index, left, middle);
        const double pivot = values[left];

        std::int64_t i = left;
        std::int64_t j = right + 1;
        for (;;) {
            // !(a >= b) and !(a <= b) hold for a smaller (larger) value and
            // for an unordered comparison alike.
            ++i;
            while (i <= right && !(values[i] >= pivot))
                ++i;
            --j;
            while (j > left && !(values[j] <= pivot))
                --j;
            if (j < i)
                break;
            swapEntries(values, index, i, j);
        }
        swapEntries(values, index, left, j);

        // Parts left..j-1 and i..right.
        if (j - 1 - left <= right - i) {
            QuickSortWithIndex(values, static_cast<std::int32_t>(left), static_cast<std::int32_t>(j - 1), index);
            left = i;
        } else {
            QuickSortWithIndex(values, static_cast<std::int32_t>(i), static_cast<std::int32_t>(right), index);
            right = j - 1;
        }
    }
}

void InsertionSortWithIndex(double *values, std::int32_t count, std::int32_t *index)
{
    if (count <= 1)
        return;
    for (std::int32_t i = 1; i < count; ++i) {
        const double v = values[i];
        const std::int32_t x = index[i];
        std::int32_t j = i;
        while (j > 0 && values[j - 1] > v) {
            values[j] = values[j - 1];
            index[j] = index[j - 1];
            --j;
        }
        values[j] = v;
        index[j] = x;
    }
}

void SortWithIndex(double *values, std::int32_t count, std::int32_t *index)
{
    if (count <= 1)
        return;
    QuickSortWithIndex(values, 0, count - 1, index);
    InsertionSortWithIndex(values, count, index);
}

} // namespace sorrelby
