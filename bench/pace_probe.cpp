// Times estrazia.exe's draw from outside, under Wine, without touching it:
//   pace_probe draw <exe> <cycles>  presses START, reads the five number
//       labels' texts every millisecond (InternalGetWindowText does not wait
//       for the program), queues a close request once the first number is
//       shown, and reports the time from that first number to the process's
//       end, with the number of draws START ran (a new draw is label 1
//       changing after label 5).
//   pace_probe exit <exe>  the time from a close request on the idle program
//       to the process's end, to be taken off the draw's figure.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e-windows/window_reading.h"

namespace {

constexpr wchar_t kMainTitle[] = L" Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008";

double nowMs() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "pace_probe: %s\n", what);
    std::exit(2);
}

struct Program {
    PROCESS_INFORMATION process{};
    HWND main = nullptr;
    std::array<HWND, 5> numbers{};
    HWND startButton = nullptr;
    HWND cycleSelector = nullptr;
};

BOOL CALLBACK collectGadget(HWND gadget, LPARAM param) {
    auto* program = reinterpret_cast<Program*>(param);
    RECT box{};
    GetWindowRect(gadget, &box);
    const std::wstring kind = e2e::classOf(gadget);
    if (_wcsicmp(kind.c_str(), L"Static") == 0 && box.right - box.left == 100) {
        // Number labels are 100 wide, 110 apart, from the left.
        POINT corner{box.left, box.top};
        ScreenToClient(program->main, &corner);
        const int column = (corner.x - 60) / 110;
        if (column >= 0 && column < 5) program->numbers[column] = gadget;
    } else if (_wcsicmp(kind.c_str(), L"Button") == 0 && e2e::textOf(gadget) == L"START") {
        program->startButton = gadget;
    } else if (_wcsicmp(kind.c_str(), L"ComboBox") == 0) {
        program->cycleSelector = gadget;
    }
    return TRUE;
}

Program launch(const std::wstring& exe) {
    Program program;
    const std::wstring directory = exe.substr(0, exe.find_last_of(L"\\/"));
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory.c_str(),
                        &startup, &program.process))
        fail("cannot start the program");
    WaitForInputIdle(program.process.hProcess, 20000);
    for (int waited = 0; !program.main && waited < 20000; waited += 10) {
        program.main = e2e::visibleTopLevel(program.process.dwProcessId, kMainTitle);
        if (!program.main) Sleep(10);
    }
    if (!program.main) fail("no main window");
    EnumChildWindows(program.main, collectGadget, reinterpret_cast<LPARAM>(&program));
    if (!program.startButton || !program.cycleSelector ||
        std::find(program.numbers.begin(), program.numbers.end(), nullptr) != program.numbers.end())
        fail("gadgets not found");
    Sleep(500);  // let start-up settle
    return program;
}

void chooseCycles(const Program& program, int cycles) {
    e2e::choose(program.cycleSelector, cycles / 5 - 1);
    Sleep(300);
}

bool ended(const Program& program) { return WaitForSingleObject(program.process.hProcess, 0) == WAIT_OBJECT_0; }

int timeDraw(const std::wstring& exe, int cycles) {
    Program program = launch(exe);
    if (cycles != 5) chooseCycles(program, cycles);

    std::array<std::wstring, 5> shown;
    for (int column = 0; column < 5; ++column) shown[column] = e2e::textOf(program.numbers[column]);

    e2e::press(program.startButton);
    const double deadline = nowMs() + 11.0 * cycles * 1000.0 + 60000.0;
    double firstNumber = -1.0;
    int draws = 0;
    int lastColumn = -1;
    std::vector<int> changesPerPhase;
    while (!ended(program)) {
        const double now = nowMs();
        if (now > deadline) fail("the draw did not end");
        for (int column = 0; column < 5; ++column) {
            const std::wstring text = e2e::textOf(program.numbers[column]);
            // A label going away as the program ends reads empty for a moment: no number was shown.
            if (text.empty() || text == shown[column]) continue;
            shown[column] = text;
            if (firstNumber < 0) {
                firstNumber = now;
                // Queued behind START: taken only once START has returned.
                e2e::requestClose(program.main);
            }
            if (column == 0 && lastColumn != 0 && (lastColumn == 4 || lastColumn == -1)) ++draws;
            if (column != lastColumn) changesPerPhase.push_back(0);
            ++changesPerPhase.back();
            lastColumn = column;
        }
        Sleep(1);
    }
    const double end = nowMs();
    if (firstNumber < 0) fail("no number was shown");
    const int fewest = changesPerPhase.empty() ? 0 : *std::min_element(changesPerPhase.begin(), changesPerPhase.end());
    std::printf("draws=%d cycles=%d measured_ms=%.1f phases=%zu fewest_changes=%d\n", draws, cycles,
                end - firstNumber, changesPerPhase.size(), fewest);
    return 0;
}

int timeExit(const std::wstring& exe) {
    Program program = launch(exe);
    const double asked = nowMs();
    e2e::requestClose(program.main);
    while (!ended(program)) Sleep(1);
    std::printf("exit_ms=%.1f\n", nowMs() - asked);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    timeBeginPeriod(1);  // 1 ms polling
    if (argc == 4 && std::wstring(argv[1]) == L"draw") return timeDraw(argv[2], _wtoi(argv[3]));
    if (argc == 3 && std::wstring(argv[1]) == L"exit") return timeExit(argv[2]);
    std::fprintf(stderr, "usage: pace_probe draw <exe> <cycles> | exit <exe>\n");
    return 2;
}
