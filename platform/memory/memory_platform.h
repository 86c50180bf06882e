// A scripted, in-memory toolkit for tests: events are queued by the test,
// everything the program does is recorded, the clock advances only when the
// program sleeps, and process exit throws instead of ending the test run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui.h"

namespace platform::memory {

enum class GadgetKind { Window, Label, DropDown, Button, TextArea };

struct FontRecord {
    std::u16string face;
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct GadgetRecord {
    GadgetKind kind = GadgetKind::Window;
    Gadget handle;
    Gadget parent;  // none for a top-level window
    Rect rect;
    std::u16string text;  // title, caption, label text or text area content
    std::vector<std::u16string> entries;  // drop-down only
    std::int32_t selected = -1;           // drop-down only
    std::optional<FontRecord> font;
    std::uintptr_t fontId = 0;
    bool destroyed = false;
};

struct LabelUpdate {
    Gadget gadget;
    std::u16string text;
    std::uint32_t clock = 0;  // the clock when the text was set
};

// A sentence a screen reader was handed, and how many label texts had been
// set by then.
struct Announcement {
    std::u16string sentence;
    std::size_t afterLabelUpdates = 0;
};

struct IconRequest {
    std::string file;
    Gadget window;  // the active window at that moment; none if there was none
};

// Thrown by exitProcess.
struct ProcessExit {
    int status = 0;
};

// Thrown by waitEvent when the script has run out: a test that forgot to end
// the program fails instead of hanging.
struct ScriptExhausted {};

// Forgets everything and sets the clock.
void reset(std::uint32_t clock = 1000);

// Script, taken first in, first out by waitEvent. Each step is resolved when
// it is taken, so it may name a window that opens only later.
void press(std::u16string caption);       // the live button with that caption
void choose(std::int32_t index);          // the drop-down; nothing if already selected
void requestClose(std::u16string title);  // the live top-level window with that title

// What the program did.
const std::vector<GadgetRecord>& gadgets();
const GadgetRecord& find(GadgetKind kind, std::u16string_view text);  // the latest with that text
const GadgetRecord& record(Gadget handle);
std::vector<const GadgetRecord*> liveWindows();
const std::vector<LabelUpdate>& labelUpdates();
const std::vector<Announcement>& announcements();
const std::vector<std::uint32_t>& sleeps();
const std::vector<std::string>& openedAddresses();
const std::vector<IconRequest>& iconRequests();
std::size_t fontsLoaded();

std::uint32_t clock();
void setClock(std::uint32_t clock);

}  // namespace platform::memory
