// Fonts by face, points and style; each call makes a font that lives until exit.
#include <windows.h>

#include "platform/gui.h"
#include "platform/win32/handles.h"

namespace platform {
namespace {

int screenDotsPerInchVertically() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    // Negative: a character height, not a cell height; the division truncates.
    const int height = -(points * screenDotsPerInchVertically() / 72);
    HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_DONTCARE, italic, underline, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             win32::wide(face).c_str());
    return Font{reinterpret_cast<std::uintptr_t>(font)};
}

void applyFont(Gadget gadget, Font font) {
    SendMessageW(win32::toHwnd(gadget), WM_SETFONT, static_cast<WPARAM>(font.id), TRUE);
}

}  // namespace platform
