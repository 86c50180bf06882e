// What a window shows on screen, and what a text would look like in a given font.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

// The window's client area as it is on the screen right now.
Image captureClientArea(HWND hwnd);

// The text as a centred, top-aligned static control of that size would draw it.
Image renderLikeLabel(const std::wstring& text, HFONT font, int width, int height, std::uint32_t background);

// Dark pixels: the ink of black text on a light background.
std::vector<bool> inkOf(const Image& image);
int inkHeight(const Image& image);

int screenDpi();

// The fonts the program's texts must show at a DPI, from the test's own figures.
// A font of so many points: a character height of points x DPI / 72, truncated.
HFONT fontOfPoints(const wchar_t* face, int points, bool bold, int dpi);
// The label font, 24 points bold, made for a window at this DPI (the screen's by default).
inline HFONT labelFont(int dpi = screenDpi()) { return fontOfPoints(L"MS Sans Serif", 24, true, dpi); }
// The information windows' text, 12 points bold.
inline HFONT textAreaFont(int dpi) { return fontOfPoints(L"MS Sans Serif", 12, true, dpi); }
// A stock font (DEFAULT_GUI_FONT, SYSTEM_FONT): at the screen's DPI itself; at
// another, its face and weight at the same size on the screen (its height at
// the screen's DPI in points, made at that DPI to the nearest pixel), each
// letter as wide as the face makes it at that height.
HFONT stockFontAt(int stock, int dpi);
// A length in 96-DPI units as pixels at this DPI.
inline long scaled(long units, int dpi) { return MulDiv(units, dpi, 96); }

}  // namespace e2e
