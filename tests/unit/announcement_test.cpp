/*
 * Checks the sentence announced after a draw by running the whole program on the in-memory
 * platform. Each test first queues its presses, choices or close requests, ending with one that
 * makes the program leave, then calls runProgram and reads what was recorded. An announcement
 * carries the number of label updates made before it; when that equals the total, the announcement
 * came after the last number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using platform::memory::GadgetKind;
using testing_support::kMainTitle;
using testing_support::MemoryTest;

class Announcements : public MemoryTest {
protected:
    // What the five number labels show now, as a screen reader should hear it.
    static std::u16string numbersShown() {
        // Joins the labels in the order of the gadget list: 7, 12, 3, 40 and 88 give "Numeri
        // estratti: 7, 12, 3, 40, 88".
        std::u16string sentence = u"Numeri estratti: ";
        int column = 0;
        for (const platform::memory::GadgetRecord& gadget : platform::memory::gadgets()) {
            // The heading is a label too, so it is told apart by its text.
            if (gadget.kind != GadgetKind::Label || gadget.text == u"E S T R A Z I A") continue;
            if (column++ > 0) sentence += u", ";
            sentence += gadget.text;
        }
        // A fatal assertion cannot be used in a function that returns a value, so a wrong count is
        // reported and the sentence still returned.
        EXPECT_EQ(column, 5);
        return sentence;
    }
};

TEST_F(Announcements, AStartIsHeardOnceAfterItsLastNumberWithTheNumbersShown) {
    platform::memory::press(u"START");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);
    const auto& heard = platform::memory::announcements();
    ASSERT_EQ(heard.size(), 1u);
    // The gadget records are still there after the program has ended, which lets the labels be
    // read here.
    EXPECT_EQ(heard[0].sentence, numbersShown());
    EXPECT_EQ(heard[0].afterLabelUpdates, platform::memory::labelUpdates().size());
}

TEST_F(Announcements, AStartWithRedrawsIsStillHeardOnceWithItsFinalNumbers) {
    testing_support::ScriptedSource same(7);  // every column alike: every pair redraws
    // The platform is given the address of a local object, which therefore has to live until
    // runProgram is back.
    platform::setRandomSource(&same);
    platform::memory::press(u"START");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);
    // Five columns of five cycles make 25 updates in one draw, so more than 25 means that at least
    // one redraw took place.
    ASSERT_GT(platform::memory::labelUpdates().size(), 25u) << "no redraw happened";
    const auto& heard = platform::memory::announcements();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sentence, numbersShown());
    EXPECT_EQ(heard[0].afterLabelUpdates, platform::memory::labelUpdates().size());
}

TEST_F(Announcements, EachOfTwoStartsIsHeardOnceWithItsOwnNumbers) {
    platform::memory::press(u"START");
    platform::memory::press(u"START");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);
    const auto& updates = platform::memory::labelUpdates();
    const auto& heard = platform::memory::announcements();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].sentence, numbersShown());
    EXPECT_EQ(heard[1].afterLabelUpdates, updates.size());
    // The first names what the labels showed when the first START ended.
    ASSERT_GE(heard[0].afterLabelUpdates, 5u);
    // The second START has written over the labels, so the first sentence is rebuilt from the
    // record of updates.
    std::u16string first = u"Numeri estratti: ";
    for (std::size_t column = 0; column < 5; ++column) {
        // The number labels are taken from places 2 to 6 of the gadget list, so this depends on
        // the order in which the program makes its gadgets.
        const platform::Gadget label = platform::memory::gadgets()[2 + column].handle;
        // Goes back from the last update before the announcement to the newest one for this label.
        // The index is tested before it is lowered: a count of 25 starts at 24 and ends at 0,
        // without wrapping below zero.
        for (std::size_t i = heard[0].afterLabelUpdates; i-- > 0;) {
            if (updates[i].gadget != label) continue;
            first += (column > 0 ? u", " : u"") + updates[i].text;
            break;
        }
    }
    EXPECT_EQ(heard[0].sentence, first);
}

TEST_F(Announcements, NothingIsHeardWithoutAStart) {
    const std::u16string main(kMainTitle);
    // None of the scripts presses START, but between them they visit the other windows, change the
    // number of cycles and leave both by END and by closing. They refer to main, which outlives
    // the loop that runs them.
    const std::vector<std::function<void()>> scripts{
        [&] { platform::memory::requestClose(main); },
        [&] {
            platform::memory::press(u"HELP");
            platform::memory::requestClose(u"Help");
            platform::memory::press(u"END");
        },
        [&] {
            platform::memory::press(u"DONAZIONI");
            platform::memory::press(u"Dona");
            platform::memory::press(u"DONAZIONI");
            platform::memory::requestClose(u"Help");
            platform::memory::press(u"END");
        },
        [&] {
            platform::memory::choose(3);
            platform::memory::choose(0);
            platform::memory::requestClose(main);
        },
    };
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // Several programs run within one test, so what the script before has recorded is cleared
        // first.
        platform::memory::reset();
        scripts[i]();
        ASSERT_EQ(runProgram(), 0) << "script " << i;
        EXPECT_TRUE(platform::memory::announcements().empty()) << "script " << i;
    }
}

}  // namespace
