// The selection-only drop-down list.
#include <windows.h>

#include <vector>

#include "platform/gui.h"
#include "platform/win32/child_window.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_procedure.h"

namespace platform {
namespace {

int closedHeight(HWND list) {
    RECT frame{};
    GetWindowRect(list, &frame);
    return frame.bottom - frame.top;
}

// The closed field takes the height asked for; its text keeps the control's own
// font. Measured, not computed: systems disagree on what the field height
// includes, so one correction follows the first try.
void setClosedHeight(HWND list, int height) {
    LRESULT field = SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (field == CB_ERR) return;
    for (int attempt = 0; attempt < 2 && closedHeight(list) != height; ++attempt) {
        field += height - closedHeight(list);
        SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

// A combo box's window height is its dropped height: room for ten entries, so
// that the five never scroll; the list shrinks itself to the entries it has.
void setPlaceAndDroppedHeight(HWND list, Rect pixels) {
    const LRESULT entry = SendMessageW(list, CB_GETITEMHEIGHT, 0, 0);
    const int dropped = closedHeight(list) + 10 * static_cast<int>(entry) + 2 * GetSystemMetrics(SM_CYEDGE);
    SetWindowPos(list, nullptr, pixels.x, pixels.y, pixels.width, dropped, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void win32::placeDropDown(HWND list, Rect pixels) {
    setPlaceAndDroppedHeight(list, pixels);
    setClosedHeight(list, pixels.height);  // last: some systems reset the field on a resize
}

Gadget createDropDown(Rect rect, Gadget parent) {
    HWND list = win32::createChild(0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, rect, parent,
                                   win32::kDropDownControl);
    // The list's own font, the system font; at another DPI than the system's, made there.
    win32::setFont(list, win32::systemFontDescription(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0))));
    win32::placeDropDown(list, win32::pixelsAt(rect, win32::dpiOf(list)));
    win32::rememberSelection(list, CB_ERR);
    return win32::toGadget(list);
}

void addListEntry(Gadget list, std::u16string_view text, bool isDefault) {
    HWND control = win32::toHwnd(list);
    const LRESULT index = SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::wide(text).c_str()));
    if (!isDefault || index < 0) return;
    // CB_SETCURSEL raises no notification, and the selection now counts as seen.
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    win32::rememberSelection(control, index);
}

std::u16string listEntryText(Gadget list, std::int32_t index) {
    HWND control = win32::toHwnd(list);
    const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return win32::utf16(std::wstring_view(text.data()));
}

}  // namespace platform
