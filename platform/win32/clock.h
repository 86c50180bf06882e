// The millisecond clock's start-up (winmm is loaded at run time, from the system
// folder) and the performance counter arithmetic of the pause.
#pragma once

#include <cstdint>

namespace platform::win32 {

// Raises the timer resolution to 1 ms for pauses and the clock alike.
void startMillisecondClock();

// Performance counter ticks in ms milliseconds at frequency ticks a second,
// rounded up so a pause of that many ticks is never short. Exact for any
// frequency up to 10^12 Hz.
std::uint64_t counterTicksFor(std::uint32_t ms, std::uint64_t frequency);

// Whole milliseconds in that many ticks, rounded down. Exact for any tick count
// at any frequency from 1 kHz to 10^16 Hz.
std::uint64_t wholeMillisecondsIn(std::uint64_t ticks, std::uint64_t frequency);

}  // namespace platform::win32
