// The window procedure of every top-level window: turns close requests and
// control notifications into program events and leaves the rest to Windows.
#pragma once

#include <windows.h>

namespace platform::win32 {

LRESULT CALLBACK topLevelWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Remembers the selection a drop-down starts with, so it raises no action later.
void rememberSelection(HWND dropDown, LRESULT index);

}  // namespace platform::win32
