// Top-level windows.
#include <windows.h>

#include "platform/gui.h"
#include "platform/win32/handles.h"
#include "platform/win32/scaling.h"
#include "platform/win32/top_level.h"
#include "platform/win32/window_procedure.h"

namespace platform {
namespace {

constexpr wchar_t kWindowClass[] = L"EstraziaWindow";

ATOM windowClassAtom = 0;
HWND firstWindow = nullptr;

void registerWindowClassOnce() {
    if (windowClassAtom != 0) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = win32::topLevelWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // No icon resource of our own: the system's default application icon.
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    windowClassAtom = RegisterClassExW(&windowClass);
}

}  // namespace

Gadget createWindow(std::u16string_view title, Rect frame) {
    registerWindowClassOnce();
    // Caption, system menu and close box only: no minimise, maximise or sizing border.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // The frame is in 96-DPI units; the primary screen's DPI until the window knows its own.
    const Rect pixels = win32::pixelsAt(frame, win32::systemDpi());
    HWND window = CreateWindowExW(0, kWindowClass, win32::wide(title).c_str(), style, pixels.x, pixels.y, pixels.width,
                                  pixels.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr) win32::placeTopLevel(window, frame);
    if (firstWindow == nullptr) firstWindow = window;
    return win32::toGadget(window);
}

void destroyWindow(Gadget window) { DestroyWindow(win32::toHwnd(window)); }

HWND win32::mainWindow() { return firstWindow; }

bool win32::isInfoWindow(HWND window) {
    return window != nullptr && window != firstWindow && windowClassAtom != 0 &&
           GetClassLongPtrW(window, GCW_ATOM) == windowClassAtom;
}

void win32::focusFirstControl(HWND infoWindow) {
    if (!isInfoWindow(infoWindow) || GetFocus() != infoWindow) return;
    for (HWND child = GetWindow(infoWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
            SetFocus(child);
            return;
        }
    }
}

}  // namespace platform
