// Top-level windows.
#include <windows.h>

#include "platform/gui.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_procedure.h"

namespace platform {
namespace {

constexpr wchar_t kWindowClass[] = L"EstraziaWindow";

void registerWindowClassOnce() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = win32::topLevelWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        // No icon resource of our own: the system's default application icon.
        windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

Gadget createWindow(std::u16string_view title, Rect frame) {
    registerWindowClassOnce();
    // Caption, system menu and close box only: no minimise, maximise or sizing border.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    HWND window = CreateWindowExW(0, kWindowClass, win32::wide(title).c_str(), style, frame.x, frame.y, frame.width,
                                  frame.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return win32::toGadget(window);
}

void destroyWindow(Gadget window) { DestroyWindow(win32::toHwnd(window)); }

}  // namespace platform
