// The Windows pause: its counter arithmetic against exact 128-bit results, its
// timing, and what it services while it waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/system.h"
#include "platform/win32/clock.h"

namespace {

namespace win32 = platform::win32;
__extension__ typedef unsigned __int128 Exact;  // wide enough for every product exactly

// From a 1 kHz floor through the ACPI timer, Windows 10's 10 MHz and
// processor-clock counters, to 10^12 Hz.
constexpr std::uint64_t kFrequencies[] = {1000, 3579545, 10000000, 2400000000, 3500000000, 1000000000000};
constexpr std::uint32_t kPauses[] = {0, 1, 999, 1000, 1001, 86400000, std::numeric_limits<std::uint32_t>::max()};

TEST(CounterArithmetic, TicksOfAPauseAreItsExactLengthRoundedUp) {
    for (const std::uint64_t frequency : kFrequencies)
        for (const std::uint32_t ms : kPauses) {
            const Exact product = Exact{ms} * frequency;
            const Exact expected = product / 1000 + (product % 1000 != 0 ? 1 : 0);
            EXPECT_EQ(Exact{win32::counterTicksFor(ms, frequency)}, expected) << ms << " ms at " << frequency << " Hz";
        }
}

TEST(CounterArithmetic, MillisecondsInTicksAreTheExactLengthRoundedDown) {
    for (const std::uint64_t frequency : kFrequencies) {
        std::vector<std::uint64_t> ticks = {0, 1, frequency - 1, frequency, std::numeric_limits<std::uint64_t>::max()};
        for (const std::uint32_t ms : kPauses) {
            const std::uint64_t pause = win32::counterTicksFor(ms, frequency);
            ticks.insert(ticks.end(), {pause - 1, pause, pause + 1});
            // What the pause's loop relies on: a pause's ticks read back as its own length.
            EXPECT_EQ(win32::wholeMillisecondsIn(pause, frequency), ms) << ms << " ms at " << frequency << " Hz";
        }
        for (const std::uint64_t count : ticks)
            EXPECT_EQ(Exact{win32::wholeMillisecondsIn(count, frequency)}, Exact{count} * 1000 / frequency)
                << count << " ticks at " << frequency << " Hz";
    }
}

double millisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

class Pause : public ::testing::Test {
protected:
    // As the program starts: winmm's 1 ms timer resolution.
    static void SetUpTestSuite() { win32::startMillisecondClock(); }
};

TEST_F(Pause, NeverEndsEarlyNorOversleeps) {
    constexpr int kRepeats = 7;
    for (const std::uint32_t ms : {1u, 2u, 5u, 16u, 50u}) {
        std::vector<double> lateness;
        for (int i = 0; i < kRepeats; ++i) {
            LARGE_INTEGER start;
            QueryPerformanceCounter(&start);
            platform::sleepMilliseconds(ms);
            const double slept = millisecondsSince(start);
            EXPECT_GE(slept, static_cast<double>(ms)) << "a pause of " << ms << " ms ended early";
            lateness.push_back(slept - static_cast<double>(ms));
        }
        std::sort(lateness.begin(), lateness.end());
        // How soon the system wakes a pause is the machine's, and busy cores hold
        // every wake-up back by milliseconds (make bench measures it); a pause
        // that oversleeps by its own design still shows in the median.
        EXPECT_LE(lateness[kRepeats / 2], 25.0) << "typical lateness of a " << ms << " ms pause";
    }
}

constexpr UINT kSentToWindow = WM_APP + 1;
constexpr UINT kPostedToWindow = WM_APP + 2;

struct Seen {
    int paints = 0;
    bool sent = false;
    double sentAt = 0;  // ms after the pause began
    std::vector<UINT> others;
};
Seen seen;
LARGE_INTEGER pauseBegan;

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        ++seen.paints;
        return 0;
    }
    case kSentToWindow:
        seen.sent = true;
        seen.sentAt = millisecondsSince(pauseBegan);
        return 0;
    case WM_KEYDOWN:
    case kPostedToWindow:
        seen.others.push_back(message);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Another thread's call, such as the system's check that a window still answers.
DWORD WINAPI sendAfterAWhile(void* window) {
    Sleep(30);
    // Given up on after a while, so an unanswered message fails the test rather than hanging it.
    DWORD_PTR result;
    SendMessageTimeoutW(static_cast<HWND>(window), kSentToWindow, 0, 0, SMTO_NORMAL, 2000, &result);
    return 0;
}

TEST_F(Pause, PaintsAndAnswersSentMessagesButLeavesInputAndPostedMessagesQueued) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PauseTestWindow";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"pause", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                        200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    seen = Seen{};

    InvalidateRect(window, nullptr, FALSE);
    PostMessageW(window, WM_KEYDOWN, 'A', 0);
    PostMessageW(window, kPostedToWindow, 0, 0);
    QueryPerformanceCounter(&pauseBegan);
    const HANDLE sender = CreateThread(nullptr, 0, sendAfterAWhile, window, 0, nullptr);
    ASSERT_NE(sender, nullptr);
    platform::sleepMilliseconds(300);
    const double pauseEnded = millisecondsSince(pauseBegan);
    WaitForSingleObject(sender, INFINITE);
    CloseHandle(sender);

    EXPECT_EQ(seen.paints, 1) << "the window invalidated before the pause is painted during it";
    EXPECT_TRUE(seen.sent) << "the sent message is answered during the pause";
    // Sent 30 ms in: answered then, not once the pause is over.
    EXPECT_LT(seen.sentAt, pauseEnded - 100);
    EXPECT_TRUE(seen.others.empty()) << "input or a posted message was taken during the pause";

    std::vector<UINT> queued;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE))
        if (message.message != WM_PAINT) queued.push_back(message.message);
    EXPECT_EQ(queued, (std::vector<UINT>{WM_KEYDOWN, kPostedToWindow})) << "left queued, in order";
    DestroyWindow(window);
}

}  // namespace
