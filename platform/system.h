// System services besides the toolkit: clock, sleep, web launcher, icon, exit.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The system's millisecond counter since start-up, 32 bits, wrapping at 2^32.
// Read as unsigned so that a long uptime never turns it negative.
std::uint32_t milliseconds();

// Blocks the calling thread for ms milliseconds. Takes no queued input; a
// realisation may repaint windows meanwhile so the system sees it alive.
void sleepMilliseconds(std::uint32_t ms);

// Hands a web address to the system's default handler, without waiting and
// without reporting failure.
void openWebAddress(std::string_view address);

// Gives the window active for this thread the first icon of iconFile as its
// large icon; nothing happens when the file has no icon or no window is active.
void setActiveWindowIcon(const char* iconFile);

// Normal process exit with status 0; registered exit handlers run.
[[noreturn]] void exitProcess();

}  // namespace platform
