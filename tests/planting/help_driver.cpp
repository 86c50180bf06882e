// Uses a copy of estrazia.exe the way the planting test needs: started from the
// current directory, one START drawn (its numbers then go to screen readers),
// HELP opened and its text read, HELP closed, then END.
// Usage: help_driver.exe path\to\estrazia.exe   (status 0 when all went as usual)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e-windows/program.h"
#include "tests/e2e-windows/window_reading.h"

namespace {

using namespace std::chrono_literals;

int fail(const char* what) {
    std::fprintf(stderr, "help_driver: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return fail("usage: help_driver.exe path\\to\\estrazia.exe");
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    e2e::Program program(argv[1], here);
    const HWND main = program.mainWindow();
    if (main == nullptr) return fail("the main window never appeared");
    const std::vector<HWND> gadgets = e2e::childrenOf(main);
    if (gadgets.size() != e2e::kMainGadgetCount) return fail("the main window lacks gadgets");

    // HELP waits in the queue until the draw is over.
    e2e::press(gadgets[e2e::kStartButton]);
    e2e::press(gadgets[e2e::kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    if (help == nullptr) return fail("HELP opened no window");
    const std::vector<HWND> helpGadgets = e2e::childrenOf(help);
    if (helpGadgets.empty()) return fail("the help window has no text area");
    const std::vector<std::wstring> lines = e2e::linesOf(helpGadgets[0]);
    if (lines.empty() || lines[0] != L" Estrazione di numeri effettuata con algoritmo propietario")
        return fail("the help window does not show its text");

    e2e::requestClose(help);
    for (auto deadline = e2e::Clock::now() + 10s; IsWindow(help) && e2e::Clock::now() < deadline;) Sleep(10);
    if (IsWindow(help)) return fail("the help window did not close");
    e2e::press(gadgets[e2e::kEndButton]);
    const auto status = program.waitForExit(10s);
    if (!status) return fail("END did not end the program");
    return static_cast<int>(*status);
}
