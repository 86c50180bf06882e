/*
 * Checks that seeding makes draws repeatable, that a small range is covered evenly, and that
 * between copes with ranges from one value to all of 32 bits. Each test seeds the source before
 * its first draw, so no result hangs on what an earlier test drew.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/random_source.h"

namespace {

TEST(RandomSource, SameSeedGivesSameNumber) {
    platform::RandomSource& source = platform::randomSource();
    source.seed(123456);
    const std::int32_t first = source.between(214748364, 2147483646);
    // Seeding with 999 and drawing once moves the source off its first state, so the match below
    // can only come from seeding with 123456 again.
    source.seed(999);
    source.between(214748364, 2147483646);
    source.seed(123456);
    EXPECT_EQ(source.between(214748364, 2147483646), first);
}

TEST(RandomSource, NearbySeedsGiveDifferentNumbers) {
    platform::RandomSource& source = platform::randomSource();
    source.seed(1000);
    const std::int32_t a = source.between(214748364, 2147483646);
    source.seed(1001);
    EXPECT_NE(source.between(214748364, 2147483646), a);
}

TEST(RandomSource, CoversASmallRangeEvenlyWithBothBounds) {
    platform::RandomSource& source = platform::randomSource();
    source.seed(42);
    std::vector<int> counts(5, 0);
    constexpr int kDraws = 50000;
    for (int i = 0; i < kDraws; ++i) {
        const std::int32_t value = source.between(-2, 2);
        ASSERT_GE(value, -2);
        ASSERT_LE(value, 2);
        // Adding 2 maps -2..2 to indexes 0..4; the ASSERTs above end the test before a stray value
        // could index outside counts.
        ++counts[value + 2];
    }
    // Each of five values expects 10000; 4 % either way is over 8 standard deviations.
    for (int count : counts) EXPECT_NEAR(count, kDraws / 5, 400);
}

TEST(RandomSource, HandlesTheWholeThirtyTwoBitRange) {
    platform::RandomSource& source = platform::randomSource();
    source.seed(7);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 64; ++i) {
        // This range holds 2^32 values, one more than the largest 32-bit unsigned number, so a
        // width computed in 32 bits would wrap to 0.
        const std::int32_t value = source.between(INT32_MIN, INT32_MAX);
        sawNegative |= value < 0;
        sawPositive |= value > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
    EXPECT_EQ(source.between(INT32_MAX, INT32_MAX), INT32_MAX);
}

}  // namespace
