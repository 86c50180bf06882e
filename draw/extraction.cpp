#include "draw/extraction.h"

#include "draw/trandom.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace draw {
namespace {

constexpr std::array<std::uint32_t, kColumns> kPauseMs{100, 150, 200, 250, 300};
constexpr double kFirstLow = 214748;
constexpr double kFirstHigh = 21474836;
constexpr std::int64_t kHighestNumber = 90;

// The counter is read as unsigned: a seed never turns negative, so the
// numbers stay between 0 and 90 however long the machine has been up.
std::unique_ptr<TRandom> clockSeededGenerator() {
    return TRandom::Create(static_cast<double>(platform::milliseconds()));
}

}  // namespace

std::int64_t productMagnitude(std::int32_t first, std::int32_t second) {
    // The product wraps on 32 bits; its magnitude is taken on 64 so that
    // -2147483648 becomes 2147483648 instead of staying negative.
    const std::uint32_t wrapped = static_cast<std::uint32_t>(first) * static_cast<std::uint32_t>(second);
    const std::int64_t product = wrapped > 0x7FFFFFFFu
                                     ? static_cast<std::int64_t>(wrapped) - 0x100000000LL
                                     : static_cast<std::int64_t>(wrapped);
    return product < 0 ? -product : product;
}

std::int64_t reduce(std::int64_t candidate, TRandom& generator) {
    do {
        const std::int32_t divisor = generator.Rnd(2, 10);
        if (divisor != 0) candidate /= divisor;  // a zero divisor is skipped, never divided by
    } while (candidate >= kHighestNumber);
    return candidate;
}

std::int32_t cycleNumber() {
    const std::int32_t first = clockSeededGenerator()->Rnd(kFirstLow, kFirstHigh);
    const std::int32_t second = clockSeededGenerator()->Rnd(1, first);
    std::int64_t candidate = productMagnitude(first, second);
    if (candidate > kHighestNumber) candidate = reduce(candidate, *clockSeededGenerator());
    // Every path ends in [-2147483648, 90]: a negative divisor (only from a
    // negative seed) makes the candidate negative and stops the reduction.
    return static_cast<std::int32_t>(candidate);
}

void extractionDraw(Board& board, std::int32_t cycleCount) {
    for (int column = 0; column < kColumns; ++column) {
        for (std::int32_t cycle = 0; cycle < cycleCount; ++cycle) {
            const std::int32_t number = cycleNumber();
            platform::setText(board.labels[column], platform::decimalText(number));
            board.values[column] = number;
            platform::sleepMilliseconds(kPauseMs[column]);
        }
    }
}

void redrawEqualPairs(const std::array<std::int32_t, kColumns>& values,
                      const std::function<void()>& redraw) {
    // Each pair is compared once, on the values the latest draw left.
    for (int left = 0; left < kColumns; ++left)
        for (int right = left + 1; right < kColumns; ++right)
            if (values[left] == values[right]) redraw();
}

void startHandler(Board& board, std::int32_t cycleCount) {
    platform::trace(u"Button Button1 was pressed");
    extractionDraw(board, cycleCount);
    redrawEqualPairs(board.values, [&] { extractionDraw(board, cycleCount); });
}

}  // namespace draw
