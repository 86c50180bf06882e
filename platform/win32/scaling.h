// Display scaling: the program gives every place and size in 96-DPI units, and
// each window and gadget is made that many pixels times the DPI of the screen
// its top-level window stands on. Each window remembers its 96-DPI place, so a
// move to a screen of another scale starts again from it, never from pixels.
#pragma once

#include <windows.h>

#include "platform/gui.h"

namespace platform::win32 {

// The DPI that fonts and metrics were made for at start-up (the primary screen's).
int systemDpi();

// The DPI of the screen the window's top-level window stands on.
int dpiOf(HWND window);

// A length in 96-DPI units as pixels at this DPI.
inline int pixelsAt(int units, int dpi) { return MulDiv(units, dpi, 96); }
Rect pixelsAt(Rect units, int dpi);

// A top-level window just created: records its place and moves it to the DPI
// it has been given. Answers that DPI.
int settleTopLevel(HWND window, Rect units);

// Records a gadget's place in 96-DPI units.
void rememberPlace(HWND gadget, Rect units);

// The font a control shows at the system's DPI; the control gets it remade at
// the DPI of its window, now and after every change of scale.
void setBaseFont(HWND control, HFONT font);
// Applies the control's base font (or the one it chose itself) at its window's DPI.
void fitFont(HWND control);

// WM_DPICHANGED: the window takes the suggested rectangle, each gadget its
// place and font at the new DPI.
void followDpi(HWND topLevel, int dpi, const RECT& suggested);

// WM_DESTROY of a top-level window: its records and its gadgets' go.
void forgetWindow(HWND topLevel);

}  // namespace platform::win32
