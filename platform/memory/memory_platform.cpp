/*
 * Keeps a whole user interface as plain records in one shared State, so a test can queue input,
 * run the program and then read what it did. The test queues steps with press, choose and
 * requestClose; the platform functions the program calls append to the same State, and waitEvent
 * takes steps until one yields an event. Call reset before each run, or the records and unused
 * steps of the last one carry over.
 */
#include "platform/memory/memory_platform.h"

#include <deque>
#include <functional>
#include <stdexcept>

#include "platform/announcement.h"
#include "platform/system.h"

namespace platform::memory {
namespace {

using Step = std::function<std::optional<Event>()>;

struct State {
    // Gadgets are appended and flagged as destroyed but not erased, because a handle's id is its
    // place here plus one: erasing a record would make later handles name the wrong gadget.
    std::vector<GadgetRecord> gadgets;
    std::vector<FontRecord> fonts;
    std::deque<Step> script;
    std::vector<LabelUpdate> labelUpdates;
    std::vector<Announcement> announcements;
    std::vector<std::uint32_t> sleeps;
    std::vector<std::string> addresses;
    std::vector<IconRequest> icons;
    std::uint32_t clock = 0;
};

State state;

GadgetRecord& mutableRecord(Gadget handle) {
    // Destroyed gadgets still pass, so their records stay readable; only ids that were not handed
    // out since the last reset throw.
    if (handle.id == 0 || handle.id > state.gadgets.size()) throw std::logic_error("unknown gadget");
    return state.gadgets[handle.id - 1];
}

Gadget add(GadgetKind kind, std::u16string_view text, Rect rect, Gadget parent) {
    GadgetRecord gadget;
    gadget.kind = kind;
    // Taken before the append, so the first gadget gets id 1 and 0 stays free to mean no gadget.
    gadget.handle = Gadget{state.gadgets.size() + 1};
    gadget.parent = parent;
    gadget.rect = rect;
    gadget.text = std::u16string(text);
    state.gadgets.push_back(gadget);
    return gadget.handle;
}

// Searches newest first, so when two open windows have a button with the same caption, the one
// created last is found.
const GadgetRecord* live(GadgetKind kind, std::u16string_view text) {
    for (auto it = state.gadgets.rbegin(); it != state.gadgets.rend(); ++it)
        if (it->kind == kind && it->text == text && !it->destroyed) return &*it;
    return nullptr;
}

// Cuts each UTF-16 unit to one char, which is enough for the exception messages it serves; text
// beyond ASCII does not survive.
std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

}  // namespace

void reset(std::uint32_t clock) {
    state = State{};
    state.clock = clock;
    announcement::takeSentence();  // nothing heard in one test carries into the next
}

void press(std::u16string caption) {
    // The caption is captured by value because the step runs later, inside waitEvent, when the
    // caller's string may be gone.
    state.script.push_back([caption]() -> std::optional<Event> {
        const GadgetRecord* button = live(GadgetKind::Button, caption);
        if (!button) throw std::logic_error("no live button " + narrow(caption));
        return Event{EventKind::GadgetAction, button->handle, 0};
    });
}

void choose(std::int32_t index) {
    state.script.push_back([index]() -> std::optional<Event> {
        // Unlike live, this goes in creation order: the oldest drop-down not destroyed takes the
        // choice, and later ones are not looked at.
        for (GadgetRecord& list : state.gadgets) {
            if (list.kind != GadgetKind::DropDown || list.destroyed) continue;
            if (list.selected == index) return std::nullopt;  // no change, no event
            list.selected = index;
            return Event{EventKind::GadgetAction, list.handle, index};
        }
        throw std::logic_error("no drop-down");
    });
}

void requestClose(std::u16string title) {
    state.script.push_back([title]() -> std::optional<Event> {
        const GadgetRecord* window = live(GadgetKind::Window, title);
        if (!window) throw std::logic_error("no live window " + narrow(title));
        return Event{EventKind::CloseRequest, window->handle, 0};
    });
}

const std::vector<GadgetRecord>& gadgets() { return state.gadgets; }

// Destroyed gadgets count too, so a test can still inspect a window after it has closed. The
// reference holds only until another gadget is created or reset runs, as the vector may move its
// records.
const GadgetRecord& find(GadgetKind kind, std::u16string_view text) {
    for (auto it = state.gadgets.rbegin(); it != state.gadgets.rend(); ++it)
        if (it->kind == kind && it->text == text) return *it;
    throw std::logic_error("no gadget " + narrow(text));
}

const GadgetRecord& record(Gadget handle) { return mutableRecord(handle); }

std::vector<const GadgetRecord*> liveWindows() {
    std::vector<const GadgetRecord*> windows;
    for (const GadgetRecord& gadget : state.gadgets)
        if (gadget.kind == GadgetKind::Window && !gadget.destroyed) windows.push_back(&gadget);
    return windows;
}

const std::vector<LabelUpdate>& labelUpdates() { return state.labelUpdates; }
const std::vector<Announcement>& announcements() { return state.announcements; }
const std::vector<std::uint32_t>& sleeps() { return state.sleeps; }
const std::vector<std::string>& openedAddresses() { return state.addresses; }
const std::vector<IconRequest>& iconRequests() { return state.icons; }
std::size_t fontsLoaded() { return state.fonts.size(); }
std::uint32_t clock() { return state.clock; }
void setClock(std::uint32_t clock) { state.clock = clock; }

}  // namespace platform::memory

namespace platform {

using memory::GadgetKind;
using memory::state;

Gadget createWindow(std::u16string_view title, Rect frame) {
    return memory::add(GadgetKind::Window, title, frame, Gadget{});
}

Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent) {
    return memory::add(GadgetKind::Label, text, rect, parent);
}

Gadget createDropDown(Rect rect, Gadget parent) {
    return memory::add(GadgetKind::DropDown, u"", rect, parent);
}

void addListEntry(Gadget list, std::u16string_view text, bool isDefault) {
    memory::GadgetRecord& record = memory::mutableRecord(list);
    record.entries.emplace_back(text);
    // The selection changes without an event, unlike choose. If the third entry is the default,
    // selected becomes 2; with no default it stays -1.
    if (isDefault) record.selected = static_cast<std::int32_t>(record.entries.size() - 1);
}

std::u16string listEntryText(Gadget list, std::int32_t index) {
    // An index of -1, meaning nothing selected, becomes a huge size_t, so at() throws
    // out_of_range.
    return memory::mutableRecord(list).entries.at(static_cast<std::size_t>(index));
}

Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent) {
    return memory::add(GadgetKind::Button, caption, rect, parent);
}

Gadget createTextArea(Rect rect, Gadget parent) {
    return memory::add(GadgetKind::TextArea, u"", rect, parent);
}

void appendText(Gadget area, std::u16string_view text) { memory::mutableRecord(area).text += text; }

Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    state.fonts.push_back({std::u16string(face), points, bold, italic, underline});
    return Font{state.fonts.size()};
}

void applyFont(Gadget gadget, Font font) {
    memory::GadgetRecord& record = memory::mutableRecord(gadget);
    // Font ids are also places plus one; id 0 wraps to a huge index and at() throws. The record
    // gets its own copy of the font.
    record.font = state.fonts.at(font.id - 1);
    record.fontId = font.id;
}

void setText(Gadget gadget, std::u16string_view text) {
    memory::GadgetRecord& record = memory::mutableRecord(gadget);
    record.text = std::u16string(text);
    // Texts of all gadget kinds are recorded here, window titles included, but only those of
    // labels go on to the sentence rule.
    state.labelUpdates.push_back({gadget, std::u16string(text), state.clock});
    if (record.kind == memory::GadgetKind::Label) announcement::labelSet(gadget, text);
}

void destroyWindow(Gadget window) {
    for (memory::GadgetRecord& gadget : state.gadgets)
        if (gadget.handle == window || gadget.parent == window) gadget.destroyed = true;
}

Event waitEvent() {
    // Taken before any step runs, so the count stored with the sentence covers just the texts set
    // before this wait.
    if (std::optional<std::u16string> sentence = announcement::takeSentence())
        state.announcements.push_back({std::move(*sentence), state.labelUpdates.size()});
    while (!state.script.empty()) {
        const memory::Step step = std::move(state.script.front());
        state.script.pop_front();
        // A step without an event, such as choosing the entry already selected, lets the loop go
        // on to the next one.
        if (const std::optional<Event> event = step()) return *event;
    }
    throw memory::ScriptExhausted{};
}

std::uint32_t milliseconds() { return state.clock; }

void sleepMilliseconds(std::uint32_t ms) {
    state.sleeps.push_back(ms);
    // From 4294967290, a sleep of 10 leaves the clock at 4.
    state.clock += ms;  // unsigned: wraps at 2^32 like the real counter
}

void openWebAddress(std::string_view address) { state.addresses.emplace_back(address); }

void setActiveWindowIcon(const char* iconFile) {
    const std::vector<const memory::GadgetRecord*> windows = memory::liveWindows();
    // The newest live window stands in for the active one.
    state.icons.push_back({iconFile, windows.empty() ? Gadget{} : windows.back()->handle});
}

void exitProcess() { throw memory::ProcessExit{0}; }

}  // namespace platform
