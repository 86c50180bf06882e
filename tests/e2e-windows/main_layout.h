// The main window's place and its gadgets', in 96-DPI units, in creation order,
// and how a place shown at a scale is judged against them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "program.h"
#include "window_reading.h"

namespace e2e {

inline constexpr Box kMainFrame{10, 5, 675, 280};

inline constexpr Box kMainGadgetPlaces[kMainGadgetCount] = {
    {60, 30, 540, 36},                                                                          // banner
    {60, 90, 100, 50},  {170, 90, 100, 50}, {280, 90, 100, 50}, {390, 90, 100, 50}, {500, 90, 100, 50},  // numbers
    {70, 180, 100, 23},                                                                         // cycle selector
    {210, 180, 75, 23}, {310, 180, 75, 23}, {410, 180, 75, 23}, {510, 180, 75, 23},             // buttons
};

// The box is the place in 96-DPI units times the scale: exactly at 96 DPI,
// within 1 px (rounding) at any other.
inline ::testing::AssertionResult isScaled(const Box& shown, const Box& units, int dpi) {
    const Box expected = scaledBox(units, dpi);
    const long tolerance = dpi == 96 ? 0 : 1;
    if (std::labs(shown.x - expected.x) <= tolerance && std::labs(shown.y - expected.y) <= tolerance &&
        std::labs(shown.width - expected.width) <= tolerance && std::labs(shown.height - expected.height) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown " << shown << ", expected " << expected << " (" << units << " at "
                                         << dpi << " dpi)";
}

}  // namespace e2e
