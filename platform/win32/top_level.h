// Which top-level window is which: the first one made is the main window, every
// later one an information window that behaves as a dialog does.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The main window, or null before it exists.
HWND mainWindow();

// True for a top-level window of the program other than the main window.
bool isInfoWindow(HWND window);

// Moves the keyboard focus from an information window's frame to its first
// control, so that a screen reader reads that control (the text) at once.
// Nothing happens when the focus is elsewhere or the window has no control yet.
void focusFirstControl(HWND infoWindow);

}  // namespace platform::win32
