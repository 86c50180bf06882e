// Display scaling: the program gives every place and size in 96-DPI units, and
// each window and gadget is made that many pixels times the DPI of the screen
// its top-level window stands on. Each window remembers its 96-DPI place, so a
// move to a screen of another scale starts again from it, never from pixels.
#pragma once

#include <windows.h>

#include "platform/gui.h"
#include "platform/win32/fonts.h"

namespace platform::win32 {

// The DPI that the system's fonts and metrics were made for at start-up (the primary screen's).
int systemDpi();

// The DPI of the screen the window's top-level window stands on.
int dpiOf(HWND window);

// A length in 96-DPI units as pixels at this DPI.
inline int pixelsAt(int units, int dpi) { return MulDiv(units, dpi, 96); }
Rect pixelsAt(Rect units, int dpi);

// WM_NCCREATE of a top-level window: where the system scales a window's caption
// and borders only when asked (per-monitor v1 of Windows 10 1607), asks.
void askForNonClientScaling(HWND topLevel);

// A top-level window just made at the system's DPI: records its place and
// moves it to the DPI of the screen it stands on.
void placeTopLevel(HWND window, Rect units);

// Records a gadget's place in 96-DPI units.
void rememberPlace(HWND gadget, Rect units);

// The control shows this font at its window's DPI, now and after every change of scale.
void setFont(HWND control, FontDescription font);

// WM_DPICHANGED: the window takes the suggested rectangle, each gadget its
// place and font at the new DPI.
void followDpi(HWND topLevel, int dpi, const RECT& suggested);

// WM_DESTROY of a top-level window: its records and its gadgets' go.
void forgetWindow(HWND topLevel);

}  // namespace platform::win32
