// The program under test, started as a separate process the way a person starts it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The performance counter, steady whatever happens to the system time: the
// Win32 threads flavour of MinGW-w64's libstdc++ reads the system time for
// std::chrono::steady_clock.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock>;
    static constexpr bool is_steady = true;
    static time_point now();
};

class Program {
public:
    // Starts estrazia.exe with workDir as its current directory.
    explicit Program(const std::wstring& workDir);
    // The same for a copy of the program elsewhere.
    Program(const std::wstring& exe, const std::wstring& workDir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD id() const { return info_.dwProcessId; }
    HANDLE process() const { return info_.hProcess; }
    bool running() const;

    // The program's visible top-level window with this title, once it exists and
    // the program waits for input again.
    HWND waitForWindow(const std::wstring& title, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    HWND mainWindow() const;

    // The process's current directory, read from its process parameters.
    std::wstring currentDirectory() const;

    // The full paths of the DLLs loaded in the process, the program's own file first.
    std::vector<std::wstring> loadedModules() const;

    // The exit status, or nothing if the process is still running after timeout.
    std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout) const;

private:
    PROCESS_INFORMATION info_{};
};

constexpr wchar_t kMainTitle[] = L" Vendral - Estrazia V1.0 - Aggiornamento Novembre 2008";

// The main window's gadgets, by their place in creation order.
enum MainGadget : std::size_t {
    kBanner = 0,
    kFirstNumberLabel = 1,  // five labels, left to right
    kCycleSelector = 6,
    kStartButton = 7,
    kHelpButton = 8,
    kDonationButton = 9,
    kEndButton = 10,
    kMainGadgetCount = 11,
};

// The folder that holds estrazia.exe, ending in a backslash.
std::wstring programDirectory();

// A fresh folder under the temporary directory, without any icon file in it.
std::wstring scratchDirectory();

}  // namespace e2e
