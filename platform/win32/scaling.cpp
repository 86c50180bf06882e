#include "platform/win32/scaling.h"

#include <vector>

#include "platform/win32/child_window.h"
#include "platform/win32/dpi_functions.h"

namespace platform::win32 {
namespace {

struct Record {
    HWND window = nullptr;
    Rect units;                       // place and size in 96-DPI units
    int dpi = 0;                      // top-level windows: the DPI they stand at
    FontDescription font = kOwnFont;  // gadgets: the font they show
};

// A dozen or so at a time: the windows open and their gadgets.
std::vector<Record> records;

Record* find(HWND window) {
    for (Record& record : records)
        if (record.window == window) return &record;
    return nullptr;
}

void forget(HWND window) {
    if (Record* record = find(window)) {
        *record = records.back();
        records.pop_back();
    }
}

// The DPI of the screen the window stands on, as the system tells it: a window
// (Windows 10 1607 and later), else its monitor (Windows 8.1, Windows 10 before
// 1607); Windows 7 and 8 scale once, at the system's DPI.
int dpiGivenBySystem(HWND window) {
    const DpiFunctions& functions = dpiFunctions();
    if (functions.dpiForWindow != nullptr) {
        if (const UINT dpi = functions.dpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
    } else if (functions.dpiForMonitor != nullptr) {
        constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: the scale the user chose for that screen
        UINT x = 0, y = 0;
        if (SUCCEEDED(functions.dpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &x,
                                              &y)) &&
            y != 0)
            return static_cast<int>(y);
    }
    return systemDpi();
}

void move(HWND window, Rect pixels) {
    SetWindowPos(window, nullptr, pixels.x, pixels.y, pixels.width, pixels.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void showFontAt(HWND control, FontDescription font, int dpi) {
    if (font == kOwnFont) return;
    const HFONT wanted = fontAt(font, dpi);
    if (wanted != reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)))
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(wanted), TRUE);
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
    const Record* record = find(root);
    return record != nullptr && record->dpi != 0 ? record->dpi : dpiGivenBySystem(root);
}

Rect pixelsAt(Rect units, int dpi) {
    return {pixelsAt(units.x, dpi), pixelsAt(units.y, dpi), pixelsAt(units.width, dpi), pixelsAt(units.height, dpi)};
}

void askForNonClientScaling(HWND topLevel) {
    if (const auto enable = dpiFunctions().enableNonClientDpiScaling) enable(topLevel);
}

void placeTopLevel(HWND window, Rect units) {
    const int dpi = dpiGivenBySystem(window);
    records.push_back({window, units, dpi});
    // Opened on a screen of another scale than the one the system's DPI is for.
    if (dpi != systemDpi()) move(window, pixelsAt(units, dpi));
}

void rememberPlace(HWND gadget, Rect units) { records.push_back({gadget, units}); }

void setFont(HWND control, FontDescription font) {
    Record* record = find(control);
    if (record == nullptr) return;
    record->font = font;
    showFontAt(control, font, dpiOf(control));
}

void followDpi(HWND topLevel, int dpi, const RECT& suggested) {
    if (Record* record = find(topLevel)) record->dpi = dpi;
    move(topLevel, {suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top});
    for (HWND child = GetWindow(topLevel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const Record* record = find(child);
        if (record == nullptr) continue;  // not one of the program's gadgets
        const Record gadget = *record;    // a copy: the messages below may add records
        showFontAt(child, gadget.font, dpi);
        const Rect pixels = pixelsAt(gadget.units, dpi);
        if (isDropDown(child))
            placeDropDown(child, pixels);
        else
            move(child, pixels);
    }
    RedrawWindow(topLevel, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void forgetWindow(HWND topLevel) {
    for (HWND child = GetWindow(topLevel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        forget(child);
    forget(topLevel);
}

}  // namespace platform::win32
