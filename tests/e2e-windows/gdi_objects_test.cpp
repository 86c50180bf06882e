// A program left open for weeks: however often HELP and DONAZIONI open, the
// process holds no more GDI objects than after their first opening. Counted
// from outside the program, by the system's own record of its objects.
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "main_layout.h"
#include "program.h"
#include "screen.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 500;

// One handle's entry in the table of GDI handles that the system maps into
// each process (PEB.GdiSharedHandleTable, 64-bit layout): its type byte is
// nonzero while the object lives.
#pragma pack(push, 4)
struct GdiHandleEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t user;
};
#pragma pack(pop)
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr std::size_t kGdiHandles = 0x10000;
constexpr std::size_t kGdiSharedHandleTableInPeb = 0xF8;

// The process's live GDI objects by type, as the system keeps them: Windows
// counts them (GetGuiResources, by type unknown: kept as type 0); Wine 8
// answers that with 0 and keeps a table of its own in each process, which is
// read instead. Empty if neither can be read.
std::map<int, long> liveGdiObjects(HANDLE process) {
    if (const DWORD counted = GetGuiResources(process, GR_GDIOBJECTS); counted != 0)
        return {{0, static_cast<long>(counted)}};
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0) return {};
    std::uint64_t table = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kGdiSharedHandleTableInPeb,
                           &table, sizeof table, nullptr) ||
        table == 0)
        return {};
    std::vector<GdiHandleEntry> entries(kGdiHandles);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(table), entries.data(),
                           entries.size() * sizeof(GdiHandleEntry), nullptr))
        return {};
    std::map<int, long> live;
    for (const GdiHandleEntry& entry : entries)
        if (entry.type != 0) ++live[entry.type];
    return live;
}

long total(const std::map<int, long>& objects) {
    long sum = 0;
    for (const auto& [type, count] : objects) sum += count;
    return sum;
}

std::string described(const std::map<int, long>& objects) {
    std::ostringstream text;
    text << total(objects) << " (by type:";
    for (const auto& [type, count] : objects) text << " " << std::hex << type << std::dec << ": " << count;
    text << ")";
    return text.str();
}

// The count once the program waits for input and two looks agree: a caret's
// blink or a late paint holds an object for a moment.
std::map<int, long> steadyCount(const Program& program, HWND main) {
    std::map<int, long> last;
    for (int look = 0; look < 20; ++look) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        std::map<int, long> now = liveGdiObjects(program.process());
        if (look > 0 && now == last) break;
        last = std::move(now);
        Sleep(50);
    }
    return last;
}

// Opens the window that button opens, moves it to a screen of that DPI as
// per-monitor v2 does (0: leaves it), closes it and waits until it is gone.
void openAndClose(const Program& program, HWND button, int moveToDpi) {
    press(button);
    const HWND window = program.waitForWindow(L"Help");
    ASSERT_NE(window, nullptr);
    if (moveToDpi != 0) {
        ASSERT_TRUE(sendDpiChangeAsWindowsDoes(program.process(), window, moveToDpi,
                                               scaledBox({100, 100, 600, 310}, moveToDpi)));
    }
    requestClose(window);
    for (const auto deadline = Clock::now() + 10s; IsWindow(window); Sleep(2)) {
        ASSERT_LT(Clock::now(), deadline) << "the window did not close within 10 s";
    }
}

void openAndCloseBoth(const Program& program, const std::vector<HWND>& gadgets, int moveToDpi, int round) {
    ASSERT_NO_FATAL_FAILURE(openAndClose(program, gadgets[kHelpButton], moveToDpi)) << "HELP, round " << round;
    ASSERT_NO_FATAL_FAILURE(openAndClose(program, gadgets[kDonationButton], moveToDpi)) << "DONAZIONI, round " << round;
}

// The first openings fill the caches that the system keeps in the process (in
// Wine, the device contexts that windows paint with, each with a region and a
// bitmap, grow by a few; at another scale 6 bitmaps more come): each comes once,
// at a round that varies, sometimes after the count has held for three rounds.
// The count after 250 rounds more is the same after 500.
void expectFlatOverRounds(int moveToDpi) {
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);

    int round = 0;
    std::map<int, long> first, afterOne;
    for (int held = 0; held < 3; ++held) {
        ASSERT_LT(round, 20) << "live GDI objects kept changing over the first 20 rounds of HELP and DONAZIONI: "
                             << described(afterOne) << " after the first, " << described(first) << " after the 20th";
        ASSERT_NO_FATAL_FAILURE(openAndCloseBoth(program, gadgets, moveToDpi, ++round));
        std::map<int, long> now = steadyCount(program, main);
        ASSERT_FALSE(now.empty()) << "the process's GDI objects could not be counted";
        if (round == 1) afterOne = now;
        if (now != first) held = -1;
        first = std::move(now);
    }
    std::cout << "[ measured ] live GDI objects after " << round << " rounds of HELP and DONAZIONI: " << described(first)
              << "\n";
    const int settled = round;
    while (round < settled + kRounds / 2) ASSERT_NO_FATAL_FAILURE(openAndCloseBoth(program, gadgets, moveToDpi, ++round));
    const std::map<int, long> half = steadyCount(program, main);
    std::cout << "[ measured ] after " << kRounds / 2 << " more: " << described(half) << "\n";
    while (round < settled + kRounds) ASSERT_NO_FATAL_FAILURE(openAndCloseBoth(program, gadgets, moveToDpi, ++round));
    const std::map<int, long> last = steadyCount(program, main);
    std::cout << "[ measured ] after " << kRounds << " more: " << described(last) << "\n";
    // A leak grows with the openings, so it shows over the second half. The
    // caches fill by steps, each once, at a round that varies: the count may
    // hold for three rounds and still be short of them.
    EXPECT_EQ(total(last), total(half)) << "live GDI objects after " << kRounds << " more rounds of HELP and DONAZIONI: "
                                        << described(last) << ", against " << described(half) << " after "
                                        << kRounds / 2 << " (" << described(first) << " after the first rounds)";
}

TEST(GdiObjects, StayFlatOverFiveHundredOpeningsOfHelpAndDonazioni) { expectFlatOverRounds(0); }

TEST(GdiObjects, StayFlatOverFiveHundredOpeningsOnAScreenOfAnotherScale) {
    expectFlatOverRounds(screenDpi() == 144 ? 192 : 144);
}

}  // namespace
}  // namespace e2e
