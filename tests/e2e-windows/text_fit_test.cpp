// Every text whole in its gadget at the screen's scale, judged twice: from the
// pixels drawn (the text's ink, found by blanking the gadget, is as large as the
// same text drawn with room to spare, and keeps clear of the gadget's edges)
// and from the font's measure (the text's extent fits the gadget).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "main_layout.h"
#include "program.h"
#include "screen.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

template <typename IsInk>
InkBox boxOf(const Image& image, IsInk isInk) {
    InkBox box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (isInk(static_cast<std::size_t>(y * image.width + x))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The screen changes once the program has painted; waits for that, not for a
// time, and fails saying what it waited for if it never comes.
Image captureOnceItShows(HWND control, const std::function<bool(const Image&)>& done, const char* what) {
    Image shown = captureClientArea(control);
    for (const auto deadline = Clock::now() + 5s; !done(shown);) {
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "waited 5 s for the screen to show " << what;
            break;
        }
        Sleep(5);
        shown = captureClientArea(control);
    }
    return shown;
}

// A window just opened may still be painting: two looks 50 ms apart must agree.
Image stillCapture(HWND control) {
    Image shown = captureClientArea(control);
    for (const auto deadline = Clock::now() + 5s;;) {
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "waited 5 s for two looks 50 ms apart to agree: the control kept changing";
            break;
        }
        Sleep(50);
        Image again = captureClientArea(control);
        if (again.pixels == shown.pixels) break;
        shown = std::move(again);
    }
    return shown;
}

// What the text alone leaves on the screen: the gadget captured with it and
// without it; the gadget shows its text again afterwards.
InkBox drawnText(HWND control, const std::function<void()>& blank, const std::function<void()>& restore) {
    const Image with = stillCapture(control);
    blank();
    const Image without = captureOnceItShows(
        control, [&](const Image& now) { return now.pixels != with.pixels; }, "the gadget without its text");
    restore();
    captureOnceItShows(
        control, [&](const Image& now) { return now.pixels == with.pixels; }, "the gadget with its text again");
    return boxOf(with, [&](std::size_t i) { return with.pixels[i] != without.pixels[i]; });
}

// The same text drawn in black on white, on one line, with room on every side.
InkBox unclippedText(const std::wstring& text, HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE extent{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    const Image drawn = renderLikeLabel(text, font, extent.cx + 40, extent.cy + 40, 0xFFFFFF);
    return boxOf(drawn, [&](std::size_t i) { return drawn.pixels[i] != 0xFFFFFF; });
}

struct FontMeasure {
    SIZE extent;
    int ascent;
};

FontMeasure measure(const std::wstring& text, HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    FontMeasure result{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &result.extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    result.ascent = metrics.tmAscent;
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return result;
}

LRESULT ask(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(control, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

// The frame a control draws inside its client area, which its text never reaches:
// a push button's raised edge and a drop-down's sunken one (and its arrow, at the right).
struct Frame {
    int left, top, right, bottom;
};

Frame frameInside(HWND control) {
    const std::wstring kind = classOf(control);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) return {2, 2, 2, 2};
    if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) return {2, 2, 2 + GetSystemMetrics(SM_CXVSCROLL), 2};
    return {0, 0, 0, 0};  // a label's sunken edge lies outside its client area
}

// Both judgements for one gadget showing this text in this font.
void expectWhole(HWND control, const std::wstring& text, HFONT font, const std::function<void()>& blank,
                 const std::function<void()>& restore) {
    SCOPED_TRACE(testing::Message() << "\"" << std::string(text.begin(), text.end()) << "\"");
    RECT client{};
    GetClientRect(control, &client);
    const Frame frame = frameInside(control);
    const int roomWidth = client.right - frame.left - frame.right;
    const int roomHeight = client.bottom - frame.top - frame.bottom;

    const InkBox drawn = drawnText(control, blank, restore);
    const InkBox whole = unclippedText(text, font);
    ASSERT_GE(drawn.right, drawn.left) << "no text on the screen";
    EXPECT_EQ(drawn.width(), whole.width()) << "the text's ink is cut at a side";
    EXPECT_EQ(drawn.height(), whole.height()) << "the text's ink is cut at the top or bottom";
    EXPECT_GT(drawn.left, frame.left) << "the text touches the left edge";
    EXPECT_GT(drawn.top, frame.top) << "the text touches the top edge";
    EXPECT_LT(drawn.right, client.right - 1 - frame.right) << "the text touches the right edge";
    EXPECT_LT(drawn.bottom, client.bottom - 1 - frame.bottom) << "the text touches the bottom edge";

    // None of the texts has a descender: the ascent is all the height it needs.
    const FontMeasure measured = measure(text, font);
    EXPECT_LT(measured.extent.cx, roomWidth) << "wider than its gadget";
    EXPECT_LE(measured.ascent, roomHeight) << "taller than its gadget";
}

void expectWholeWindowText(HWND control, HFONT font) {
    const std::wstring text = textOf(control);
    expectWhole(
        control, text, font, [&] { ask(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"")); },
        [&] { ask(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); });
}

void expectMainWindowWhole(HWND main, int dpi) {
    // After a draw the live region for screen readers follows the gadgets: it holds no visible text.
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_GE(gadgets.size(), kMainGadgetCount);
    for (std::size_t i = kBanner; i < kCycleSelector; ++i) expectWholeWindowText(gadgets[i], labelFont(dpi));
    for (std::size_t i = kStartButton; i <= kEndButton; ++i) expectWholeWindowText(gadgets[i], stockFontAt(DEFAULT_GUI_FONT, dpi));

    // The drop-down keeps the list control's own font, the system font, made at the window's DPI.
    const HWND selector = gadgets[kCycleSelector];
    const HFONT listFont = stockFontAt(SYSTEM_FONT, dpi);
    const LRESULT selected = ask(selector, CB_GETCURSEL, 0, 0);
    expectWhole(
        selector, shownText(selector), listFont, [&] { ask(selector, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); },
        [&] { ask(selector, CB_SETCURSEL, static_cast<WPARAM>(selected), 0); });
    // Its entries, by the font's measure: each as high as the font's ascent and as narrow as the list.
    const LRESULT entryHeight = ask(selector, CB_GETITEMHEIGHT, 0, 0);
    RECT field{};
    GetClientRect(selector, &field);
    for (const std::wstring& entry : entriesOf(selector)) {
        const FontMeasure measured = measure(entry, listFont);
        EXPECT_GE(entryHeight, measured.ascent) << std::string(entry.begin(), entry.end());
        EXPECT_LT(measured.extent.cx, field.right - GetSystemMetrics(SM_CXVSCROLL)) << std::string(entry.begin(), entry.end());
    }
}

// The rows of a text area's capture that hold ink, in runs from the top: one
// run for each line of text. The caret is left out, wherever it stands and
// whether or not it is drawn at this moment.
std::vector<InkBox> lineInks(HWND area, const Image& shown) {
    std::vector<bool> ink = inkOf(shown);
    GUITHREADINFO focus{};
    focus.cbSize = sizeof focus;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(area, nullptr), &focus) && focus.hwndCaret == area)
        for (int y = std::max(0L, focus.rcCaret.top - 1); y <= std::min<long>(shown.height - 1, focus.rcCaret.bottom); ++y)
            for (int x = std::max(0L, focus.rcCaret.left - 1); x <= std::min<long>(shown.width - 1, focus.rcCaret.right); ++x)
                ink[static_cast<std::size_t>(y * shown.width + x)] = false;
    std::vector<InkBox> lines;
    bool inLine = false;
    for (int y = 0; y < shown.height; ++y) {
        InkBox row{shown.width, y, -1, y};
        for (int x = 0; x < shown.width; ++x)
            if (ink[static_cast<std::size_t>(y * shown.width + x)]) {
                row.left = std::min(row.left, x);
                row.right = std::max(row.right, x);
            }
        if (row.right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back(row);
        InkBox& line = lines.back();
        line.left = std::min(line.left, row.left);
        line.right = std::max(line.right, row.right);
        line.bottom = y;
        inLine = true;
    }
    return lines;
}

// A text area's lines: by the font's measure each line fits across and all
// fit down; on the screen the text keeps clear of the area's edges, and each
// line is drawn whole and once scaled: its ink as tall as the same line drawn
// in 12 points at this DPI with room to spare, the last line's tallest
// letters and lowest alike.
void expectTextAreaWhole(HWND area, int dpi) {
    RECT client{};
    GetClientRect(area, &client);
    const HFONT font = textAreaFont(dpi);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    const std::vector<std::wstring> lines = linesOf(area);
    for (const std::wstring& line : lines) {
        SIZE extent{};
        GetTextExtentPoint32W(screen, line.c_str(), static_cast<int>(line.size()), &extent);
        EXPECT_LT(extent.cx, client.right) << std::string(line.begin(), line.end());
    }
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    EXPECT_LE(static_cast<long>(lines.size()) * metrics.tmHeight, client.bottom) << "the lines do not fit down";

    const Image shown = stillCapture(area);
    const std::vector<bool> ink = inkOf(shown);
    const InkBox text = boxOf(shown, [&](std::size_t i) { return ink[i]; });
    ASSERT_GE(text.right, text.left) << "no text on the screen";
    EXPECT_LT(text.right, shown.width - 1) << "the text touches the right edge";
    EXPECT_LT(text.bottom, shown.height - 1) << "the text touches the bottom edge";

    // The text ends in a line break: its last paragraph is empty.
    std::vector<std::wstring> written(lines.begin(), lines.end());
    while (!written.empty() && written.back().empty()) written.pop_back();
    const std::vector<InkBox> drawn = lineInks(area, shown);
    ASSERT_EQ(drawn.size(), written.size()) << "lines of ink on the screen, one for each line of text";
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(drawn[i].height(), unclippedText(written[i], font).height())
            << "line " << i + 1 << " of " << written.size() << ", \"" << std::string(written[i].begin(), written[i].end())
            << "\": its ink is not as tall as the line drawn in 12 points at " << dpi << " dpi";
}

bool waitUntilGone(HWND window) {
    const auto deadline = Clock::now() + 10s;
    while (IsWindow(window) && Clock::now() < deadline) Sleep(10);
    return !IsWindow(window);
}

TEST(TextFit, EveryTextIsWholeAtTheScreensScaleBeforeAndAfterADrawAndInHelpAndDonazioni) {
    const int dpi = screenDpi();
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    {
        SCOPED_TRACE("after start-up");
        expectMainWindowWhole(main, dpi);
    }
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);

    // The draw ends with its announcement, when the live region appears beside the gadgets.
    press(gadgets[kStartButton]);
    for (const auto deadline = Clock::now() + 60s;
         childrenOf(main).size() == kMainGadgetCount && program.running() && Clock::now() < deadline;)
        Sleep(20);
    ASSERT_GT(childrenOf(main).size(), kMainGadgetCount) << "the draw did not end";
    EXPECT_NE(textOf(gadgets[kFirstNumberLabel]), L"0") << "the draw set no number";
    {
        SCOPED_TRACE("after one START");
        expectMainWindowWhole(main, dpi);
    }
    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr);
    {
        SCOPED_TRACE("HELP");
        expectTextAreaWhole(childrenOf(help).at(0), dpi);
    }
    requestClose(help);
    ASSERT_TRUE(waitUntilGone(help));

    press(gadgets[kDonationButton]);
    const HWND donation = program.waitForWindow(L"Help");
    ASSERT_NE(donation, nullptr);
    const std::vector<HWND> donationGadgets = childrenOf(donation);
    ASSERT_EQ(donationGadgets.size(), 2u);
    SCOPED_TRACE("DONAZIONI");
    expectTextAreaWhole(donationGadgets[0], dpi);
    expectWholeWindowText(donationGadgets[1], stockFontAt(DEFAULT_GUI_FONT, dpi));
}

// Each window moved to a screen of another scale, with every message that
// per-monitor v2 sends then: it takes the rectangle suggested, and its gadgets
// and texts follow, each font made once at the new DPI (the text area's too,
// whatever its own control might do with the messages sent to children).
TEST(TextFit, EveryTextIsWholeInEachWindowMovedToAScreenOfAnotherScale) {
    const int dpi = screenDpi() == 144 ? 192 : 144;
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(sendDpiChangeAsWindowsDoes(program.process(), main, dpi, scaledBox(kMainFrame, dpi)));
    EXPECT_EQ(frameOf(main), scaledBox(kMainFrame, dpi));
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);
    for (std::size_t i = 0; i < kMainGadgetCount; ++i)
        EXPECT_TRUE(isScaled(boxInParent(gadgets[i]), kMainGadgetPlaces[i], dpi)) << "gadget " << i;
    {
        SCOPED_TRACE("main window");
        expectMainWindowWhole(main, dpi);
    }

    const Box infoFrame{100, 100, 600, 310};
    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(sendDpiChangeAsWindowsDoes(program.process(), help, dpi, scaledBox(infoFrame, dpi)));
    EXPECT_EQ(frameOf(help), scaledBox(infoFrame, dpi));
    EXPECT_TRUE(isScaled(boxInParent(childrenOf(help).at(0)), {22, 22, 550, 231}, dpi));
    {
        SCOPED_TRACE("HELP");
        expectTextAreaWhole(childrenOf(help).at(0), dpi);
    }
    requestClose(help);
    ASSERT_TRUE(waitUntilGone(help));

    press(gadgets[kDonationButton]);
    const HWND donation = program.waitForWindow(L"Help");
    ASSERT_NE(donation, nullptr);
    ASSERT_TRUE(sendDpiChangeAsWindowsDoes(program.process(), donation, dpi, scaledBox(infoFrame, dpi)));
    const std::vector<HWND> donationGadgets = childrenOf(donation);
    ASSERT_EQ(donationGadgets.size(), 2u);
    EXPECT_TRUE(isScaled(boxInParent(donationGadgets[0]), {22, 22, 550, 131}, dpi));
    EXPECT_TRUE(isScaled(boxInParent(donationGadgets[1]), {250, 200, 100, 46}, dpi));
    SCOPED_TRACE("DONAZIONI");
    expectTextAreaWhole(donationGadgets[0], dpi);
    expectWholeWindowText(donationGadgets[1], stockFontAt(DEFAULT_GUI_FONT, dpi));
}

// The program as Windows 8.1 and Windows 10 before 1703 run it, per-monitor
// aware (v1) without GetDpiForWindow: estrazia_per_monitor_v1.exe, the
// program's objects with the DPI functions of per_monitor_v1/. Wine gives every
// screen the system's DPI, so the DPI of the screen the windows open on is
// given to that build in ESTRAZIA_MONITOR_DPI.
class MonitorDpi {
public:
    explicit MonitorDpi(int dpi) { SetEnvironmentVariableW(L"ESTRAZIA_MONITOR_DPI", std::to_wstring(dpi).c_str()); }
    ~MonitorDpi() { SetEnvironmentVariableW(L"ESTRAZIA_MONITOR_DPI", nullptr); }
    MonitorDpi(const MonitorDpi&) = delete;
    MonitorDpi& operator=(const MonitorDpi&) = delete;
};

bool askedForNonClientScaling(HWND window) { return GetPropW(window, L"EstraziaNonClientScaling") != nullptr; }

TEST(PerMonitorV1, EachWindowOpenedOnAScreenOfAnotherScaleIsRightAtOnce) {
    const int dpi = screenDpi() == 144 ? 192 : 144;
    const MonitorDpi screenOfAnotherScale(dpi);
    Program program(ESTRAZIA_PER_MONITOR_V1_EXE, scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frameOf(main), scaledBox(kMainFrame, dpi));
    EXPECT_TRUE(askedForNonClientScaling(main)) << "EnableNonClientDpiScaling in WM_NCCREATE";
    const std::vector<HWND> gadgets = childrenOf(main);
    ASSERT_EQ(gadgets.size(), kMainGadgetCount);
    for (std::size_t i = 0; i < kMainGadgetCount; ++i)
        EXPECT_TRUE(isScaled(boxInParent(gadgets[i]), kMainGadgetPlaces[i], dpi)) << "gadget " << i;
    {
        SCOPED_TRACE("main window");
        expectMainWindowWhole(main, dpi);
    }

    const Box infoFrame{100, 100, 600, 310};
    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(frameOf(help), scaledBox(infoFrame, dpi));
    EXPECT_TRUE(askedForNonClientScaling(help)) << "EnableNonClientDpiScaling in WM_NCCREATE";
    EXPECT_TRUE(isScaled(boxInParent(childrenOf(help).at(0)), {22, 22, 550, 231}, dpi));
    {
        SCOPED_TRACE("HELP");
        expectTextAreaWhole(childrenOf(help).at(0), dpi);
    }
    requestClose(help);
    ASSERT_TRUE(waitUntilGone(help));

    press(gadgets[kDonationButton]);
    const HWND donation = program.waitForWindow(L"Help");
    ASSERT_NE(donation, nullptr);
    EXPECT_EQ(frameOf(donation), scaledBox(infoFrame, dpi));
    const std::vector<HWND> donationGadgets = childrenOf(donation);
    ASSERT_EQ(donationGadgets.size(), 2u);
    EXPECT_TRUE(isScaled(boxInParent(donationGadgets[0]), {22, 22, 550, 131}, dpi));
    EXPECT_TRUE(isScaled(boxInParent(donationGadgets[1]), {250, 200, 100, 46}, dpi));
    {
        SCOPED_TRACE("DONAZIONI");
        expectTextAreaWhole(donationGadgets[0], dpi);
        expectWholeWindowText(donationGadgets[1], stockFontAt(DEFAULT_GUI_FONT, dpi));
    }
    requestClose(donation);
    ASSERT_TRUE(waitUntilGone(donation));

    // Moved to the screen of the system's DPI, with the one message per-monitor v1 sends.
    const int home = screenDpi();
    ASSERT_TRUE(sendDpiChanged(program.process(), main, home, scaledBox(kMainFrame, home)));
    EXPECT_EQ(frameOf(main), scaledBox(kMainFrame, home));
    for (std::size_t i = 0; i < kMainGadgetCount; ++i)
        EXPECT_TRUE(isScaled(boxInParent(gadgets[i]), kMainGadgetPlaces[i], home)) << "gadget " << i;
    SCOPED_TRACE("main window moved to the screen of the system's DPI");
    expectMainWindowWhole(main, home);
}

// Without a DPI given, shcore.dll answers, loaded from the system folder: on
// Wine, the system's DPI for every screen.
TEST(PerMonitorV1, TakesTheMonitorsDpiFromShcoreInTheSystemFolder) {
    Program program(ESTRAZIA_PER_MONITOR_V1_EXE, scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(frameOf(main), scaledBox(kMainFrame, screenDpi()));
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring expected = std::wstring(system) + L"\\shcore.dll";
    std::vector<std::wstring> shcore;
    for (const std::wstring& module : program.loadedModules()) {
        const std::size_t slash = module.find_last_of(L'\\');
        if (_wcsicmp(module.c_str() + (slash == std::wstring::npos ? 0 : slash + 1), L"shcore.dll") == 0)
            shcore.push_back(module);
    }
    ASSERT_EQ(shcore.size(), 1u) << "shcore.dll loaded once";
    EXPECT_EQ(_wcsicmp(shcore[0].c_str(), expected.c_str()), 0) << std::string(shcore[0].begin(), shcore[0].end());
}

}  // namespace
}  // namespace e2e
