// The millisecond clock and the pause that keeps input queued.
#include <windows.h>
#include <mmsystem.h>

#include <chrono>

#include "platform/system.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Paints and answers messages sent by other threads, so the system never sees
// the program hung; input and posted messages stay queued for the event loop.
void servicePaintAndSentMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&message);
}

DWORD wholeMillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

}  // namespace

// The system's millisecond counter since start-up; 1 ms resolution since
// start-up raised the timer resolution.
std::uint32_t milliseconds() { return static_cast<std::uint32_t>(timeGetTime()); }

void sleepMilliseconds(std::uint32_t ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        servicePaintAndSentMessages();
        const DWORD left = wholeMillisecondsUntil(deadline);
        if (left == 0) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_PAINT | QS_SENDMESSAGE);
    }
}

}  // namespace platform
