// The main window used from the keyboard alone: Tab walks the gadgets, Space presses.
#include <gtest/gtest.h>

#include <set>

#include "program.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The gadget with the keyboard focus in the program's window thread.
HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

void postKey(HWND target, WPARAM key) {
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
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

}  // namespace
}  // namespace e2e
