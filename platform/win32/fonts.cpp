// Fonts by face, points and style, and the system's own, made at each DPI.
#include "platform/win32/fonts.h"

#include <cstring>
#include <vector>

#include "platform/gui.h"
#include "platform/win32/handles.h"
#include "platform/win32/scaling.h"

namespace platform::win32 {
namespace {

struct Description {
    LOGFONTW shape{};  // face, weight and style; the height at the system's DPI when points is 0
    int points = 0;
    bool madeBySystem = false;  // at the system's DPI, `system` itself
    HFONT system = nullptr;
};

struct MadeFont {
    FontDescription description;
    int dpi;
    HFONT font;
};

std::vector<Description> descriptions;
std::vector<MadeFont> madeFonts;

FontDescription numberOf(const Description& wanted) {
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        const Description& known = descriptions[i];
        if (known.points == wanted.points && known.madeBySystem == wanted.madeBySystem &&
            known.system == wanted.system && std::memcmp(&known.shape, &wanted.shape, sizeof known.shape) == 0)
            return static_cast<FontDescription>(i);
    }
    descriptions.push_back(wanted);
    return static_cast<FontDescription>(descriptions.size() - 1);
}

// True for a raster font, which GDI can draw at its own sizes only (null: the system font).
bool isBitmapFace(HFONT font) {
    HDC screen = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(screen, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) == 0;
}

}  // namespace

FontDescription fontDescription(const wchar_t* face, int points, bool bold, bool italic, bool underline) {
    Description wanted;
    wanted.points = points;
    LOGFONTW& shape = wanted.shape;
    shape.lfWeight = bold ? FW_BOLD : FW_DONTCARE;
    shape.lfItalic = italic;
    shape.lfUnderline = underline;
    shape.lfCharSet = DEFAULT_CHARSET;
    shape.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(shape.lfFaceName, face, LF_FACESIZE);
    return numberOf(wanted);
}

FontDescription systemFontDescription(HFONT font) {
    Description wanted;
    wanted.madeBySystem = true;
    wanted.system = font;
    GetObjectW(font != nullptr ? font : GetStockObject(SYSTEM_FONT), sizeof wanted.shape, &wanted.shape);
    wanted.shape.lfWidth = 0;
    return numberOf(wanted);
}

HFONT fontAt(FontDescription number, int dpi) {
    const Description& description = descriptions[static_cast<std::size_t>(number)];
    if (description.madeBySystem && dpi == systemDpi()) return description.system;
    for (const MadeFont& made : madeFonts)
        if (made.description == number && made.dpi == dpi) return made.font;
    LOGFONTW shape = description.shape;
    // The same size on every screen: a character height of points x DPI / 72,
    // truncated, as loadFont promises; the system's fonts, their height at the
    // system's DPI times the scale.
    shape.lfHeight = description.points != 0 ? -(description.points * dpi / 72)
                                              : MulDiv(shape.lfHeight, dpi, systemDpi());
    if (description.madeBySystem && isBitmapFace(description.system)) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            lstrcpynW(shape.lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE);
    }
    const HFONT font = CreateFontIndirectW(&shape);
    madeFonts.push_back({number, dpi, font});
    return font;
}

}  // namespace platform::win32

namespace platform {

// The program may load a font each time it opens a window: the same
// description answers the same font.
Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    const win32::FontDescription number = win32::fontDescription(win32::wide(face).c_str(), points, bold, italic, underline);
    return Font{static_cast<std::uintptr_t>(number) + 1};
}

void applyFont(Gadget gadget, Font font) {
    if (font.id == 0) return;
    win32::setFont(win32::toHwnd(gadget), static_cast<win32::FontDescription>(font.id - 1));
}

}  // namespace platform
