// The delay sort: its exact order of equal values, and that it sorts.

#include "core/DelaySort.h"
#include "reference/Differences.h"
#include "reference/ReferenceSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace sorrelby {
namespace {

std::vector<std::int32_t> identity(std::size_t n)
{
    std::vector<std::int32_t> index(n);
    std::iota(index.begin(), index.end(), 0);
    return index;
}

struct TieCase {
    std::vector<double> values;
    std::vector<std::int32_t> expectedIndex;
};

class DelaySortTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(DelaySortTies, EqualValuesEndInTheOrderThePassesLeave)
{
    std::vector<double> values = GetParam().values;
    std::vector<std::int32_t> index = identity(values.size());
    SortWithIndex(values.data(), static_cast<std::int32_t>(values.size()), index.data());
    EXPECT_EQ(index, GetParam().expectedIndex);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, DelaySortTies,
    ::testing::Values(TieCase{{3, 1, 2, 1}, {1, 3, 2, 0}},
                      // Short ranges: the insertion pass alone, stable.
                      TieCase{{5, 5, 5, 4}, {3, 0, 1, 2}},
                      TieCase{std::vector<double>(17, 7.0),
                              {9, 16, 15, 14, 13, 12, 11, 10, 8, 0, 7, 6, 5, 4, 3, 2, 1}},
                      TieCase{std::vector<double>(20, 0.0),
                              {11, 19, 18, 17, 16, 15, 14, 13, 12, 9, 10, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
                      // The pivot is the largest value: the upward scan runs
                      // to the end of the range and stops there.
                      TieCase{{1, 1, 1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 1, 1, 1, 1},
                              {16, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8}}));

TEST(DelaySort, CountZeroAndOneChangeNothing)
{
    std::vector<double> values{2.0};
    std::vector<std::int32_t> index{42};
    SortWithIndex(values.data(), 0, index.data());
    SortWithIndex(values.data(), 1, index.data());
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(index[0], 42);
}

TEST(DelaySort, SortsKeepsEachValueWithItsIndexAndOrdersTiesAsTheStraightforwardSort)
{
    std::mt19937 random(7);
    for (int n : {2, 16, 17, 100, 5000, 250000}) {
        std::vector<double> values(n);
        // Few distinct values, many ties, as with the pixel delays.
        std::uniform_int_distribution<int> pick(0, n / 8 + 1);
        for (double &v : values)
            v = pick(random) * 0.25;
        const std::vector<double> before = values;
        std::vector<std::int32_t> index = identity(values.size());
        std::vector<double> expected = values;
        std::vector<std::int32_t> expectedIndex = index;
        SortWithIndex(values.data(), n, index.data());
        // Equal values in the order the straightforward passes leave them.
        reference::sortWithIndex(expected.data(), n, expectedIndex.data());
        ASSERT_EQ(reference::arrayDifference(index, expectedIndex), "") << n;
        ASSERT_TRUE(std::is_sorted(values.begin(), values.end())) << n;
        std::vector<std::int32_t> seen = index;
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen, identity(values.size())) << n;
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(values[k], before[index[k]]) << n;
    }
}

TEST(DelaySort, PartitioningStaysInsideItsRange)
{
    // The pivot of 0..19 is its largest value; a scan that went beyond
    // position 19 would meet the small values after it. The pass leaves the
    // range as the straightforward pass does and touches nothing after it.
    std::vector<double> values(24, -1.0);
    for (int i = 0; i < 20; ++i)
        values[i] = i == 10 ? 100.0 : double(i % 7);
    std::vector<std::int32_t> index = identity(values.size());
    std::vector<double> expected = values;
    std::vector<std::int32_t> expectedIndex = index;

    QuickSortWithIndex(values.data(), 0, 19, index.data());
    reference::quickSortWithIndex(expected.data(), 0, 19, expectedIndex.data());
    EXPECT_EQ(values, expected);
    EXPECT_EQ(index, expectedIndex);
    for (int i = 20; i < 24; ++i) {
        EXPECT_EQ(values[i], -1.0);
        EXPECT_EQ(index[i], i);
    }
}

TEST(DelaySort, NotANumberNeitherHangsNorLosesAnEntry)
{
    std::vector<double> values(1000, 0.0);
    values[499] = std::numeric_limits<double>::quiet_NaN();
    values[700] = std::numeric_limits<double>::infinity();
    std::vector<std::int32_t> index = identity(values.size());
    SortWithIndex(values.data(), 1000, index.data());
    std::vector<std::int32_t> seen = index;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, identity(values.size()));
}

} // namespace
} // namespace sorrelby
