// Conversions between the program's opaque handles and texts and Win32's.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/gui.h"

namespace platform::win32 {

inline HWND toHwnd(Gadget gadget) { return reinterpret_cast<HWND>(gadget.id); }

inline Gadget toGadget(HWND hwnd) { return Gadget{reinterpret_cast<std::uintptr_t>(hwnd)}; }

// wchar_t is 16 bits on Windows, so each code unit carries over unchanged.
inline std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::u16string utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// Control identifiers tell the window procedure which gadgets may raise actions.
enum ControlId : int {
    kPassiveControl = 0,   // labels and text areas: their notifications are dropped
    kButtonControl = 100,
    kDropDownControl = 101,
    kLiveRegionControl = 102,  // the sentence for screen readers: painted in the background's colour
};

}  // namespace platform::win32
