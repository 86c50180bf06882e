// Labels, push buttons and the rich-text area, and the texts they show.
#include <windows.h>
#include <richedit.h>

#include "platform/announcement.h"
#include "platform/gui.h"
#include "platform/win32/child_window.h"
#include "platform/win32/handles.h"
#include "platform/win32/system_library.h"

namespace platform {

using win32::createChild;

namespace {

// Msftedit.dll registers the rich-text area's class; loaded on first use, since
// the main window has no text area and start-up need not wait for it.
void loadRichTextOnce() {
    static const HMODULE library = win32::loadSystemLibrary(L"Msftedit.dll");
    (void)library;
}

// Per-monitor v2 (Windows 10 1703 and later) sends every child these two around
// its window's WM_DPICHANGED. Microsoft documents nothing that the Rich Edit
// control does with them, and it is reported to rescale its text on its own;
// the program gives the area its font at the new DPI in WM_DPICHANGED, as on
// every earlier Windows, so the control never sees them and its text is
// scaled once, by the program, in whatever order they come.
constexpr UINT kDpiChangedBeforeParent = 0x02E2;
constexpr UINT kDpiChangedAfterParent = 0x02E3;

WNDPROC richTextProcedure = nullptr;

LRESULT CALLBACK textAreaProcedure(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDpiChangedBeforeParent || message == kDpiChangedAfterParent) return 0;
    return CallWindowProcW(richTextProcedure, area, message, wParam, lParam);
}

bool isLabel(HWND control) {
    wchar_t className[8] = {};
    GetClassNameW(control, className, 8);
    return CompareStringOrdinal(className, -1, L"Static", -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent) {
    HWND label = createChild(WS_EX_CLIENTEDGE, L"STATIC", win32::wide(text), SS_CENTER | SS_NOPREFIX, rect, parent,
                             win32::kPassiveControl);
    win32::useDefaultGuiFont(label);
    return win32::toGadget(label);
}

Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent) {
    HWND button = createChild(0, L"BUTTON", win32::wide(caption), WS_TABSTOP | BS_PUSHBUTTON, rect, parent,
                              win32::kButtonControl);
    win32::useDefaultGuiFont(button);
    return win32::toGadget(button);
}

Gadget createTextArea(Rect rect, Gadget parent) {
    loadRichTextOnce();
    const DWORD style = WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    HWND area = createChild(WS_EX_CLIENTEDGE, MSFTEDIT_CLASS, L"", style, rect, parent, win32::kPassiveControl);
    if (area == nullptr) return win32::toGadget(area);
    // Every area has the class's own procedure to begin with.
    richTextProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&textAreaProcedure)));
    // A target line width of 1 turns word wrap off: long lines scroll sideways.
    SendMessageW(area, EM_SETTARGETDEVICE, 0, 1);
    win32::useDefaultGuiFont(area);
    return win32::toGadget(area);
}

// The caret stays where it was, at the start of a new area: a window opens
// with its text read from the first line, not from the empty end.
void appendText(Gadget area, std::u16string_view text) {
    HWND control = win32::toHwnd(area);
    CHARRANGE caret{};
    SendMessageW(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    SendMessageW(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(win32::wide(text).c_str()));
    SendMessageW(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
}

void setText(Gadget gadget, std::u16string_view text) {
    HWND control = win32::toHwnd(gadget);
    SetWindowTextW(control, win32::wide(text).c_str());
    if (isLabel(control)) announcement::labelSet(gadget, text);
    // Paint now: the caller may sleep next, and the new text must be on screen first.
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace platform
