// What START does: the five-column animated draw and the re-draws that
// follow when two columns came out equal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/gui.h"

class TRandom;

namespace draw {

constexpr int kColumns = 5;

// The five number labels, left to right, and the number each one shows.
struct Board {
    std::array<platform::Gadget, kColumns> labels{};
    std::array<std::int32_t, kColumns> values{};
};

// Runs the draw, then compares the ten pairs of columns in order and runs the
// whole draw again for every pair found equal.
void startHandler(Board& board, std::int32_t cycleCount);

// Every column in turn: cycleCount fresh numbers, each shown, then a pause.
void extractionDraw(Board& board, std::int32_t cycleCount);

// The steps of one cycle and of START, open to tests.
std::int32_t cycleNumber();
std::int64_t productMagnitude(std::int32_t first, std::int32_t second);
std::int64_t reduce(std::int64_t candidate, TRandom& generator);
void redrawEqualPairs(const std::array<std::int32_t, kColumns>& values,
                      const std::function<void()>& redraw);

}  // namespace draw
