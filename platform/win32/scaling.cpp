#include "platform/win32/scaling.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "platform/win32/child_window.h"
#include "platform/win32/system_library.h"

namespace platform::win32 {
namespace {

struct Record {
    Rect units;                // place and size in 96-DPI units
    int dpi = 0;               // top-level windows: the DPI they stand at
    bool fontKnown = false;    // the base font has been set or taken from the control
    HFONT baseFont = nullptr;  // at the system's DPI; null: the control's own choice
};

std::unordered_map<HWND, Record> records;
// Fonts remade at another DPI, by base font and DPI; they live until exit, as the base fonts do.
std::map<std::pair<HFONT, int>, HFONT> remadeFonts;

// Windows 10 1607 and later; earlier systems scale once, at the system's DPI.
int dpiGivenBySystem(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        procedureOf<GetDpiForWindowFunction>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : systemDpi();
}

HFONT fontAt(HFONT base, int dpi) {
    HFONT& font = remadeFonts[{base, dpi}];
    if (font != nullptr) return font;
    LOGFONTW description{};
    GetObjectW(base != nullptr ? base : GetStockObject(SYSTEM_FONT), sizeof description, &description);
    // The same points: the height was made for the system's DPI.
    description.lfHeight = MulDiv(description.lfHeight, dpi, systemDpi());
    description.lfWidth = MulDiv(description.lfWidth, dpi, systemDpi());
    font = CreateFontIndirectW(&description);
    return font;
}

void move(HWND window, Rect pixels) {
    SetWindowPos(window, nullptr, pixels.x, pixels.y, pixels.width, pixels.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int systemDpi() {
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int found = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return found;
    }();
    return dpi;
}

int dpiOf(HWND window) {
    const HWND root = GetAncestor(window, GA_ROOT);
    const auto found = records.find(root);
    return found != records.end() && found->second.dpi != 0 ? found->second.dpi : dpiGivenBySystem(root);
}

Rect pixelsAt(Rect units, int dpi) {
    return {pixelsAt(units.x, dpi), pixelsAt(units.y, dpi), pixelsAt(units.width, dpi), pixelsAt(units.height, dpi)};
}

int settleTopLevel(HWND window, Rect units) {
    const int dpi = dpiGivenBySystem(window);
    records[window] = Record{units, dpi};
    // Opened on a screen of another scale than the primary one.
    if (dpi != systemDpi()) move(window, pixelsAt(units, dpi));
    return dpi;
}

void rememberPlace(HWND gadget, Rect units) { records[gadget] = Record{units}; }

void setBaseFont(HWND control, HFONT font) {
    Record& record = records[control];
    record.fontKnown = true;
    record.baseFont = font;
    fitFont(control);
}

void fitFont(HWND control) {
    Record& record = records[control];
    const HFONT current = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!record.fontKnown) {
        record.fontKnown = true;
        record.baseFont = current;
    }
    const int dpi = dpiOf(control);
    const HFONT wanted = dpi == systemDpi() ? record.baseFont : fontAt(record.baseFont, dpi);
    if (wanted != current) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(wanted), TRUE);
}

void followDpi(HWND topLevel, int dpi, const RECT& suggested) {
    records[topLevel].dpi = dpi;
    move(topLevel, {suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top});
    for (HWND child = GetWindow(topLevel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto found = records.find(child);
        if (found == records.end()) continue;  // not one of the program's gadgets
        fitFont(child);
        const Rect pixels = pixelsAt(found->second.units, dpi);
        if (isDropDown(child))
            placeDropDown(child, pixels);
        else
            move(child, pixels);
    }
    RedrawWindow(topLevel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void forgetWindow(HWND topLevel) {
    for (HWND child = GetWindow(topLevel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        records.erase(child);
    records.erase(topLevel);
}

}  // namespace platform::win32
