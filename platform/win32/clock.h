// The millisecond clock's start-up: winmm is loaded at run time, from the system folder.
#pragma once

namespace platform::win32 {

// Raises the timer resolution to 1 ms for pauses and the clock alike.
void startMillisecondClock();

}  // namespace platform::win32
