// What the system shell does for the program: the web launcher and the window icon.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/system.h"
#include "platform/win32/icon_file.h"

namespace platform {

void openWebAddress(std::string_view address) {
    ShellExecuteA(nullptr, "open", std::string(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void setActiveWindowIcon(const char* iconFile) {
    HWND window = GetActiveWindow();
    HICON icon = win32::iconFileIsSound(iconFile) ? ExtractIconA(GetModuleHandleW(nullptr), iconFile, 0) : nullptr;
    // ExtractIcon answers 1, not an icon, for a file that holds no icons at all.
    const bool isIcon = reinterpret_cast<std::uintptr_t>(icon) > 1;
    if (window != nullptr && isIcon) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

}  // namespace platform
