// The program from the keyboard: Tab walks the gadgets, Space presses, an
// information window (however opened) takes the focus and Escape closes it.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <utility>

#include "program.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

GUITHREADINFO threadInfoOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) info = GUITHREADINFO{};
    return info;
}

// The gadget with the keyboard focus in the program's window thread.
HWND focusOf(HWND window) { return threadInfoOf(window).hwndFocus; }

void postKey(HWND target, WPARAM key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

bool waitUntilGone(HWND window) {
    const auto deadline = Clock::now() + 10s;
    while (IsWindow(window) && Clock::now() < deadline) Sleep(10);
    return !IsWindow(window);
}

HWND waitForFocusChange(HWND window, HWND from) {
    const auto deadline = Clock::now() + 5s;
    HWND focus = focusOf(window);
    while (focus == from && Clock::now() < deadline) {
        Sleep(10);
        focus = focusOf(window);
    }
    return focus;
}

TEST(Keyboard, TabWalksTheGadgetsAndSpaceOnEndQuits) {
    Program program(scratchDirectory());
    const HWND window = program.mainWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<HWND> gadgets = childrenOf(window);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);

    std::set<HWND> visited;
    HWND focus = focusOf(window);
    for (int step = 0; step < 12 && focus != gadgets[kEndButton]; ++step) {
        postKey(focus ? focus : window, VK_TAB);
        focus = waitForFocusChange(window, focus);
        visited.insert(focus);
    }
    ASSERT_EQ(focus, gadgets[kEndButton]) << "Tab never reached END";
    EXPECT_TRUE(visited.count(gadgets[kCycleSelector])) << "the cycle selector takes the focus on the way";
    EXPECT_TRUE(visited.count(gadgets[kStartButton])) << "START takes the focus on the way";
    for (std::size_t label = kBanner; label < kCycleSelector; ++label) EXPECT_FALSE(visited.count(gadgets[label])) << label;

    postKey(focus, VK_SPACE);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

// Keyboard navigation must not take Enter away from the text area.
TEST(Keyboard, EnterInTheHelpTextStartsANewLine) {
    Program program(scratchDirectory());
    const HWND window = program.mainWindow();
    ASSERT_NE(window, nullptr);
    press(childrenOf(window)[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr);
    const HWND area = childrenOf(help).at(0);
    const std::size_t before = linesOf(area).size();

    PostMessageW(area, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(area, WM_CHAR, L'\r', 1);
    PostMessageW(area, WM_KEYUP, VK_RETURN, 0xC0000001);
    const auto deadline = Clock::now() + 5s;
    while (linesOf(area).size() == before && Clock::now() < deadline) Sleep(10);
    EXPECT_EQ(linesOf(area).size(), before + 1);
    EXPECT_TRUE(IsWindow(help)) << "Enter must not close or press anything";

    requestClose(window);  // closes only the help window
    press(childrenOf(window)[kEndButton]);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

// Tabs from wherever the focus is in the main window until it reaches the gadget.
bool tabTo(HWND window, HWND gadget) {
    HWND focus = focusOf(window);
    for (int step = 0; step < 12 && focus != gadget; ++step) {
        postKey(focus ? focus : window, VK_TAB);
        focus = waitForFocusChange(window, focus);
    }
    return focus == gadget;
}

// Where the caret is in a text area, asked of the program: start and end of the selection.
std::pair<int, int> selectionOf(HWND area) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(area, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    return {LOWORD(answer), HIWORD(answer)};
}

struct InfoWindowCase {
    const char* name;
    MainGadget opener;
    bool byKeyboard;           // Tab to the button and Space, or a click
    std::size_t gadgets;       // in the information window
    std::size_t escapeTarget;  // the information window's gadget that gets Escape
};

void PrintTo(const InfoWindowCase& infoCase, std::ostream* out) { *out << infoCase.name; }

class InfoWindowKeyboard : public ::testing::TestWithParam<InfoWindowCase> {};

// Opened by keyboard or mouse, the window is active with the focus in its
// text, the caret at the text's start: a screen reader reads the title and the
// first line without the user moving. Escape then closes it and nothing else.
TEST_P(InfoWindowKeyboard, OpensWithTheFocusAtTheStartOfItsTextAndEscapeClosesOnlyIt) {
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);
    if (GetParam().byKeyboard) {
        ASSERT_TRUE(tabTo(main, gadgets[GetParam().opener])) << "Tab never reached the button";
        postKey(gadgets[GetParam().opener], VK_SPACE);
    } else {
        press(gadgets[GetParam().opener]);
    }
    const HWND info = program.waitForWindow(L"Help");
    ASSERT_NE(info, nullptr);
    const std::vector<HWND> infoGadgets = childrenOf(info);
    ASSERT_EQ(infoGadgets.size(), GetParam().gadgets);
    const HWND area = infoGadgets[0];
    const GUITHREADINFO thread = threadInfoOf(info);
    EXPECT_EQ(thread.hwndActive, info);
    EXPECT_EQ(thread.hwndFocus, area);
    EXPECT_EQ(selectionOf(area), std::make_pair(0, 0));

    // Two at once, as a held key repeats: the second finds the window gone and does nothing.
    postKey(infoGadgets[GetParam().escapeTarget], VK_ESCAPE);
    postKey(infoGadgets[GetParam().escapeTarget], VK_ESCAPE);
    EXPECT_TRUE(waitUntilGone(info));
    EXPECT_EQ(waitForFocusChange(main, nullptr), gadgets[GetParam().opener]) << "the focus is not back on the button";
    // Posted after the Escapes, so taken after them: once its window shows, they have been handled.
    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr) << "the main window no longer answers";
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(IsWindowVisible(main));

    requestClose(help);
    ASSERT_TRUE(waitUntilGone(help));
    press(gadgets[kEndButton]);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, InfoWindowKeyboard,
    ::testing::Values(InfoWindowCase{"HelpByKeyboardEscapeInTheText", kHelpButton, true, 1, 0},
                      InfoWindowCase{"DonazioniByKeyboardEscapeOnDona", kDonationButton, true, 2, 1},
                      InfoWindowCase{"HelpByMouseEscapeInTheText", kHelpButton, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape in the main window, wherever its focus is, never ends the program.
TEST(Keyboard, EscapeInTheMainWindowDoesNothing) {
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);
    postKey(main, VK_ESCAPE);
    ASSERT_TRUE(tabTo(main, gadgets[kEndButton]));
    postKey(gadgets[kEndButton], VK_ESCAPE);
    // Taken after the Escapes: once its window shows, they have been handled.
    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr) << "the main window no longer answers";
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(childrenOf(main).size(), kMainGadgetCount);

    requestClose(help);
    ASSERT_TRUE(waitUntilGone(help));
    press(gadgets[kEndButton]);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace e2e
