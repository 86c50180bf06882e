// The millisecond clock and the pause that keeps input queued.
#include "platform/win32/clock.h"

#include <windows.h>

#include <chrono>

#include "platform/system.h"
#include "platform/win32/system_library.h"

namespace platform {
namespace {

using TimeGetTimeFunction = DWORD(WINAPI*)();
using TimeBeginPeriodFunction = UINT(WINAPI*)(UINT);

// winmm's millisecond counter once start-up has found it.
TimeGetTimeFunction readMilliseconds = nullptr;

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

void win32::startMillisecondClock() {
    const HMODULE winmm = win32::loadSystemLibrary(L"winmm.dll");
    if (const auto beginPeriod = win32::procedureOf<TimeBeginPeriodFunction>(winmm, "timeBeginPeriod")) beginPeriod(1);
    readMilliseconds = win32::procedureOf<TimeGetTimeFunction>(winmm, "timeGetTime");
}

// The system's millisecond counter since start-up; 1 ms resolution since
// start-up raised the timer resolution. Without winmm, the coarser tick count.
std::uint32_t milliseconds() {
    return static_cast<std::uint32_t>(readMilliseconds != nullptr ? readMilliseconds() : GetTickCount());
}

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
