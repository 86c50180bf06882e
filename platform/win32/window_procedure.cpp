#include "platform/win32/window_procedure.h"

#include "platform/win32/event_queue.h"
#include "platform/win32/handles.h"
#include "platform/win32/scaling.h"
#include "platform/win32/top_level.h"

namespace platform::win32 {
namespace {

void pushAction(HWND source, std::int32_t data) {
    pushEvent(Event{EventKind::GadgetAction, toGadget(source), data});
}

// A drop-down keeps the last index it reported in its user data, so that
// choosing the entry already selected raises nothing.
void selectionChanged(HWND dropDown) {
    const LRESULT index = SendMessageW(dropDown, CB_GETCURSEL, 0, 0);
    if (index == GetWindowLongPtrW(dropDown, GWLP_USERDATA)) return;
    rememberSelection(dropDown, index);
    pushAction(dropDown, static_cast<std::int32_t>(index));
}

void controlNotification(HWND control, int id, int code) {
    if (id == kButtonControl && code == BN_CLICKED) pushAction(control, 0);
    if (id == kDropDownControl && code == CBN_SELCHANGE) selectionChanged(control);
}

}  // namespace

void rememberSelection(HWND dropDown, LRESULT index) {
    SetWindowLongPtrW(dropDown, GWLP_USERDATA, static_cast<LONG_PTR>(index));
}

LRESULT CALLBACK topLevelWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // The window stays: the program decides what a close request means.
        pushEvent(Event{EventKind::CloseRequest, toGadget(hwnd), 0});
        return 0;
    case WM_COMMAND:
        if (lParam != 0)
            controlNotification(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_CTLCOLORSTATIC:
        // The live region is for screen readers only: its text is inked in the
        // background's colour, so the window looks as it did without it.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kLiveRegionControl) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ACTIVATE:
        // As in a dialog, the focus comes back to the gadget that had it when the
        // window was left: closing HELP by keyboard returns to the HELP button.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, IsChild(hwnd, focus) ? reinterpret_cast<LONG_PTR>(focus) : 0);
            return 0;
        }
        if (const HWND kept = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            kept != nullptr && IsChild(hwnd, kept) && !IsIconic(hwnd)) {
            SetFocus(kept);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCCREATE:
        askForNonClientScaling(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_DPICHANGED:
        // Moved to a screen of another scale: the rectangle Windows suggests, and every gadget with it.
        followDpi(hwnd, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DESTROY:
        forgetWindow(hwnd);
        return 0;
    case WM_SETFOCUS:
        // As in a dialog, an information window passes the focus on to its first control.
        focusFirstControl(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::win32
