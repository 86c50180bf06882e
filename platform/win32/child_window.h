// Creation of a control inside a top-level window, shared by every gadget kind.
#pragma once

#include <windows.h>

#include "platform/win32/handles.h"
#include "platform/win32/scaling.h"

namespace platform::win32 {

// The place is in 96-DPI units; the control is made at its window's DPI.
inline HWND createChild(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                        Rect rect, Gadget parent, ControlId id) {
    const Rect pixels = pixelsAt(rect, dpiOf(toHwnd(parent)));
    HWND child = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, pixels.x, pixels.y,
                                 pixels.width, pixels.height, toHwnd(parent),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (child != nullptr) rememberPlace(child, rect);
    return child;
}

// The stock font that dialogs and controls use, at the control's DPI.
inline void useDefaultGuiFont(HWND control) {
    static const FontDescription font = systemFontDescription(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    setFont(control, font);
}

inline bool isDropDown(HWND control) { return GetDlgCtrlID(control) == kDropDownControl; }

// The drop-down list at this place in pixels: its closed field as high as the
// place, its window room for ten entries of its font.
void placeDropDown(HWND list, Rect pixels);

}  // namespace platform::win32
