#include "screen.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace e2e {
namespace {

struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    std::uint32_t* bits = nullptr;

    Canvas(int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = static_cast<std::uint32_t*>(memory);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    Image image(int width, int height) const {
        GdiFlush();
        Image result{width, height, {}};
        for (int i = 0; i < width * height; ++i) result.pixels.push_back(bits[i] & 0xFFFFFFu);
        return result;
    }
};

}  // namespace

Image captureClientArea(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    Canvas canvas(client.right, client.bottom);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.image(client.right, client.bottom);
}

Image renderLikeLabel(const std::wstring& text, HFONT font, int width, int height, std::uint32_t background) {
    Canvas canvas(width, height);
    const COLORREF fill = RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT area{0, 0, width, height};
    FillRect(canvas.dc, &area, brush);
    DeleteObject(brush);
    HGDIOBJ previousFont = SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(canvas.dc, text.c_str(), -1, &area, DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(canvas.dc, previousFont);
    return canvas.image(width, height);
}

std::vector<bool> inkOf(const Image& image) {
    std::vector<bool> ink;
    for (std::uint32_t p : image.pixels) {
        const unsigned luminance = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        ink.push_back(luminance < 128);
    }
    return ink;
}

int inkHeight(const Image& image) {
    const std::vector<bool> ink = inkOf(image);
    int top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ink[static_cast<std::size_t>(y * image.width + x)]) {
                if (y < top) top = y;
                bottom = y;
            }
    return bottom < top ? 0 : bottom - top + 1;
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

HFONT fontOfPoints(const wchar_t* face, int points, bool bold, int dpi) {
    static std::map<std::tuple<std::wstring, int, bool, int>, HFONT> fonts;
    HFONT& font = fonts[{face, points, bold, dpi}];
    if (font == nullptr)
        font = CreateFontW(-(points * dpi / 72), 0, 0, 0, bold ? FW_BOLD : FW_DONTCARE, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face);
    return font;
}

HFONT stockFontAt(int stock, int dpi) {
    const HFONT own = static_cast<HFONT>(GetStockObject(stock));
    if (dpi == screenDpi()) return own;
    static std::map<std::pair<int, int>, HFONT> fonts;
    HFONT& font = fonts[{stock, dpi}];
    if (font == nullptr) {
        LOGFONTW description{};
        GetObjectW(own, sizeof description, &description);
        const double points = description.lfHeight * 72.0 / screenDpi();  // negative: a character height
        description.lfHeight = static_cast<LONG>(std::lround(points * dpi / 72.0));
        description.lfWidth = 0;
        font = CreateFontIndirectW(&description);
    }
    return font;
}

}  // namespace e2e
