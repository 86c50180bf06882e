/*
 * Checks the draw from its arithmetic up to a whole START, on the in-memory platform, which
 * records label changes and pauses. The lowest tests give numbers to productMagnitude and reduce
 * and compare the results. Above them, extractionDraw is judged by the updates and sleeps it
 * leaves behind, and redrawEqualPairs by how often it calls back for new values. startHandler
 * comes last, with the first draw and its redraws together.
 */
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "draw/extraction.h"
#include "draw/trandom.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "test_support.h"

namespace {

using platform::memory::GadgetKind;
using testing_support::MemoryTest;

class Draw : public MemoryTest {
protected:
    void SetUp() override {
        // The base class prepares the platform first; the window and the labels are made after
        // that.
        MemoryTest::SetUp();
        const platform::Gadget window = platform::createWindow(u"w", {0, 0, 10, 10});
        for (int column = 0; column < draw::kColumns; ++column)
            board.labels[column] = platform::createLabel(u"0", {column, 0, 1, 1}, window);
    }

    // A label that is not on the board gives -1, which matches no expected column and so fails the
    // comparison.
    int columnOf(platform::Gadget label) const {
        for (int column = 0; column < draw::kColumns; ++column)
            if (board.labels[column] == label) return column;
        return -1;
    }

    draw::Board board;
};

TEST_F(Draw, EachColumnChangesCycleCountTimesLeftToRightAndKeepsItsLastNumber) {
    draw::extractionDraw(board, 5);

    const auto& updates = platform::memory::labelUpdates();
    ASSERT_EQ(updates.size(), 25u);
    // Update i belongs to column i / 5: 0 to 4 to the first, 20 to 24 to the last. One column is
    // finished before the next begins.
    for (std::size_t i = 0; i < updates.size(); ++i) EXPECT_EQ(columnOf(updates[i].gadget), int(i / 5)) << i;
    for (int column = 0; column < draw::kColumns; ++column) {
        // The last updates of the five columns are numbers 4, 9, 14, 19 and 24.
        const std::u16string& last = updates[column * 5 + 4].text;
        EXPECT_EQ(platform::memory::record(board.labels[column]).text, last);
        EXPECT_EQ(std::u16string(last), platform::decimalText(board.values[column]));
    }
}

TEST_F(Draw, PausesAfterEveryCycleByColumn) {
    const std::uint32_t start = platform::memory::clock();
    draw::extractionDraw(board, 3);

    // The pause starts at 100 ms and grows by 50 with each column. Three cycles make 3 * (100 +
    // 150 + 200 + 250 + 300) = 3000 ms.
    const std::vector<std::uint32_t> expected{100, 100, 100, 150, 150, 150, 200, 200,
                                              200, 250, 250, 250, 300, 300, 300};
    EXPECT_EQ(platform::memory::sleeps(), expected);
    EXPECT_EQ(platform::memory::clock() - start, 3000u);
    // Each number is on the label before its pause starts.
    EXPECT_EQ(platform::memory::labelUpdates().front().clock, start);
    // The last number appears 2700 ms after the start, and its own pause of 300 follows.
    EXPECT_EQ(platform::memory::labelUpdates().back().clock, start + 3000u - 300u);
}

TEST_F(Draw, NoCyclesLeavesTheLabelsAlone) {
    draw::extractionDraw(board, 0);
    EXPECT_TRUE(platform::memory::labelUpdates().empty());
    EXPECT_TRUE(platform::memory::sleeps().empty());
}

// Numbers stay in 0..90 for every clock, including the counter's halfway
// point (where a signed reading would turn negative) and its wrap to zero.
TEST_F(Draw, NumbersStayBetweenZeroAndNinetyWhateverTheClock) {
    // A draw of 25 cycles pauses for 25 * 1000 = 25000 ms, so a start at 0xFFFFF000, 4096 ms
    // before the wrap, carries the clock over zero in the middle of a draw. 0x7FFFFF00 crosses the
    // halfway point in the same way.
    for (std::uint32_t start : {0u, 1u, 5000u, 0x7FFFFF00u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFF000u, 0xFFFFFFFFu}) {
        platform::memory::setClock(start);
        draw::extractionDraw(board, 25);
    }
    for (const auto& update : platform::memory::labelUpdates()) {
        // The text holds only ASCII characters, so each one can be narrowed by itself. stoi throws
        // on text that does not begin with a number, which fails the test too.
        const int number = std::stoi(std::string(update.text.begin(), update.text.end()));
        ASSERT_GE(number, 0);
        ASSERT_LE(number, 90);
    }
}

struct ProductCase {
    std::int32_t first;
    std::int32_t second;
    // Needs 64 bits: the magnitude of -2147483648 is one more than a signed 32-bit number can
    // hold.
    std::int64_t magnitude;
    // GoogleTest uses this to print a failing case as readable numbers.
    friend std::ostream& operator<<(std::ostream& out, const ProductCase& c) {
        return out << c.first << " x " << c.second << " -> " << c.magnitude;
    }
};

class Product : public ::testing::TestWithParam<ProductCase> {};

TEST_P(Product, WrapsOnThirtyTwoBitsThenTakesTheMagnitude) {
    EXPECT_EQ(draw::productMagnitude(GetParam().first, GetParam().second), GetParam().magnitude);
}

// 1000000 * 3000 is 3000000000; less 4294967296 it is -1294967296, and the sign is dropped. 46341
// squared is 2147488281, just past the signed limit, and wraps to -2147479015.
INSTANTIATE_TEST_SUITE_P(
    Cases, Product,
    ::testing::Values(ProductCase{9, 10, 90}, ProductCase{1000000, 3000, 1294967296},  // 3e9 wraps negative
                      ProductCase{1048576, 4096, 0},                                  // wraps to exactly 0
                      ProductCase{1048576, 2048, 2147483648LL},  // -2^31 becomes +2^31, not negative
                      ProductCase{-7, 3, 21}, ProductCase{INT32_MIN, -1, 2147483648LL},
                      ProductCase{46341, 46341, 2147479015}));

// Rnd(2, 10) gives exactly d when getnumber returns (d - 2) / 8.
class Divisors : public TRandom {
public:
    explicit Divisors(std::vector<int> values) : values(values.begin(), values.end()) {}
    // Each call uses up one divisor. The list must hold as many as reduce asks for, since front()
    // on an empty deque is undefined.
    double getnumber() override {
        const int divisor = values.front();
        values.pop_front();
        // Eighths are exact in binary, so no rounding disturbs the divisor: 2 gives 0.0 and 10
        // gives 1.0. Values below 2 come out negative, as with -3, which gives -0.625.
        return (divisor - 2) / 8.0;
    }
    std::deque<int> values;
};

struct ReduceCase {
    std::int64_t candidate;
    std::vector<int> divisors;
    std::int64_t result;
    friend std::ostream& operator<<(std::ostream& out, const ReduceCase& c) {
        out << c.candidate << " /";
        for (int divisor : c.divisors) out << ' ' << divisor;
        return out << " -> " << c.result;
    }
};

class Reduce : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(Reduce, DividesUntilBelowNinety) {
    Divisors divisors(GetParam().divisors);
    EXPECT_EQ(draw::reduce(GetParam().candidate, divisors), GetParam().result);
    EXPECT_TRUE(divisors.values.empty()) << "every scripted divisor is used";
}

// Quotients are cut toward zero: 179 / 2 is 89 and 500 / -3 is -166. With 500 and {0, 1, 5, 2},
// the 0 is passed over, 1 leaves 500, 5 gives 100 and 2 gives 50. The large case {2, 82, 82, 82,
// 82} goes through 1073741824, 13094412, 159687 and 1947 to 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reduce,
    ::testing::Values(ReduceCase{179, {2}, 89},            // stops below 90
                      ReduceCase{180, {2, 3}, 30},         // a quotient of 90 is divided again
                      ReduceCase{1294967296, {10, 10, 10, 10, 10, 10, 10, 10}, 12},
                      ReduceCase{2147483648LL, {2, 82, 82, 82, 82}, 23},
                      ReduceCase{500, {0, 1, 5, 2}, 50},   // 0 is skipped, 1 changes nothing
                      ReduceCase{500, {-3}, -166}));       // a negative divisor ends it

TEST_F(Draw, TheTenPairsAreComparedInOrderOnTheLatestValues) {
    // Each redraw takes the next scripted board; record which pairs triggered.
    std::array<std::int32_t, 5> values{1, 1, 3, 4, 5};  // 1-2 equal
    std::deque<std::array<std::int32_t, 5>> redraws{
        {7, 7, 7, 2, 2},   // after 1-2: 1-3 equal, 1-2 is not compared again
        {1, 2, 3, 4, 5},   // after 1-3: nothing equal
    };
    int draws = 0;
    // The callback writes to the same array that is being compared, so later pairs see the new
    // numbers. On a copy of the first board only 1-2 would fire, and the count would be 1.
    draw::redrawEqualPairs(values, [&] {
        ++draws;
        values = redraws.front();
        redraws.pop_front();
    });
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(values, (std::array<std::int32_t, 5>{1, 2, 3, 4, 5}));
}

TEST_F(Draw, EveryEqualPairRedrawsOnceAndColumnFiveMeetsAllOthers) {
    struct Case {
        std::array<std::int32_t, 5> values;
        int draws;
    };
    // Five columns form 5 * 4 / 2 = 10 pairs, the most that can fire. The callback here leaves the
    // values alone, so each count is simply the number of equal pairs.
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 0},
        {{9, 9, 9, 9, 9}, 10},  // values never change: every pair fires
        {{1, 2, 3, 4, 1}, 1},   // 1-5
        {{1, 2, 3, 4, 4}, 1},   // 4-5, the last pair
        {{5, 2, 3, 4, 5}, 1},
    };
    for (const Case& c : cases) {
        int draws = 0;
        draw::redrawEqualPairs(c.values, [&] { ++draws; });
        EXPECT_EQ(draws, c.draws);
    }
}

TEST_F(Draw, StartTracesOnceAndRunsAtLeastOneWholeDraw) {
    draw::startHandler(board, 5);
    EXPECT_EQ(traced, std::vector<std::u16string>{u"Button Button1 was pressed"});
    const std::size_t updates = platform::memory::labelUpdates().size();
    EXPECT_GE(updates, 25u);
    // The first draw and at most ten redraws, one for each pair, make 11 * 25 = 275 updates. The
    // remainder of zero below shows that no draw stopped halfway.
    EXPECT_LE(updates, 11u * 25u);
    EXPECT_EQ(updates % 25u, 0u);
}

}  // namespace
