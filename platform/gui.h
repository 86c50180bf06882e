// The toolkit operations the program needs, and no more. Each realisation
// implements them: win32, qt, memory, and in browsers the page (web) and its
// first frame, written into the page at build time (web/first_frame.cpp). The
// program never sees a toolkit type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A window or gadget, compared by identity only.
struct Gadget {
    std::uintptr_t id = 0;
    friend bool operator==(Gadget a, Gadget b) { return a.id == b.id; }
    friend bool operator!=(Gadget a, Gadget b) { return a.id != b.id; }
};

struct Font {
    std::uintptr_t id = 0;
};

// Outer frame for top-level windows (on the screen), client-area position
// for gadgets (relative to the parent window); in pixels at 96 DPI, which a
// realisation scales to the DPI of the screen the window stands on.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The two kinds the program acts on keep the toolkit's own codes; every other
// kind is dropped inside the realisation.
enum class EventKind : std::int32_t {
    CloseRequest = 16387,   // 0x4003: a window's close box, system menu or Alt+F4
    GadgetAction = 8193,    // 0x2001: a button press or a real change of a drop-down
};

struct Event {
    EventKind kind = EventKind::GadgetAction;
    Gadget source;
    std::int32_t data = 0;  // drop-down: index of the newly selected entry
};

// Top-level window with caption, system menu and close box; no minimise,
// maximise or sizing border; visible at once. A close request never closes it:
// it only queues a CloseRequest event.
Gadget createWindow(std::u16string_view title, Rect frame);

// Static text, centred horizontally, top-aligned, sunken border, '&' literal.
Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent);

// Selection-only drop-down list. It raises a GadgetAction, data = new index,
// only when the selection changes to a different entry.
Gadget createDropDown(Rect rect, Gadget parent);
// Appends an entry; a default entry becomes the selection without any event.
void addListEntry(Gadget list, std::u16string_view text, bool isDefault);
std::u16string listEntryText(Gadget list, std::int32_t index);

// Ordinary push button in the default GUI font, never the default button.
Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent);

// Multi-line rich-text area: sunken edge, no word wrap, scroll bars as
// needed, editable.
Gadget createTextArea(Rect rect, Gadget parent);
// Adds text at the end; '\r' is a line break. By the time the program next
// waits, a new area's caret is at its start, so the text is read from its first line.
void appendText(Gadget area, std::u16string_view text);

// Character height = points * vertical DPI / 72 (truncated), at the DPI of the
// window that shows the font; bold is weight 700. A font lives until exit; the
// same description may answer the same font (win32 makes each once for each
// DPI), so the program may load one each time it opens a window.
Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline);
void applyFont(Gadget gadget, Font font);

// Replaces a gadget's text and shows it on screen before returning.
void setText(Gadget gadget, std::u16string_view text);

// Destroys a top-level window together with its gadgets.
void destroyWindow(Gadget window);

// Blocks until the next event; first in, first out. The wait sleeps in the
// toolkit's own wait, so an idle program uses no processor time.
Event waitEvent();

}  // namespace platform
