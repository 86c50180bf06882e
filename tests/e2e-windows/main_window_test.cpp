// The main window as it opens: frame, caption, gadgets, fonts, and the close box.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "main_layout.h"
#include "program.h"
#include "screen.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Every check here only reads, so one program serves them all.
class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        program = new Program(scratchDirectory());
        window = program->mainWindow();
    }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override { ASSERT_NE(window, nullptr) << "the main window never appeared"; }

    static Program* program;
    static HWND window;
};

Program* MainWindowTest::program = nullptr;
HWND MainWindowTest::window = nullptr;

// Started from a scratch folder, it works from its own: the icon file and any
// other relative name resolve beside the program.
TEST_F(MainWindowTest, MakesTheProgramsFolderItsCurrentDirectory) {
    EXPECT_EQ(_wcsicmp(program->currentDirectory().c_str(), programDirectory().c_str()), 0)
        << "current: " << std::string(program->currentDirectory().begin(), program->currentDirectory().end());
}

TEST_F(MainWindowTest, OpensAtItsOuterFrameWithACloseBoxButNoOtherFrameControls) {
    EXPECT_TRUE(isScaled(frameOf(window), kMainFrame, screenDpi()));
    const LONG style = styleOf(window);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD | WS_POPUP));
    EXPECT_FALSE(exStyleOf(window) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
}

struct ExpectedGadget {
    const wchar_t* className;
    const wchar_t* text;
};

const ExpectedGadget kGadgets[] = {
    {L"Static", L"E S T R A Z I A"}, {L"Static", L"0"},     {L"Static", L"0"},    {L"Static", L"0"},
    {L"Static", L"0"},               {L"Static", L"0"},     {L"ComboBox", L""},   {L"Button", L"START"},
    {L"Button", L"HELP"},            {L"Button", L"DONAZIONI"}, {L"Button", L"END"},
};

TEST_F(MainWindowTest, HoldsItsGadgetsInCreationOrderAtTheirPlaces) {
    const std::vector<HWND> gadgets = childrenOf(window);
    ASSERT_EQ(gadgets.size(), std::size(kGadgets));
    for (std::size_t i = 0; i < gadgets.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "gadget " << i);
        EXPECT_EQ(_wcsicmp(classOf(gadgets[i]).c_str(), kGadgets[i].className), 0);
        if (kGadgets[i].text[0] != L'\0') {
            EXPECT_EQ(textOf(gadgets[i]), kGadgets[i].text);
        }
        EXPECT_TRUE(isScaled(boxInParent(gadgets[i]), kMainGadgetPlaces[i], screenDpi()));
        EXPECT_TRUE(IsWindowVisible(gadgets[i]));
    }
    std::cout << "[ measured ] at " << screenDpi() << " dpi: frame " << frameOf(window);
    for (HWND gadget : gadgets) std::cout << "; " << boxInParent(gadget);
    std::cout << "\n";
}

TEST_F(MainWindowTest, LabelsAreCentredSunkenAndShowAmpersandsLiterally) {
    const std::vector<HWND> gadgets = childrenOf(window);
    ASSERT_GE(gadgets.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const LONG style = styleOf(gadgets[i]);
        EXPECT_EQ(style & SS_TYPEMASK, SS_CENTER);
        EXPECT_TRUE(style & SS_NOPREFIX);
        EXPECT_TRUE((exStyleOf(gadgets[i]) & WS_EX_CLIENTEDGE) || (style & SS_SUNKEN));
    }
}

// A font cannot be read across processes, so judge it by what it draws: each
// label's pixels on screen must be exactly what the label font, made at the
// screen's DPI, draws there, and the same text drawn with room to spare is no taller.
TEST_F(MainWindowTest, LabelsDrawTheirTextWholeInTheBigBoldLabelFont) {
    const std::vector<HWND> gadgets = childrenOf(window);
    ASSERT_GE(gadgets.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "label " << i);
        const Image shown = captureClientArea(gadgets[i]);
        const std::uint32_t background = shown.pixels.at(0);
        const Image big = renderLikeLabel(textOf(gadgets[i]), labelFont(), shown.width, shown.height, background);
        const Image plain = renderLikeLabel(textOf(gadgets[i]), static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)),
                                            shown.width, shown.height, background);
        EXPECT_EQ(inkOf(shown), inkOf(big));
        EXPECT_NE(inkOf(shown), inkOf(plain));
        EXPECT_GE(inkHeight(shown), 2 * inkHeight(plain));
        const Image roomy = renderLikeLabel(textOf(gadgets[i]), labelFont(), shown.width, 2 * shown.height, background);
        EXPECT_EQ(inkHeight(shown), inkHeight(roomy)) << "the text is cut at the bottom";
    }
}

TEST_F(MainWindowTest, CycleSelectorOffersFiveCountsWithFiveCicliSelected) {
    const std::vector<HWND> gadgets = childrenOf(window);
    ASSERT_GE(gadgets.size(), 7u);
    const HWND selector = gadgets[kCycleSelector];
    EXPECT_EQ(styleOf(selector) & 0x3, CBS_DROPDOWNLIST);
    EXPECT_EQ(entriesOf(selector),
              (std::vector<std::wstring>{L"5 Cicli", L"10 Cicli", L"15 Cicli", L"20 Cicli", L"25 Cicli"}));
    DWORD_PTR selected = 99;
    SendMessageTimeoutW(selector, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selected);
    EXPECT_EQ(selected, 0u);
    EXPECT_EQ(shownText(selector), L"5 Cicli");
}

TEST_F(MainWindowTest, ButtonsArePlainPushButtonsNoneOfThemTheDefault) {
    const std::vector<HWND> gadgets = childrenOf(window);
    ASSERT_EQ(gadgets.size(), std::size(kGadgets));
    for (std::size_t i = kStartButton; i < gadgets.size(); ++i) EXPECT_EQ(styleOf(gadgets[i]) & BS_TYPEMASK, BS_PUSHBUTTON);
}

// The manifest's common controls 6 give the gadgets the system's current look;
// a comctl32 from the system folder itself would be the old version 5.
TEST_F(MainWindowTest, GadgetsComeFromCommonControlsSixOnly) {
    std::vector<std::wstring> commonControls;
    for (std::wstring path : program->loadedModules()) {
        for (wchar_t& c : path) c = towlower(c);
        if (path.size() > 13 && path.compare(path.size() - 13, 13, L"\\comctl32.dll") == 0) commonControls.push_back(path);
    }
    ASSERT_FALSE(commonControls.empty()) << "no comctl32 loaded";
    for (const std::wstring& path : commonControls)
        EXPECT_NE(path.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."), std::wstring::npos)
            << std::string(path.begin(), path.end());
}

struct CloseGesture {
    const char* name;
    void (*perform)(HWND);
};

void PrintTo(const CloseGesture& gesture, std::ostream* out) { *out << gesture.name; }

class ClosingTest : public ::testing::TestWithParam<CloseGesture> {};

TEST_P(ClosingTest, EndsTheProgramWithStatusZero) {
    Program program(scratchDirectory());
    const HWND window = program.mainWindow();
    ASSERT_NE(window, nullptr);
    GetParam().perform(window);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ClosingTest,
    ::testing::Values(CloseGesture{"CloseBox", requestClose}, CloseGesture{"SystemMenuClose", chooseCloseFromSystemMenu},
                      CloseGesture{"EndButton", [](HWND window) { press(childrenOf(window).at(kEndButton)); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
