// HELP and DONAZIONI: their windows, their texts, "Dona", and how they close.
#include <gtest/gtest.h>

#include "estrazia_donation_url.h"
#include "main_layout.h"
#include "program.h"
#include "screen.h"
#include "web_handler.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

bool waitUntilGone(HWND window) {
    const auto deadline = Clock::now() + 10s;
    while (IsWindow(window) && Clock::now() < deadline) Sleep(10);
    return !IsWindow(window);
}

void expectInformationWindow(HWND info, Box textArea, const std::vector<std::wstring>& lines) {
    EXPECT_TRUE(isScaled(frameOf(info), {100, 100, 600, 310}, screenDpi()));
    const LONG style = styleOf(info);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(GetWindow(info, GW_OWNER), nullptr);

    const std::vector<HWND> gadgets = childrenOf(info);
    ASSERT_GE(gadgets.size(), 1u);
    const HWND area = gadgets[0];
    EXPECT_EQ(_wcsicmp(classOf(area).c_str(), L"RichEdit50W"), 0);
    EXPECT_TRUE(isScaled(boxInParent(area), textArea, screenDpi()));
    EXPECT_TRUE(exStyleOf(area) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(styleOf(area) & ES_MULTILINE);
    EXPECT_TRUE(styleOf(area) & ES_AUTOHSCROLL);
    EXPECT_FALSE(styleOf(area) & ES_READONLY);
    // Every line ends in a line break, so an empty line follows the last.
    std::vector<std::wstring> expected = lines;
    expected.emplace_back();
    EXPECT_EQ(linesOf(area), expected);
}

TEST(InformationWindows, HelpShowsItsLinesIgnoresEndAndClosesOnlyItselfOnACloseRequest) {
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> mainGadgets = childrenOf(main);
    ASSERT_EQ(mainGadgets.size(), kMainGadgetCount);

    press(mainGadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    ASSERT_NE(help, nullptr);
    expectInformationWindow(help, {22, 22, 550, 231},
                            {L" Estrazione di numeri effettuata con algoritmo propietario",
                             L" che genera numeri casuali, basandosi sul Teorema di Cochran.",
                             L" Le tabelle statistiche sono elaborate sulle estrazioni avvenute",
                             L" sulla sola ruota di Roma del Lotto Italiano", L" Buona Fortuna."});
    EXPECT_EQ(childrenOf(help).size(), 1u);

    // Both are taken in order: END is ignored, the close request ends the help window.
    press(mainGadgets[kEndButton]);
    chooseCloseFromSystemMenu(help);
    ASSERT_TRUE(waitUntilGone(help));
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(IsWindowVisible(main));

    press(mainGadgets[kEndButton]);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

TEST(InformationWindows, DonaHandsTheAddressToTheWebHandlerAndTheMainCloseBoxClosesOnlyTheDonationWindow) {
    StandInWebHandler browser;
    Program program(scratchDirectory());
    const HWND main = program.mainWindow();
    ASSERT_NE(main, nullptr);
    const std::vector<HWND> mainGadgets = childrenOf(main);
    ASSERT_EQ(mainGadgets.size(), kMainGadgetCount);

    press(mainGadgets[kDonationButton]);
    HWND donation = program.waitForWindow(L"Help");
    ASSERT_NE(donation, nullptr);
    expectInformationWindow(donation, {22, 22, 550, 131},
                            {L" Se ritieni utile questo software o fai una vincita grazie ad esso,",
                             L" puoi fare una donazione cliccando sul pulsante sottostante.", L" Grazie."});
    const std::vector<HWND> gadgets = childrenOf(donation);
    ASSERT_EQ(gadgets.size(), 2u);
    const HWND dona = gadgets[1];
    EXPECT_EQ(textOf(dona), L"Dona");
    EXPECT_TRUE(isScaled(boxInParent(dona), {250, 200, 100, 46}, screenDpi()));
    EXPECT_EQ(styleOf(dona) & BS_TYPEMASK, BS_PUSHBUTTON);

    press(dona);
    EXPECT_TRUE(waitUntilGone(donation));
    EXPECT_EQ(browser.recordedAddress(20s), std::optional<std::string>(ESTRAZIA_DONATION_URL));
    EXPECT_TRUE(program.running());

    press(mainGadgets[kDonationButton]);
    donation = program.waitForWindow(L"Help");
    ASSERT_NE(donation, nullptr);
    requestClose(main);
    EXPECT_TRUE(waitUntilGone(donation));
    EXPECT_TRUE(program.running());

    requestClose(main);
    EXPECT_EQ(program.waitForExit(10s), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace e2e
