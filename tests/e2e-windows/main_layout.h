// The main window's place and its gadgets', in 96-DPI units, in creation order.
#pragma once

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

}  // namespace e2e
