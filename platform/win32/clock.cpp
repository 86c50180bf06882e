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

// The message wait tends to wake a millisecond or so late: it sleeps one
// millisecond short, and the rest of the pause is yielded away up to the deadline.
constexpr std::chrono::milliseconds kWaitSlack{1};

}  // namespace

// The system's millisecond counter since start-up; 1 ms resolution since
// start-up raised the timer resolution.
std::uint32_t milliseconds() { return static_cast<std::uint32_t>(timeGetTime()); }

void sleepMilliseconds(std::uint32_t ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        servicePaintAndSentMessages();
        const auto left = std::chrono::floor<std::chrono::milliseconds>(deadline - Clock::now());
        if (Clock::now() >= deadline) return;
        if (left > kWaitSlack)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>((left - kWaitSlack).count()),
                                      QS_PAINT | QS_SENDMESSAGE);
        else
            Sleep(0);
    }
}

}  // namespace platform
