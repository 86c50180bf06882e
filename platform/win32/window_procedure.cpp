#include "platform/win32/window_procedure.h"

#include "platform/win32/event_queue.h"
#include "platform/win32/handles.h"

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
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform::win32
