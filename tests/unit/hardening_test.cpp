// The whole program under a flood of queued input and at the clock's extremes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "platform/text.h"
#include "test_support.h"

namespace {

using platform::memory::GadgetKind;
using platform::memory::GadgetRecord;
using testing_support::kMainTitle;
using testing_support::MemoryTest;

const std::u16string kStartOrDona = u"Button Button1 was pressed";
const std::u16string kInfoOpened = u"Button Button3 was pressed";
constexpr std::size_t kMainGadgets = 12;  // window, banner, five numbers, selector, four buttons
constexpr std::size_t kFirstNumberLabel = 2;

// One trace line the program must write, and the cycle count of the draws
// that follow it (0: the line is no START and no number may change after it).
struct ExpectedLine {
    std::u16string text;
    int cycles = 0;
};

class Hardening : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        // How many numbers had been shown when each line came tells which
        // command's draws each label update belongs to.
        platform::setTraceReceiver([this](std::u16string_view line) {
            traced.emplace_back(line);
            updatesBefore.push_back(platform::memory::labelUpdates().size());
        });
    }

    // Queues a choice; only a real change of entry raises an action, and only
    // the main loop applies it.
    void choose(int index, bool mainLoopTakesIt) {
        platform::memory::choose(index);
        if (index == selected) return;
        selected = index;
        if (!mainLoopTakesIt) return;
        cycles = 5 * (index + 1);
        expected.push_back({u"ComboBox Combo1 selected Nr. " + platform::decimalText(index)});
        expected.push_back({u"Selected Text = " + platform::decimalText(cycles) + u" Cicli"});
    }

    void start() {
        platform::memory::press(u"START");
        expected.push_back({kStartOrDona, cycles});
    }

    // Everything the main window offers, pressed while an information window
    // holds the queue: all of it is taken and ignored.
    void pressEverythingOnTheMainWindow() {
        for (const char16_t* caption : {u"END", u"START", u"HELP", u"DONAZIONI"}) platform::memory::press(caption);
        choose((selected + 1) % 5, false);
    }

    std::vector<std::size_t> updatesBefore;
    std::vector<ExpectedLine> expected;
    int selected = 0;
    int cycles = 5;
};

// The number labels' updates from `begin` to `end` must be whole draws of
// `cycles` cycles, as many as the ten comparisons on the latest values ask for.
void expectWholeStart(std::size_t begin, std::size_t end, int cycles, std::size_t line) {
    const auto& updates = platform::memory::labelUpdates();
    const auto& gadgets = platform::memory::gadgets();
    const std::size_t perDraw = 5u * static_cast<std::size_t>(cycles);
    ASSERT_GT(end, begin) << "line " << line;
    ASSERT_EQ((end - begin) % perDraw, 0u) << "line " << line;

    std::vector<std::array<std::u16string, 5>> draws;
    for (std::size_t at = begin; at < end; at += perDraw) {
        for (std::size_t i = 0; i < perDraw; ++i)
            ASSERT_EQ(updates[at + i].gadget, gadgets[kFirstNumberLabel + i / cycles].handle)
                << "line " << line << " update " << at + i;
        std::array<std::u16string, 5> last;
        for (std::size_t column = 0; column < 5; ++column) last[column] = updates[at + (column + 1) * cycles - 1].text;
        draws.push_back(last);
    }

    std::size_t nextDraw = 1;
    std::array<std::u16string, 5> values = draws[0];
    for (int left = 0; left < 5; ++left)
        for (int right = left + 1; right < 5; ++right)
            if (values[left] == values[right]) {
                ASSERT_LT(nextDraw, draws.size()) << "line " << line << ": a redraw is missing";
                values = draws[nextDraw++];
            }
    EXPECT_EQ(nextDraw, draws.size()) << "line " << line << ": a draw too many";
}

TEST_F(Hardening, AHundredOfEveryInputBehindADrawIsTakenInOrderAndNothingIsLost) {
    const std::uint32_t clockAtStart = platform::memory::clock();
    constexpr int kRounds = 100;
    int infoWindows = 0;
    int donaPresses = 0;

    choose(4, true);
    start();  // a 25-cycle draw: everything below waits behind it
    for (int round = 0; round < kRounds; ++round) {
        choose((selected + 1) % 5, true);
        start();

        platform::memory::press(u"HELP");
        expected.push_back({kInfoOpened});
        pressEverythingOnTheMainWindow();
        platform::memory::requestClose(kMainTitle);  // closes only the help window
        ++infoWindows;
        start();  // still with the count chosen before HELP

        platform::memory::press(u"DONAZIONI");
        expected.push_back({kInfoOpened});
        pressEverythingOnTheMainWindow();
        if (round % 2 == 0) {
            platform::memory::press(u"Dona");
            expected.push_back({kStartOrDona});
            ++donaPresses;
        } else {
            platform::memory::requestClose(u"Help");
        }
        ++infoWindows;
    }
    start();
    platform::memory::requestClose(kMainTitle);  // queued during that draw: ends the program after it
    platform::memory::press(u"START");
    platform::memory::press(u"END");

    ASSERT_EQ(runProgram(), 0);

    // Every command ran, once, in the order it was queued, and nothing ran after the close.
    ASSERT_EQ(traced.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(traced[i], expected[i].text) << "line " << i;

    // Each START drew with the count in force when it was taken; nothing else changed a number.
    const std::size_t allUpdates = platform::memory::labelUpdates().size();
    std::uint64_t pausedMs = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t end = i + 1 < expected.size() ? updatesBefore[i + 1] : allUpdates;
        if (expected[i].cycles == 0) {
            EXPECT_EQ(end, updatesBefore[i]) << "line " << i << " changed a number";
            continue;
        }
        expectWholeStart(updatesBefore[i], end, expected[i].cycles, i);
        pausedMs += (end - updatesBefore[i]) / 5 * 1000;  // each column's pauses add up to 1000 ms
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(platform::memory::clock() - clockAtStart, static_cast<std::uint32_t>(pausedMs));
    EXPECT_EQ(platform::memory::sleeps().size(), allUpdates);

    // Bounded: each information window made exactly its own gadgets and one
    // font, and all of them are gone; the ignored input made nothing at all.
    const auto& gadgets = platform::memory::gadgets();
    EXPECT_EQ(gadgets.size(), kMainGadgets + 2u * kRounds + 3u * kRounds);  // help: window, area; donation: + Dona
    for (std::size_t i = kMainGadgets; i < gadgets.size(); ++i) EXPECT_TRUE(gadgets[i].destroyed) << i;
    EXPECT_EQ(platform::memory::liveWindows().size(), 1u);
    EXPECT_EQ(platform::memory::fontsLoaded(), 6u + static_cast<std::size_t>(infoWindows));
    EXPECT_EQ(platform::memory::openedAddresses().size(), static_cast<std::size_t>(donaPresses));
}

TEST_F(Hardening, ACloseRequestQueuedDuringADrawEndsTheProgramOnceTheDrawIsOver) {
    start();
    platform::memory::requestClose(kMainTitle);
    platform::memory::press(u"START");
    platform::memory::press(u"HELP");

    ASSERT_EQ(runProgram(), 0);
    ASSERT_EQ(traced, std::vector<std::u16string>{kStartOrDona});
    expectWholeStart(0, platform::memory::labelUpdates().size(), 5, 0);
    EXPECT_EQ(platform::memory::liveWindows().size(), 1u);
}

// A whole START through the program while the millisecond counter passes its
// halfway point (a signed reading would turn negative) or wraps to zero.
TEST_F(Hardening, AStartAcrossTheCounterHalfwayPointOrWrapShowsOnlyZeroToNinety) {
    struct Case {
        std::uint32_t clock;
        std::uint32_t boundary;  // crossed during the first draw
    };
    for (const Case c : {Case{0x7FFFFFFFu - 12000u, 0x80000000u}, Case{0xFFFFFFFFu - 12000u, 0u}}) {
        platform::memory::reset(c.clock);
        platform::memory::choose(4);
        platform::memory::press(u"START");
        platform::memory::press(u"END");
        ASSERT_EQ(runProgram(), 0);

        const auto& updates = platform::memory::labelUpdates();
        ASSERT_GE(updates.size(), 125u);
        bool before = false;
        bool after = false;
        for (const auto& update : updates) {
            const std::uint32_t sinceBoundary = update.clock - c.boundary;  // wraps on purpose
            (sinceBoundary < 0x40000000u ? after : before) = true;
            const int number = std::stoi(std::string(update.text.begin(), update.text.end()));
            ASSERT_GE(number, 0) << std::hex << update.clock;
            ASSERT_LE(number, 90) << std::hex << update.clock;
        }
        EXPECT_TRUE(before && after) << std::hex << c.clock;
    }
}

}  // namespace
