/*
 * Runs the whole program on input queued beforehand and checks the windows that HELP and DONAZIONI
 * open. A test queues presses, choices and close requests, calls runProgram once, then reads the
 * recorded gadgets, label updates, opened addresses and trace lines. Queue order matters, since an
 * open information window changes what input does: main-window presses are taken and dropped, and
 * a close request for the main window closes the information window instead. Records of destroyed
 * windows stay readable, so layout and text are checked after the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/info/info_windows.h"
#include "estrazia_donation_url.h"
#include "test_support.h"

namespace {

using platform::memory::GadgetKind;
using platform::memory::GadgetRecord;
using testing_support::kMainTitle;
using testing_support::MemoryTest;

// Adjacent literals join into one string. Each line keeps its leading space and ends in a lone \r,
// so the comparison covers the line breaks too.
const std::u16string kHelpText =
    u" Estrazione di numeri effettuata con algoritmo propietario\r"
    u" che genera numeri casuali, basandosi sul Teorema di Cochran.\r"
    u" Le tabelle statistiche sono elaborate sulle estrazioni avvenute\r"
    u" sulla sola ruota di Roma del Lotto Italiano\r"
    u" Buona Fortuna.\r";

const std::u16string kDonationText =
    u" Se ritieni utile questo software o fai una vincita grazie ad esso,\r"
    u" puoi fare una donazione cliccando sul pulsante sottostante.\r"
    u" Grazie.\r";

class InfoWindows : public MemoryTest {
protected:
    // Matches by parent handle and keeps creation order, which lets callers take child 0 as the
    // text area. The pointers lead into the recorded gadget list, so call it after the run, when
    // no more gadgets are added.
    static std::vector<const GadgetRecord*> childrenOf(const GadgetRecord& window) {
        std::vector<const GadgetRecord*> children;
        for (const GadgetRecord& gadget : platform::memory::gadgets())
            if (gadget.parent == window.handle) children.push_back(&gadget);
        return children;
    }

    // Checks the layout both information windows share; only area height and text differ. A failed
    // ASSERT returns from this helper alone, and the calling test goes on with its own checks.
    static void expectInfoWindow(const GadgetRecord& window, int areaHeight, const std::u16string& text) {
        EXPECT_EQ(window.rect.x, 100);
        EXPECT_EQ(window.rect.y, 100);
        EXPECT_EQ(window.rect.width, 600);
        EXPECT_EQ(window.rect.height, 310);
        EXPECT_EQ(window.parent, platform::Gadget{});
        const GadgetRecord& area = *childrenOf(window).at(0);
        ASSERT_EQ(area.kind, GadgetKind::TextArea);
        EXPECT_EQ(area.rect.x, 22);
        EXPECT_EQ(area.rect.y, 22);
        EXPECT_EQ(area.rect.width, 550);
        EXPECT_EQ(area.rect.height, areaHeight);
        EXPECT_EQ(area.text, text);
        ASSERT_TRUE(area.font.has_value());
        EXPECT_EQ(area.font->face, u"MS Sans Serif");
        EXPECT_EQ(area.font->points, 12);
        EXPECT_TRUE(area.font->bold);
        EXPECT_FALSE(area.font->italic || area.font->underline);
    }
};

TEST_F(InfoWindows, HelpShowsItsLinesAndIgnoresTheMainWindowUntilClosed) {
    platform::memory::press(u"HELP");
    platform::memory::press(u"END");    // ignored while help is open
    platform::memory::press(u"START");  // ignored too
    platform::memory::press(u"HELP");   // no second window
    platform::memory::requestClose(u"Help");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);

    const GadgetRecord& help = platform::memory::find(GadgetKind::Window, u"Help");
    expectInfoWindow(help, 231, kHelpText);
    EXPECT_EQ(childrenOf(help).size(), 1u);
    EXPECT_TRUE(help.destroyed);
    EXPECT_TRUE(childrenOf(help)[0]->destroyed);
    EXPECT_EQ(platform::memory::liveWindows().size(), 1u);
    EXPECT_TRUE(platform::memory::labelUpdates().empty());
    EXPECT_EQ(traced, (std::vector<std::u16string>{u"Button Button3 was pressed", u"Button Button2 was pressed"}));
}

TEST_F(InfoWindows, ClosingTheMainWindowWhileHelpIsOpenClosesOnlyHelp) {
    platform::memory::press(u"HELP");
    platform::memory::requestClose(kMainTitle);
    platform::memory::press(u"START");
    platform::memory::requestClose(kMainTitle);
    ASSERT_EQ(runProgram(), 0);

    EXPECT_TRUE(platform::memory::find(GadgetKind::Window, u"Help").destroyed);
    EXPECT_FALSE(platform::memory::find(GadgetKind::Window, kMainTitle).destroyed);
    // A draw at five cycles updates 5 labels 5 times, 25 updates, and repeated numbers add whole
    // draws, so 25, 50 or 75 all pass. Zero would pass too, hence the next check.
    EXPECT_EQ(platform::memory::labelUpdates().size() % 25u, 0u);
    EXPECT_FALSE(platform::memory::labelUpdates().empty()) << "the START after help ran";
}

TEST_F(InfoWindows, ACycleChoiceWhileHelpIsOpenIsShownButNotApplied) {
    platform::memory::press(u"HELP");
    platform::memory::choose(4);
    platform::memory::requestClose(u"Help");
    platform::memory::choose(4);  // already selected: raises nothing
    platform::memory::press(u"START");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);

    // Gadget 7 is the drop-down, after the window, the banner and five number labels. It shows
    // entry 4, yet the draw below still runs 5 cycles and not 25.
    EXPECT_EQ(platform::memory::gadgets()[7].selected, 4);
    const auto& updates = platform::memory::labelUpdates();
    int firstColumn = 0;
    while (updates[firstColumn].gadget == updates.front().gadget) ++firstColumn;
    EXPECT_EQ(firstColumn, 5);
    EXPECT_EQ(traced.size(), 3u);  // HELP, START, END; no selection lines
}

TEST_F(InfoWindows, DonaOpensTheAddressAndClosesTheWindow) {
    platform::memory::press(u"DONAZIONI");
    platform::memory::press(u"Dona");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);

    const GadgetRecord& donation = platform::memory::find(GadgetKind::Window, u"Help");
    // The area is 131 high where help has 231: it ends at 22 + 131 = 153, above the button at 200.
    expectInfoWindow(donation, 131, kDonationText);
    const GadgetRecord& dona = platform::memory::find(GadgetKind::Button, u"Dona");
    EXPECT_EQ(dona.parent, donation.handle);
    EXPECT_EQ(dona.rect.x, 250);
    EXPECT_EQ(dona.rect.y, 200);
    EXPECT_EQ(dona.rect.width, 100);
    EXPECT_EQ(dona.rect.height, 46);
    EXPECT_TRUE(donation.destroyed);
    EXPECT_TRUE(dona.destroyed);

    EXPECT_EQ(platform::memory::openedAddresses(), std::vector<std::string>{ESTRAZIA_DONATION_URL});
    EXPECT_EQ(std::string(ESTRAZIA_DONATION_URL).substr(0, 8), "https://");
    // Captions don't appear in the trace: DONAZIONI writes the same line as HELP, and Dona the
    // same as START.
    EXPECT_EQ(traced, (std::vector<std::u16string>{u"Button Button3 was pressed", u"Button Button1 was pressed",
                                                   u"Button Button2 was pressed"}));
}

TEST_F(InfoWindows, DonationWindowClosesOnlyItselfOnTheMainCloseBoxAndOpensNothing) {
    platform::memory::press(u"DONAZIONI");
    platform::memory::press(u"DONAZIONI");  // ignored
    platform::memory::requestClose(kMainTitle);
    // The first request was spent on the donation window; this one ends the program, without a
    // trace line.
    platform::memory::requestClose(kMainTitle);
    ASSERT_EQ(runProgram(), 0);

    EXPECT_TRUE(platform::memory::find(GadgetKind::Window, u"Help").destroyed);
    EXPECT_TRUE(platform::memory::openedAddresses().empty());
    EXPECT_EQ(traced, std::vector<std::u16string>{u"Button Button3 was pressed"});
}

TEST_F(InfoWindows, EachOpeningBuildsAFreshWindowWithTheSameLines) {
    platform::memory::press(u"HELP");
    platform::memory::requestClose(u"Help");
    platform::memory::press(u"HELP");
    platform::memory::requestClose(u"Help");
    platform::memory::press(u"END");
    ASSERT_EQ(runProgram(), 0);

    std::vector<const GadgetRecord*> areas;
    for (const GadgetRecord& gadget : platform::memory::gadgets())
        if (gadget.kind == GadgetKind::TextArea) areas.push_back(&gadget);
    // Both closed windows are still in the record, hence two text areas; differing handles show
    // the second was built anew.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NE(areas[0]->handle, areas[1]->handle);
    EXPECT_EQ(areas[1]->text, kHelpText);
}

}  // namespace
