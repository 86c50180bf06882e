/*
 * Drives the program from start to exit and checks the main window's layout, the cycle choice, the
 * trace and the exit status. Input is queued before runProgram, which works through it in order;
 * the assertions then read what the run left in the gadget list, the label updates and traced.
 * Each queue holds END or a close request for the main window, since one of these ends the run.
 * Drawn numbers vary, so draws are judged by which label was updated and how often, not by value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using platform::memory::GadgetKind;
using platform::memory::GadgetRecord;
using testing_support::kMainTitle;
using testing_support::MemoryTest;

bool sameRect(const platform::Rect& a, const platform::Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class Program : public MemoryTest {
protected:
    // How many cycles the first draw ran: the leading updates of label 1.
    static int cyclesOfFirstDraw() {
        const auto& updates = platform::memory::labelUpdates();
        if (updates.empty()) return 0;
        // With 5 cycles, updates 0 to 4 carry label 1 and update 5 carries label 2, so the count
        // stops at 5. Redraws come after the other columns and can't lengthen it.
        int cycles = 0;
        while (cycles < int(updates.size()) && updates[cycles].gadget == updates.front().gadget) ++cycles;
        return cycles;
    }
};

TEST_F(Program, BuildsTheMainWindowInOrder) {
    platform::memory::requestClose(std::u16string(kMainTitle));
    ASSERT_EQ(runProgram(), 0);

    struct Expected {
        GadgetKind kind;
        std::u16string text;
        platform::Rect rect;
    };
    // Position counts: entry i is compared with the i-th gadget made, and other tests rely on this
    // by reading the drop-down as gadget 7. The number labels step by 110 from x = 60 at width
    // 100, ending at 600 as the banner does.
    const std::vector<Expected> expected{
        {GadgetKind::Window, std::u16string(kMainTitle), {10, 5, 675, 280}},
        {GadgetKind::Label, u"E S T R A Z I A", {60, 30, 540, 36}},
        {GadgetKind::Label, u"0", {60, 90, 100, 50}},
        {GadgetKind::Label, u"0", {170, 90, 100, 50}},
        {GadgetKind::Label, u"0", {280, 90, 100, 50}},
        {GadgetKind::Label, u"0", {390, 90, 100, 50}},
        {GadgetKind::Label, u"0", {500, 90, 100, 50}},
        {GadgetKind::DropDown, u"", {70, 180, 100, 23}},
        {GadgetKind::Button, u"START", {210, 180, 75, 23}},
        {GadgetKind::Button, u"HELP", {310, 180, 75, 23}},
        {GadgetKind::Button, u"DONAZIONI", {410, 180, 75, 23}},
        {GadgetKind::Button, u"END", {510, 180, 75, 23}},
    };
    const auto& gadgets = platform::memory::gadgets();
    ASSERT_EQ(gadgets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(gadgets[i].kind, expected[i].kind) << i;
        EXPECT_EQ(gadgets[i].text, expected[i].text) << i;
        EXPECT_TRUE(sameRect(gadgets[i].rect, expected[i].rect)) << i;
        EXPECT_EQ(gadgets[i].parent, i == 0 ? platform::Gadget{} : gadgets[0].handle) << i;
    }
}

TEST_F(Program, EveryLabelHasABigBoldFontOfItsOwnAndNothingElseGetsOne) {
    platform::memory::requestClose(std::u16string(kMainTitle));
    ASSERT_EQ(runProgram(), 0);

    std::vector<std::uintptr_t> fontIds;
    for (const GadgetRecord& gadget : platform::memory::gadgets()) {
        if (gadget.kind != GadgetKind::Label) {
            EXPECT_FALSE(gadget.font.has_value()) << int(gadget.kind);
            continue;
        }
        ASSERT_TRUE(gadget.font.has_value());
        EXPECT_EQ(gadget.font->face, u"MS Sans Serif");
        EXPECT_EQ(gadget.font->points, 24);
        EXPECT_TRUE(gadget.font->bold);
        EXPECT_FALSE(gadget.font->italic || gadget.font->underline);
        fontIds.push_back(gadget.fontId);
    }
    ASSERT_EQ(fontIds.size(), 6u);
    // std::unique drops only neighbouring duplicates, so the ids are sorted first: 3, 1, 3 becomes
    // 1, 3, 3 and the result falls short of end().
    std::sort(fontIds.begin(), fontIds.end());
    EXPECT_EQ(std::unique(fontIds.begin(), fontIds.end()), fontIds.end());
}

TEST_F(Program, OffersFiveCycleCountsWithFiveSelectedAndSetsTheIconOnTheMainWindow) {
    platform::memory::requestClose(std::u16string(kMainTitle));
    ASSERT_EQ(runProgram(), 0);

    const GadgetRecord& list = platform::memory::gadgets()[7];
    EXPECT_EQ(list.entries,
              (std::vector<std::u16string>{u"5 Cicli", u"10 Cicli", u"15 Cicli", u"20 Cicli", u"25 Cicli"}));
    EXPECT_EQ(list.selected, 0);

    ASSERT_EQ(platform::memory::iconRequests().size(), 1u);
    EXPECT_EQ(platform::memory::iconRequests()[0].file, "xico.ico");
    EXPECT_EQ(platform::memory::iconRequests()[0].window, platform::memory::gadgets()[0].handle);
}

TEST_F(Program, CloseBoxEndsWithStatusZeroAndNoTrace) {
    platform::memory::requestClose(std::u16string(kMainTitle));
    platform::memory::press(u"START");  // never reached
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(traced.empty());
    EXPECT_TRUE(platform::memory::labelUpdates().empty());
}

TEST_F(Program, EndTracesThenEndsWithStatusZero) {
    platform::memory::press(u"END");
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(traced, std::vector<std::u16string>{u"Button Button2 was pressed"});
}

TEST_F(Program, StartBeforeAnyChoiceRunsFiveCycles) {
    platform::memory::press(u"START");
    platform::memory::press(u"END");
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(cyclesOfFirstDraw(), 5);
    EXPECT_EQ(traced.front(), u"Button Button1 was pressed");
    EXPECT_EQ(traced.back(), u"Button Button2 was pressed");
}

TEST_F(Program, ChoosingAnEntrySetsTheCycleCountAndTracesIt) {
    struct Case {
        std::vector<std::int32_t> choices;
        int cycles;
        std::vector<std::u16string> trace;
    };
    // Entry 3 gives 5 * (3 + 1) = 20 cycles. In {4, 0} the return to 0 is a change and is traced;
    // the second 2 in {2, 2} matches the current entry and raises nothing.
    const std::vector<Case> cases{
        {{3}, 20, {u"ComboBox Combo1 selected Nr. 3", u"Selected Text = 20 Cicli"}},
        {{4, 0},
         5,
         {u"ComboBox Combo1 selected Nr. 4", u"Selected Text = 25 Cicli", u"ComboBox Combo1 selected Nr. 0",
          u"Selected Text = 5 Cicli"}},
        {{0}, 5, {}},  // already selected: no event at all
        {{2, 2}, 15, {u"ComboBox Combo1 selected Nr. 2", u"Selected Text = 15 Cicli"}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture: without the reset, cyclesOfFirstDraw would measure the
        // first case's updates again. The trace belongs to the fixture, so it is cleared on its
        // own.
        platform::memory::reset();
        traced.clear();
        for (std::int32_t index : c.choices) platform::memory::choose(index);
        platform::memory::press(u"START");
        // Closing instead of pressing END keeps Button2's line out of the trace, so START's line
        // is the last one expected.
        platform::memory::requestClose(std::u16string(kMainTitle));
        ASSERT_EQ(runProgram(), 0);
        EXPECT_EQ(cyclesOfFirstDraw(), c.cycles);
        std::vector<std::u16string> expected = c.trace;
        expected.push_back(u"Button Button1 was pressed");
        EXPECT_EQ(traced, expected);
    }
}

TEST_F(Program, InputDuringADrawIsHandledInOrderAfterIt) {
    platform::memory::press(u"START");
    platform::memory::choose(1);
    platform::memory::press(u"START");
    platform::memory::press(u"END");
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(cyclesOfFirstDraw(), 5);
    // The last draw ran with the count chosen between the two STARTs:
    // its last ten numbers went to label 5, the ten before to label 4.
    const auto& updates = platform::memory::labelUpdates();
    // At least 25 updates come from the first START (5 labels, 5 cycles) and 50 from the second (5
    // labels, 10 cycles); redraws for equal numbers only add more.
    ASSERT_GE(updates.size(), 75u);
    const platform::Gadget label5 = updates.back().gadget;
    for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(updates[updates.size() - i].gadget, label5);
    // Together with the loop this pins the count to exactly 10: at 5 cycles the sixth update from
    // the end would be label 4's, and at 15 the eleventh would still be label 5's.
    EXPECT_NE(updates[updates.size() - 11].gadget, label5);
    EXPECT_EQ(traced.front(), u"Button Button1 was pressed");
    EXPECT_EQ(traced[1], u"ComboBox Combo1 selected Nr. 1");
    EXPECT_EQ(traced.back(), u"Button Button2 was pressed");
    // One line each for START, START and END, and two for the choice.
    EXPECT_EQ(traced.size(), 5u);
}

}  // namespace
