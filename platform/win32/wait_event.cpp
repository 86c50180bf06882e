// The blocking wait for the next program event.
#include <windows.h>

#include "platform/gui.h"
#include "platform/win32/event_queue.h"

namespace platform {

// GetMessage sleeps until Windows has something for this thread; the window
// procedure turns what matters into events and every other message is dropped.
Event waitEvent() {
    for (;;) {
        if (auto event = win32::popEvent()) return *event;
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) continue;
        // Tab, Shift+Tab and the arrow keys move between gadgets as in any dialog.
        if (IsDialogMessageW(GetAncestor(message.hwnd, GA_ROOT), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace platform
