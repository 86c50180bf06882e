// START, watched from outside: the labels change on their beat, each new
// number reaches the screen during the pause after it, no number exceeds 90, the
// system never finds the program hung, and input waits until START is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iostream>
#include <optional>

#include "main_layout.h"
#include "program.h"
#include "screen.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kColumns = 5;
constexpr double kPauseMs[kColumns] = {100, 150, 200, 250, 300};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Change {
    double at;  // ms after START was pressed
    std::wstring text;
};

struct ScreenCheck {
    int column;
    std::wstring text;
    bool matches;
    double lastLook;  // ms after START: the last capture taken before the check was settled
};

// What the window looked like right after it was moved to a screen of another scale.
struct Move {
    bool taken = false;
    Box frame;
    std::vector<Box> gadgets;
    double startedAt = -1, endedAt = -1;  // ms after START: the watcher was held up meanwhile
};

struct Watch {
    Move move;
    std::vector<Change> changes[kColumns];
    std::vector<ScreenCheck> screenChecks;
    // Numbers the watcher itself was too late to judge: its last look came long before the label moved on.
    int unjudged = 0;
    double endedAt = 0;  // when the process ended: the close request queued behind START was taken
    int hungSightings = 0;  // times the system judged the main window not responding
};

// Polls the five labels every millisecond until the program ends. From half a
// pause after each change, the label's pixels are compared with the new text
// until they show it: the paint reaches the screen some time after the text is
// set (later on a busy machine), so the check waits for the paint itself
// rather than judging one capture. A number that the label leaves, or the
// program ends on, before its pixels showed it has failed, if the watcher was
// looking right up to then; a watcher held up (by a move, or a busy machine)
// leaves it unjudged, and says so. With a DPI to move to, the window is moved
// to a screen of that scale at the draw's first change.
Watch watchUntilExit(const Program& program, HWND main, const std::vector<HWND>& labels,
                     Clock::time_point pressed, int moveToDpi) {
    Watch watch;
    int shownDpi = screenDpi();
    double nextHungCheck = 0;
    std::wstring last[kColumns];
    struct Due {
        std::wstring text;
        double at;
        double lastLook = -1;
    };
    std::optional<Due> due[kColumns];
    const auto settle = [&](int column, bool matches) {
        const Due& check = *due[column];
        const bool watching = check.lastLook >= 0 && msSince(pressed) - check.lastLook <= kPauseMs[column] / 4;
        if (matches || watching)
            watch.screenChecks.push_back({column, check.text, matches, check.lastLook});
        else
            ++watch.unjudged;
        due[column].reset();
    };
    for (int c = 0; c < kColumns; ++c) last[c] = textOf(labels[c]);
    while (program.running() && msSince(pressed) < 600000) {
        for (int c = 0; c < kColumns; ++c) {
            const std::wstring text = textOf(labels[c]);
            if (text.empty() || text == last[c]) continue;  // empty: the window is gone
            last[c] = text;
            if (due[c]) settle(c, false);  // the label moved on before its pixels showed the number
            watch.changes[c].push_back({msSince(pressed), text});
            due[c] = Due{text, msSince(pressed) + kPauseMs[c] / 2};
        }
        if (moveToDpi != 0 && shownDpi != moveToDpi && !watch.changes[0].empty()) {
            watch.move.startedAt = msSince(pressed);
            watch.move.taken = sendDpiChanged(program.process(), main, moveToDpi, scaledBox(kMainFrame, moveToDpi));
            watch.move.frame = frameOf(main);
            for (HWND gadget : childrenOf(main)) watch.move.gadgets.push_back(boxInParent(gadget));
            watch.move.endedAt = msSince(pressed);
            shownDpi = moveToDpi;
        }
        for (int c = 0; c < kColumns; ++c) {
            if (!due[c] || msSince(pressed) < due[c]->at) continue;
            // A look counts only while the label still holds the number, before the capture and after it:
            // the sighting may be late (a move, a busy machine), and the next number already painted.
            if (textOf(labels[c]) != due[c]->text) continue;
            const Image shown = captureClientArea(labels[c]);
            if (shown.pixels.empty() || textOf(labels[c]) != due[c]->text) continue;
            due[c]->lastLook = msSince(pressed);
            const Image expected =
                renderLikeLabel(due[c]->text, labelFont(shownDpi), shown.width, shown.height, shown.pixels.at(0));
            if (inkOf(shown) == inkOf(expected)) settle(c, true);
        }
        if (msSince(pressed) >= nextHungCheck) {
            if (IsHungAppWindow(main)) ++watch.hungSightings;
            nextHungCheck += 250;
        }
        Sleep(1);
    }
    for (int c = 0; c < kColumns; ++c)
        if (due[c]) settle(c, false);  // the program ended before the number's pixels were seen
    watch.endedAt = msSince(pressed);
    return watch;
}

// A label's changes fall into one run per draw, far apart: between two runs
// of a column the other four columns take their turns.
std::vector<std::vector<Change>> runsOf(const std::vector<Change>& changes, int cycles) {
    std::vector<std::vector<Change>> runs;
    for (const Change& change : changes) {
        if (runs.empty() || change.at - runs.back().back().at > cycles * 350.0) runs.emplace_back();
        runs.back().push_back(change);
    }
    return runs;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool isNumberUpTo90(const std::wstring& text) {
    if (text.empty() || text.size() > 2) return false;
    for (wchar_t c : text)
        if (!std::iswdigit(c)) return false;
    return std::stoi(text) <= 90;
}

struct DrawCase {
    const char* name;
    int chosenEntry;  // -1: keep the entry selected at start
    int cycles;
    bool movesScreen;  // moved during the draw to a screen of another scale (144 dpi, or 192 from 144)
};

int otherScreensDpi() { return screenDpi() == 144 ? 192 : 144; }

void PrintTo(const DrawCase& drawCase, std::ostream* out) { *out << drawCase.name; }

class DrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawTest, AnimatesEachLabelCycleTimesOnItsBeatAndSettlesOnNumbersUpTo90) {
    const int cycles = GetParam().cycles;
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);
    const std::vector<HWND> labels(gadgets.begin() + kFirstNumberLabel, gadgets.begin() + kCycleSelector);
    if (GetParam().chosenEntry >= 0) choose(gadgets[kCycleSelector], GetParam().chosenEntry);

    // The close request waits in the queue until START is over, then ends the program.
    const Clock::time_point pressed = Clock::now();
    press(gadgets[kStartButton]);
    requestClose(main);
    const int moveToDpi = GetParam().movesScreen ? otherScreensDpi() : 0;
    const Watch watch = watchUntilExit(program, main, labels, pressed, moveToDpi);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
    if (moveToDpi != 0) {
        SCOPED_TRACE(testing::Message() << "moved to " << moveToDpi << " dpi during the draw");
        EXPECT_TRUE(watch.move.taken);
        EXPECT_EQ(watch.move.frame, scaledBox(kMainFrame, moveToDpi)) << "the suggested rectangle";
        ASSERT_EQ(watch.move.gadgets.size(), kMainGadgetCount);
        for (std::size_t i = 0; i < kMainGadgetCount; ++i)
            EXPECT_TRUE(isScaled(watch.move.gadgets[i], kMainGadgetPlaces[i], moveToDpi)) << "gadget " << i;
    }

    std::vector<std::vector<Change>> runs[kColumns];
    for (int c = 0; c < kColumns; ++c) runs[c] = runsOf(watch.changes[c], cycles);
    const std::size_t draws = runs[0].size();
    ASSERT_GE(draws, 1u) << "no label changed";
    ASSERT_LE(draws, 11u);
    // On a busy machine both the pauses and the sightings of a change run late,
    // a sighting by up to a whole pause: so cycles are judged by counting
    // changes, and the beat by the typical gap, which a late sighting (one gap
    // longer, the next shorter) leaves where it is.
    double beatMs[kColumns] = {};
    for (int c = 0; c < kColumns; ++c) {
        SCOPED_TRACE(testing::Message() << "column " << c + 1);
        ASSERT_EQ(runs[c].size(), draws) << "every draw runs every column";
        std::vector<double> gaps;
        for (const std::vector<Change>& run : runs[c]) {
            // One change a cycle; two equal numbers in a row look like one change, so fewer may be seen.
            EXPECT_LE(run.size(), static_cast<std::size_t>(cycles));
            EXPECT_GE(run.size(), static_cast<std::size_t>(cycles) / 2);
            for (std::size_t i = 0; i < run.size(); ++i) {
                const std::wstring& text = run[i].text;
                EXPECT_TRUE(isNumberUpTo90(text)) << "shown: " << std::string(text.begin(), text.end());
                // The program rescales its window in the middle of a pause, and the watcher, which moved it, saw
                // nothing meanwhile: a gap ending within a pause of the move says little of the beat.
                const bool nearMove = watch.move.startedAt >= 0 && run[i].at >= watch.move.startedAt &&
                                      run[i].at <= watch.move.endedAt + kPauseMs[c];
                if (i > 0 && !nearMove) gaps.push_back(run[i].at - run[i - 1].at);
            }
        }
        beatMs[c] = median(gaps);
        EXPECT_GE(beatMs[c], 0.9 * kPauseMs[c]) << "beat too short";
        EXPECT_LE(beatMs[c], 1.15 * kPauseMs[c]) << "beat too long";
    }

    // Every cycle shows a number, so a column whose numbers all differed from
    // the one before shows exactly cycles changes; in five columns, at least
    // one almost surely does (all five repeat a number once in 10^5 draws of 10).
    std::size_t mostChanges = 0;
    for (int c = 0; c < kColumns; ++c) mostChanges = std::max(mostChanges, runs[c][0].size());
    EXPECT_EQ(mostChanges, static_cast<std::size_t>(cycles)) << "changes in the first draw's busiest column";

    // Painting during the pauses keeps the program answering the system, though it takes no input.
    EXPECT_EQ(watch.hungSightings, 0);

    // Every column judged at least once, and every judged number seen on screen.
    for (int c = 0; c < kColumns; ++c)
        EXPECT_TRUE(std::any_of(watch.screenChecks.begin(), watch.screenChecks.end(),
                                [c](const ScreenCheck& check) { return check.column == c; }))
            << "column " << c + 1 << " was never judged on screen";
    for (const ScreenCheck& check : watch.screenChecks)
        EXPECT_TRUE(check.matches) << "column " << check.column + 1 << " did not show " << std::string(check.text.begin(), check.text.end())
                                   << " on screen during its pause (last looked at " << check.lastLook << " ms)";

    const double asleep = static_cast<double>(draws) * cycles * 1000.0;
    std::cout << "[ measured ] " << draws << " draw(s) of " << cycles << " cycles against " << asleep
              << " ms of pauses: last number shown at " << watch.changes[kColumns - 1].back().at
              << " ms (its pause follows), program ended at " << watch.endedAt << " ms; "
              << watch.screenChecks.size() << " numbers judged on screen, " << watch.unjudged
              << " left unjudged while the watcher was held up; beats";
    for (double beat : beatMs) std::cout << " " << beat;
    std::cout << " ms\n";
    RecordProperty("draw_ms", std::to_string(watch.endedAt));
    EXPECT_GE(watch.endedAt, asleep);
    EXPECT_LE(watch.endedAt, asleep + static_cast<double>(draws) * 500.0 + 1500.0);
}

INSTANTIATE_TEST_SUITE_P(StartButton, DrawTest,
                         ::testing::Values(DrawCase{"FiveCyclesAtStart", -1, 5, false},
                                           DrawCase{"TenCyclesChosen", 1, 10, false},
                                           DrawCase{"FiveCyclesMovedToAScreenOfAnotherScale", -1, 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
