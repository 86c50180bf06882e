// Process start-up and exit.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <string>

#include "platform/program.h"
#include "platform/system.h"
#include "platform/win32/clock.h"
#include "platform/win32/system_library.h"

namespace {

namespace win32 = platform::win32;

std::wstring programFilePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // truncated: a long path, try a bigger buffer
    }
}

// Relative names, the icon file's among them, resolve beside the program file
// whatever directory it was started from.
void enterProgramDirectory() {
    std::wstring directory = programFilePath();
    const std::size_t slash = directory.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return;
    directory.resize(slash + 1);
    SetCurrentDirectoryW(directory.c_str());
}

void readyToolkit() {
    // By name: the manifest's side-by-side redirection picks common controls 6.
    using InitCommonControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto initControls = win32::procedureOf<InitCommonControlsExFunction>(win32::loadSystemLibrary(L"comctl32.dll"),
                                                                               "InitCommonControlsEx");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    if (initControls != nullptr) initControls(&controls);
    // The shell may hand a web address to a COM handler.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    win32::limitDllSearchToSystemFolder();
    enterProgramDirectory();
    win32::startMillisecondClock();
    readyToolkit();
    platform::programBody();
}

namespace platform {

[[noreturn]] void exitProcess() { std::exit(0); }

}  // namespace platform
