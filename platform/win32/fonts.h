// Fonts by description: each made once for each DPI a gadget shows it at, and
// kept until exit. However often a window opens, the program holds one GDI
// font for each face, size, style and DPI.
#pragma once

#include <windows.h>

namespace platform::win32 {

// A description's number; the same description always has the same number.
using FontDescription = int;
// A control's own font, which the program leaves as it is.
constexpr FontDescription kOwnFont = -1;

// A font by face, points and style (loadFont's).
FontDescription fontDescription(const wchar_t* face, int points, bool bold, bool italic, bool underline);

// A font the system made for its own DPI (null: the system font, a control's
// own when it has been given none): at that DPI the system's object itself; at
// another, the same face, weight and style at the same size on the screen, its
// width left to the face. A bitmap face (Windows' System) has no other sizes:
// the system's message font's face stands for it there.
FontDescription systemFontDescription(HFONT font);

// The font of that description at this DPI (null for the system font at the system's DPI).
HFONT fontAt(FontDescription description, int dpi);

}  // namespace platform::win32
