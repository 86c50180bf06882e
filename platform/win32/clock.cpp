// The millisecond clock and the pause that keeps input queued.
#include "platform/win32/clock.h"

#include <windows.h>

#include <algorithm>

#include "platform/system.h"
#include "platform/win32/system_library.h"

namespace platform {
namespace {

using TimeGetTimeFunction = DWORD(WINAPI*)();
using TimeBeginPeriodFunction = UINT(WINAPI*)(UINT);

// winmm's millisecond counter once start-up has found it.
TimeGetTimeFunction readMilliseconds = nullptr;

// The performance counter: steady whatever the user does to the system time,
// and finer than a millisecond.
std::uint64_t counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

std::uint64_t counterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<std::uint64_t>(frequency.QuadPart);
}

// Paints and answers messages sent by other threads, so the system never sees
// the program hung; input and posted messages stay queued for the event loop.
void servicePaintAndSentMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) DispatchMessageW(&message);
}

// The message wait tends to wake a millisecond or so late: it sleeps one
// millisecond short, and the rest of the pause is yielded away up to the deadline.
constexpr std::uint64_t kWaitSlackMs = 1;

}  // namespace

// Whole seconds and the rest apart: neither product outgrows 64 bits
// (at most 4.3e6 s, or 999 ms, times the frequency).
std::uint64_t win32::counterTicksFor(std::uint32_t ms, std::uint64_t frequency) {
    const std::uint64_t seconds = ms / 1000u;
    const std::uint64_t rest = ms % 1000u;
    return seconds * frequency + (rest * frequency + 999u) / 1000u;
}

std::uint64_t win32::wholeMillisecondsIn(std::uint64_t ticks, std::uint64_t frequency) {
    return ticks / frequency * 1000u + ticks % frequency * 1000u / frequency;
}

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
    const std::uint64_t frequency = counterFrequency();
    const std::uint64_t start = counterNow();
    const std::uint64_t pause = win32::counterTicksFor(ms, frequency);
    for (;;) {
        servicePaintAndSentMessages();
        // Unsigned: the difference stays right even across the counter's wrap.
        const std::uint64_t elapsed = counterNow() - start;
        if (elapsed >= pause) return;
        const std::uint64_t left = win32::wholeMillisecondsIn(pause - elapsed, frequency);
        if (left > kWaitSlackMs)
            // Never INFINITE, which would wait for a message however long it took.
            MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                      static_cast<DWORD>(std::min<std::uint64_t>(left - kWaitSlackMs, INFINITE - 1)),
                                      QS_PAINT | QS_SENDMESSAGE);
        else
            Sleep(0);
    }
}

}  // namespace platform
