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
// The label font, 24 points bold, made for a window at this DPI (the screen's by default).
HFONT labelFont(int dpi = screenDpi());
// A font of the system's made at another DPI with the same points, as the
// program remakes it for a window on a screen of another scale.
HFONT systemFontAt(HFONT stock, int dpi);
// A length in 96-DPI units as pixels at this DPI.
inline long scaled(long units, int dpi) { return MulDiv(units, dpi, 96); }

}  // namespace e2e
