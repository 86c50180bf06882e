/*
 * Pins down how a TRandom turns its state into numbers. A step multiplies last by 16807 modulo
 * 2147483647 and divides the result by a draw from the random source, which is re-seeded from the
 * clock; RndDouble scales that quotient onto low and high, and Rnd makes it whole by the text rule
 * tested first. The tests therefore fix the clock, script the source or override getnumber to get
 * predictable results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <tuple>

#include "draw/trandom.h"
#include "test_support.h"

namespace {

using testing_support::MemoryTest;
using testing_support::ScriptedSource;

struct TextRuleCase {
    double value;
    std::int32_t expected;
    friend std::ostream& operator<<(std::ostream& out, const TextRuleCase& c) {
        return out << c.value << " -> " << c.expected;
    }
};

class TextRule : public ::testing::TestWithParam<std::tuple<testing_support::ProcessLocale, TextRuleCase>> {};

// The rule reads a digit after the decimal point, so a locale that writes a comma must not change
// the result.
TEST_P(TextRule, RoundsByTheFirstDigitAfterThePointWhateverTheLocale) {
    const auto& [locale, rule] = GetParam();
    testing_support::LocaleSwitch switched(locale);
    EXPECT_EQ(wholeByText(rule.value), rule.expected) << rule.value;
}

// The values fit this rule: round down, then add 1 if the digit after the point is 5 or more. So
// -2.2 goes to -3 and stays, while -2.7 goes to -3 and then up to -2. Results that don't fit 32
// bits, infinities and NaN give INT32_MIN.
const TextRuleCase kTextRuleCases[] = {
    {2.5, 3}, {2.45, 2}, {7.96, 8}, {89.5, 90}, {-2.2, -3}, {-2.5, -2}, {-2.7, -2}, {-0.7, 0},
    {0.0, 0}, {82.00000022, 82},
    // exponent notation: the digit after the point is the second significant one
    {0.000096, 1}, {0.00009, 0},
    // 1e16 prints as "10000000000000000." with nothing after the point
    {1e16 + 0.0, INT32_MIN}, {2147483647.4, 2147483647}, {2147483647.6, INT32_MIN},
    {-2147483648.2, INT32_MIN}, {-2147483647.7, -2147483647},
    {std::numeric_limits<double>::infinity(), INT32_MIN},
    {-std::numeric_limits<double>::infinity(), INT32_MIN},
    {std::numeric_limits<double>::quiet_NaN(), INT32_MIN}};

INSTANTIATE_TEST_SUITE_P(Cases, TextRule,
                         ::testing::Combine(::testing::ValuesIn(testing_support::kProcessLocales),
                                            ::testing::ValuesIn(kTextRuleCases)));

// The base fixture resets the toolkit before each test and removes a scripted source afterwards,
// so neither carries over to the next test.
class Generator : public MemoryTest {};

TEST_F(Generator, CreateSetsSeedAndStateAndOneStepMultiplies) {
    ScriptedSource source(300000000);
    platform::setRandomSource(&source);
    platform::memory::setClock(4242);

    const auto generator = TRandom::Create(1.0);
    EXPECT_EQ(generator->seed, 1.0);
    EXPECT_EQ(generator->last, 1.0);
    EXPECT_DOUBLE_EQ(generator->getnumber(), 16807.0 / 300000000.0);
    EXPECT_EQ(generator->last, 16807.0);

    // Re-seeded from the clock, then asked for a divisor that is never 0.
    ASSERT_EQ(source.seeds.size(), 1u);
    EXPECT_EQ(source.seeds[0], 4242u);
    // With the smallest divisor, the largest state gives 2147483646 / 214748364, just over 10,
    // which is why outputs are not confined to 0..1.
    EXPECT_EQ(source.bounds[0], std::make_pair(214748364, 2147483646));
}

TEST_F(Generator, FreshObjectStartsAtZero) {
    const TRandom generator;
    EXPECT_EQ(generator.seed, 0.0);
    EXPECT_EQ(generator.last, 0.0);
}

TEST_F(Generator, StateFollowsTheMinimalStandardSequence) {
    const auto generator = TRandom::Create(1.0);
    // The divisor affects only the returned number, never last, so this needs no scripted source.
    for (int i = 0; i < 10000; ++i) generator->getnumber();
    // The well-known 10000th state of the minimal standard generator from seed 1.
    EXPECT_EQ(generator->last, 1043618065.0);
}

TEST_F(Generator, SeedsThatAreMultiplesOfTheModulusStayAtZero) {
    // A multiple of the modulus leaves remainder 0, and 0 times 16807 is 0 again, so the mappings
    // return their low bound.
    for (const double seed : {0.0, 2147483647.0, 2.0 * 2147483647.0}) {
        const auto generator = TRandom::Create(seed);
        EXPECT_EQ(generator->getnumber(), 0.0) << seed;
        EXPECT_EQ(generator->RndDouble(3.5, 9.0), 3.5) << seed;
        EXPECT_EQ(generator->Rnd(2, 10), 2) << seed;
    }
}

TEST_F(Generator, RndFromTwoToTenSpansTwoToEightyTwo) {
    ScriptedSource smallest(214748364);
    platform::setRandomSource(&smallest);
    const auto generator = TRandom::Create(0.0);
    generator->last = 739806647.0;  // one step from the largest state, 2147483646
    // The quotient is about 10.00000003, so 2 + 8 times it is about 82.0000002; the first digit
    // after the point is 0, giving 82.
    EXPECT_EQ(generator->Rnd(2, 10), 82);
    EXPECT_EQ(generator->last, 2147483646.0);

    platform::setRandomSource(nullptr);
    for (std::uint32_t clock = 0; clock < 3000; clock += 7) {
        platform::memory::setClock(clock);
        const std::int32_t value = TRandom::Create(clock)->Rnd(2, 10);
        ASSERT_GE(value, 2);
        ASSERT_LE(value, 82);
    }
}

TEST_F(Generator, EqualBoundsGiveThatValueMadeWhole) {
    for (std::uint32_t clock : {1u, 500u, 123456u}) {
        platform::memory::setClock(clock);
        // With no distance between the bounds the quotient drops out: 2.5 remains, and its digit 5
        // rounds it up to 3.
        EXPECT_EQ(TRandom::Create(clock)->Rnd(2.5, 2.5), 3);
    }
}

TEST_F(Generator, SameSeedInTheSameMillisecondRepeatsTheSequence) {
    platform::memory::setClock(777);
    const auto a = TRandom::Create(777.0);
    const auto b = TRandom::Create(777.0);
    // The clock stays at 777, so both generators get the same divisors as well as the same states.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->Rnd(1, 1000), b->Rnd(1, 1000));
}

TEST_F(Generator, CallsWithinOneMillisecondShareTheirDivisor) {
    platform::memory::setClock(31337);
    const auto a = TRandom::Create(5.0);
    const auto b = TRandom::Create(9.0);
    // Both states are exact, so the ratio of the outputs is the ratio of the states.
    const double ratio = a->getnumber() / b->getnumber();
    EXPECT_DOUBLE_EQ(ratio, (16807.0 * 5.0) / (16807.0 * 9.0));
}

TEST_F(Generator, SetseedChangesNothingThatFollows) {
    platform::memory::setClock(5000);
    const auto plain = TRandom::Create(1234.0);
    const auto reseeded = TRandom::Create(1234.0);
    // Only seed changes; the next step works from last, which still holds 1234.
    EXPECT_EQ(reseeded->setseed(99.0), 0);
    EXPECT_EQ(reseeded->seed, 99.0);
    EXPECT_EQ(reseeded->last, 1234.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plain->getnumber(), reseeded->getnumber());
}

TEST_F(Generator, NegativeSeedStaysAtOrBelowLow) {
    // The last seed is minus the modulus, so its state is zero; this is why the checks below allow
    // equality.
    for (std::int32_t seed : {-1, -5000, -2147483647}) {
        platform::memory::setClock(static_cast<std::uint32_t>(seed));
        const auto generator = TRandom::Create(seed);
        for (int i = 0; i < 20; ++i) {
            const double raw = generator->getnumber();
            ASSERT_LE(raw, 0.0);
            // This limit is -2147483646 / 214748364, the largest state size over the smallest
            // divisor.
            ASSERT_GE(raw, -10.000000027939677);
            // A quotient of 0 or less puts 2 + 8 times it at 2 or below, and rounding can't lift
            // it past 2. This call also advances the state, so each pass takes two steps.
            ASSERT_LE(generator->Rnd(2, 10), 2);
        }
    }
}

// A derived generator replaces getnumber; RndDouble and Rnd must use it.
class Fixed : public TRandom {
public:
    explicit Fixed(double raw) : raw(raw) {}
    double getnumber() override { return raw; }
    double raw;
};

TEST_F(Generator, MappingsGoThroughTheReplaceableStep) {
    Fixed fixed(0.5);
    EXPECT_EQ(fixed.RndDouble(10, 20), 15.0);
    EXPECT_EQ(fixed.Rnd(2, 3), 3);  // 2.5 rounds up
    fixed.raw = 10.0;
    // 2 + 10 * (10 - 2) = 82, the same top value as a real generator reaches above.
    EXPECT_EQ(fixed.RndDouble(2, 10), 82.0);  // high is no upper limit
}

}  // namespace
