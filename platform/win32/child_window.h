// Creation of a control inside a top-level window, shared by every gadget kind.
#pragma once

#include <windows.h>

#include "platform/win32/handles.h"

namespace platform::win32 {

inline HWND createChild(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                        Rect rect, Gadget parent, ControlId id) {
    return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.x, rect.y,
                           rect.width, rect.height, toHwnd(parent),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// The stock font that dialogs and controls use.
inline void useDefaultGuiFont(HWND control) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

}  // namespace platform::win32
