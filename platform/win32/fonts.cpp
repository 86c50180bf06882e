// Fonts by face, points and style; each call makes a font that lives until exit.
#include <windows.h>

#include "platform/gui.h"
#include "platform/win32/handles.h"
#include "platform/win32/scaling.h"

namespace platform {

// Made at the system's DPI; a gadget on a screen of another scale shows it
// remade there, with the same points.
Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    // Negative: a character height, not a cell height; the division truncates.
    const int height = -(points * win32::systemDpi() / 72);
    HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_DONTCARE, italic, underline, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             win32::wide(face).c_str());
    return Font{reinterpret_cast<std::uintptr_t>(font)};
}

void applyFont(Gadget gadget, Font font) {
    win32::setBaseFont(win32::toHwnd(gadget), reinterpret_cast<HFONT>(font.id));
}

}  // namespace platform
