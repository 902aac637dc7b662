// The delay sort: its exact order of equal values, and that it sorts.

#include "core/DelaySort.h"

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
                              {11, 19, 18, 17, 16, 15, 14, 13, 12, 9, 10, 0, 8, 7, 6, 5, 4, 3, 2, 1}}));

TEST(DelaySort, CountZeroAndOneChangeNothing)
{
    std::vector<double> values{2.0};
    std::vector<std::int32_t> index{42};
    SortWithIndex(values.data(), 0, index.data());
    SortWithIndex(values.data(), 1, index.data());
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(index[0], 42);
}

TEST(DelaySort, SortsAndKeepsEachValueWithItsIndex)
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
        SortWithIndex(values.data(), n, index.data());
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
    // position 19 would meet the small values after it.
    std::vector<double> values(24, -1.0);
    for (int i = 0; i < 20; ++i)
        values[i] = i == 10 ? 100.0 : double(i % 7);
    std::vector<std::int32_t> index = identity(values.size());
    std::vector<double> alone(values.begin(), values.begin() + 20);
    std::vector<std::int32_t> aloneIndex = identity(20);

    QuickSortWithIndex(values.data(), 0, 19, index.data());
    QuickSortWithIndex(alone.data(), 0, 19, aloneIndex.data());
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 20), alone);
    EXPECT_EQ(std::vector<std::int32_t>(index.begin(), index.begin() + 20), aloneIndex);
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
