// The blocking wait for the next program event.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/announcement.h"
#include "platform/gui.h"
#include "platform/win32/event_queue.h"
#include "platform/win32/handles.h"
#include "platform/win32/live_region.h"
#include "platform/win32/top_level.h"

namespace platform {

// GetMessage sleeps until Windows has something for this thread; the window
// procedure turns what matters into events and every other message is dropped.
Event waitEvent() {
    // The work before this wait has ended: a screen reader hears the labels it set.
    if (const std::optional<std::u16string> sentence = announcement::takeSentence()) win32::speak(*sentence);
    // A window just built holds the focus on its frame; its text is read from its first control.
    win32::focusFirstControl(GetFocus());
    for (;;) {
        if (auto event = win32::popEvent()) return *event;
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) continue;
        const HWND root = GetAncestor(message.hwnd, GA_ROOT);
        // Escape asks to close an information window, as in any dialog; the main window ignores it.
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && win32::isInfoWindow(root)) {
            win32::pushEvent(Event{EventKind::CloseRequest, win32::toGadget(root), 0});
            continue;
        }
        // Tab, Shift+Tab and the arrow keys move between gadgets as in any dialog.
        if (IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace platform
