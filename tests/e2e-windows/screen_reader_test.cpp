// What a screen reader hears of a draw, watched as one would from another
// process: an out-of-context WinEvent hook for live-region changes, and the
// name of the object each one names, read over MSAA.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleacc.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "main_layout.h"
#include "program.h"
#include "screen.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED, Windows 8 and later
constexpr int kColumns = 5;

struct Heard {
    HWND hwnd;
    LONG object;
    LONG child;
    std::wstring name;  // the object's MSAA name when the event came
    Clock::time_point at;
};

std::vector<Heard> heard;

// The name a screen reader would read for the object an event names.
std::wstring accessibleName(HWND hwnd, LONG object, LONG child) {
    IAccessible* accessible = nullptr;
    VARIANT item;
    VariantInit(&item);
    if (FAILED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object), static_cast<DWORD>(child), &accessible,
                                         &item)))
        return L"(no accessible object)";
    BSTR name = nullptr;
    std::wstring text = L"(no name)";
    if (SUCCEEDED(accessible->get_accName(item, &name)) && name != nullptr) text = name;
    SysFreeString(name);
    VariantClear(&item);
    accessible->Release();
    return text;
}

void CALLBACK onLiveRegionChanged(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
    heard.push_back({hwnd, object, child, accessibleName(hwnd, object, child), Clock::now()});
}

// Out-of-context events come as messages to this thread, so it pumps while it waits.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        if (hook_ != nullptr) UnhookWinEvent(hook_);
        CoUninitialize();
    }
    void listenTo(const Program& program) {
        hook_ = SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, onLiveRegionChanged, program.id(),
                                0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook_, nullptr);
    }

private:
    HWINEVENTHOOK hook_ = nullptr;
};

struct DrawHeard {
    std::size_t labelChanges = 0;              // seen while the draw ran
    std::optional<Clock::time_point> lastChange;  // the draw's last label change seen
    std::size_t labelChangesAfterEvent = 0;
    std::vector<Heard> events;
    std::wstring shown[kColumns];  // the numbers on screen once all was quiet
};

// Presses START and watches the labels and the hook until the first event has
// come and a second more has passed without labels changing or more events.
// midDraw, if given, runs once at the draw's first change.
DrawHeard watchOneStart(HWND start, const std::vector<HWND>& labels, std::function<void()> midDraw = {}) {
    DrawHeard draw;
    const std::size_t before = heard.size();
    std::wstring last[kColumns];
    for (int c = 0; c < kColumns; ++c) last[c] = textOf(labels[c]);
    press(start);
    const auto deadline = Clock::now() + 60s;
    std::optional<Clock::time_point> quietUntil;
    while (Clock::now() < deadline && !(quietUntil && Clock::now() >= *quietUntil)) {
        pumpMessages();
        const bool eventCame = heard.size() > before;
        for (int c = 0; c < kColumns; ++c) {
            const std::wstring text = textOf(labels[c]);
            if (text == last[c]) continue;
            last[c] = text;
            if (eventCame) {
                ++draw.labelChangesAfterEvent;
            } else {
                ++draw.labelChanges;
                draw.lastChange = Clock::now();
            }
        }
        if (midDraw && draw.labelChanges > 0) {
            midDraw();
            midDraw = {};
        }
        if (eventCame && !quietUntil) quietUntil = Clock::now() + 1500ms;
        Sleep(1);
    }
    pumpMessages();
    draw.events.assign(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end());
    for (int c = 0; c < kColumns; ++c) draw.shown[c] = textOf(labels[c]);
    return draw;
}

std::wstring sentenceOf(const std::wstring (&numbers)[kColumns]) {
    std::wstring sentence = L"Numeri estratti: ";
    for (int c = 0; c < kColumns; ++c) sentence += (c > 0 ? L", " : L"") + numbers[c];
    return sentence;
}

// The window's empty top-left corner, above and left of the banner: the live
// region lives there and must not show.
std::vector<std::uint32_t> topLeftCorner(HWND main) {
    const Image client = captureClientArea(main);
    std::vector<std::uint32_t> corner;
    for (int y = 0; y < 30 && y < client.height; ++y)
        for (int x = 0; x < 60 && x < client.width; ++x)
            corner.push_back(client.pixels[static_cast<std::size_t>(y * client.width + x)]);
    return corner;
}

TEST_F(ScreenReader, EachOfTwoStartsIsHeardOnceAfterItsLastNumberWithTheNumbersShown) {
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    listenTo(program);
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);
    const std::vector<HWND> labels(gadgets.begin() + kFirstNumberLabel, gadgets.begin() + kCycleSelector);
    const std::vector<std::uint32_t> cornerBefore = topLeftCorner(main);

    // Start-up sets no label: nothing is heard. Pressing HELP and closing its
    // window (a wait in between) makes sure the program has waited meanwhile.
    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr);
    requestClose(help);
    for (const auto until = Clock::now() + 10s; IsWindow(help) && Clock::now() < until;) Sleep(10);
    for (const auto until = Clock::now() + 500ms; Clock::now() < until;) {
        pumpMessages();
        Sleep(5);
    }
    EXPECT_TRUE(heard.empty()) << "heard before any START: " << std::string(heard[0].name.begin(), heard[0].name.end());

    // The second draw goes on while the window moves to a screen of another scale.
    const int otherDpi = screenDpi() == 144 ? 192 : 144;
    const std::function<void()> moveScreen = [&] {
        EXPECT_TRUE(sendDpiChanged(program.process(), main, otherDpi, scaledBox(kMainFrame, otherDpi)));
    };
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(testing::Message() << "START number " << start);
        const DrawHeard draw = watchOneStart(gadgets[kStartButton], labels, start == 2 ? moveScreen : nullptr);
        EXPECT_GT(draw.labelChanges, 0u) << "no number changed: no draw was seen";
        ASSERT_EQ(draw.events.size(), 1u) << "live-region changes for one START";
        const Heard& event = draw.events[0];
        ASSERT_TRUE(draw.lastChange.has_value());
        EXPECT_GT(event.at, *draw.lastChange) << "heard while the numbers still changed";
        EXPECT_EQ(draw.labelChangesAfterEvent, 0u) << "numbers changed after the draw was heard";
        EXPECT_EQ(event.name, sentenceOf(draw.shown));
        EXPECT_EQ(event.object, OBJID_CLIENT);
        EXPECT_EQ(event.child, CHILDID_SELF);

        // The region is the main window's own, visible (a hidden one leaves the
        // accessibility tree) and not empty in size.
        EXPECT_EQ(GetParent(event.hwnd), main);
        EXPECT_EQ(_wcsicmp(classOf(event.hwnd).c_str(), L"Static"), 0);
        EXPECT_TRUE(IsWindowVisible(event.hwnd));
        const Box box = boxInParent(event.hwnd);
        EXPECT_GT(box.width, 0);
        EXPECT_GT(box.height, 0);
        EXPECT_EQ(textOf(event.hwnd), sentenceOf(draw.shown));
    }
    const std::vector<std::uint32_t> cornerAfter = topLeftCorner(main);
    ASSERT_EQ(cornerAfter.size(), cornerBefore.size());
    std::size_t changedPixels = 0;
    for (std::size_t i = 0; i < cornerAfter.size(); ++i) changedPixels += cornerAfter[i] != cornerBefore[i];
    EXPECT_EQ(changedPixels, 0u) << "the live region shows on screen";

    requestClose(main);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace e2e
