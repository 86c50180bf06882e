// The page's first frame, recorded at build time: the program runs over this
// realisation until it first waits for input, and every call it made of the
// page by then goes, as data, into a block of index.html that page.js replays
// with the code that builds every window, so the window stands before the
// WebAssembly has arrived. page.js takes those elements over, by their
// numbers, when the program starts.
// Usage: first_frame INDEX_TEMPLATE INDEX_OUT   (run under Node)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/web/page.h"

namespace {

// The page script's kinds of gadget, as gadgets.cpp passes them.
enum Kind { kLabel = 1, kDropDown = 2, kButton = 3, kTextArea = 4 };

std::string calls;                               // the JSON array's items, each a call as page.js names it
std::vector<std::vector<std::u16string>> lists;  // per element number, a list's entries, for listEntryText
std::size_t fonts = 0;
const char* paths[2];

// A string as JSON that stays inert inside a <script> block: everything but
// printable ASCII, and the markup's own characters, as \u escapes.
std::string quoted(std::u16string_view text) {
    std::string out = "\"";
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\' && c != u'<' && c != u'>' && c != u'&') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out + "\"";
}

template <typename... Values>
void record(const char* name, const Values&... values) {
    std::string call = std::string(calls.empty() ? "" : ",\n") + "[\"" + name + "\"";
    ((call += "," + values), ...);
    calls += call + "]";
}

std::string number(long long value) { return std::to_string(value); }
std::string flag(bool value) { return value ? "true" : "false"; }

platform::Gadget added() {
    lists.emplace_back();
    return platform::web::handle(static_cast<std::int32_t>(lists.size()));
}

platform::Gadget makeGadget(Kind kind, std::u16string_view text, platform::Rect r, platform::Gadget parent) {
    record("createGadget", number(kind), quoted(text), number(r.x), number(r.y), number(r.width), number(r.height),
           number(platform::web::id(parent)));
    return added();
}

std::string read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "first_frame: cannot read %s\n", path);
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void writeFirstFrame() {
    const std::string mark = "{first-frame}";
    std::string page = read(paths[0]);
    const std::size_t where = page.find(mark);
    if (where == std::string::npos || page.find(mark, where + 1) != std::string::npos) {
        std::fprintf(stderr, "first_frame: %s must stand once in %s\n", mark.c_str(), paths[0]);
        std::exit(1);
    }
    page.replace(where, mark.size(), "[\n" + calls + "\n]");
    std::ofstream out(paths[1], std::ios::binary);
    out << page;
    if (!out.flush()) {
        std::fprintf(stderr, "first_frame: cannot write %s\n", paths[1]);
        std::exit(1);
    }
    std::exit(0);
}

}  // namespace

namespace platform {

using web::id;

Gadget createWindow(std::u16string_view title, Rect r) {
    record("createWindow", quoted(title), number(r.x), number(r.y), number(r.width), number(r.height));
    return added();
}
Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent) { return makeGadget(kLabel, text, rect, parent); }
Gadget createDropDown(Rect rect, Gadget parent) { return makeGadget(kDropDown, u"", rect, parent); }
Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent) {
    return makeGadget(kButton, caption, rect, parent);
}
Gadget createTextArea(Rect rect, Gadget parent) { return makeGadget(kTextArea, u"", rect, parent); }

void addListEntry(Gadget list, std::u16string_view text, bool isDefault) {
    record("addEntry", number(id(list)), quoted(text), flag(isDefault));
    lists.at(id(list) - 1).emplace_back(text);
}

std::u16string listEntryText(Gadget list, std::int32_t index) {
    const std::vector<std::u16string>& entries = lists.at(id(list) - 1);
    return index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[index] : u"";
}

void appendText(Gadget area, std::u16string_view text) { record("appendText", number(id(area)), quoted(text)); }

Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    record("loadFont", quoted(face), number(web::pixelHeight(points)), flag(bold), flag(italic), flag(underline));
    return Font{++fonts};
}

void applyFont(Gadget gadget, Font font) { record("applyFont", number(id(gadget)), number(font.id)); }

void setText(Gadget gadget, std::u16string_view text) { record("setText", number(id(gadget)), quoted(text)); }

void destroyWindow(Gadget window) { record("destroyWindow", number(id(window))); }

// The program is idle: what it did until now is the first frame.
Event waitEvent() { writeFirstFrame(); }

std::uint32_t milliseconds() { return 0; }
void sleepMilliseconds(std::uint32_t) {}
void openWebAddress(std::string_view) {}
void setActiveWindowIcon(const char*) {}

[[noreturn]] void exitProcess() {
    std::fprintf(stderr, "first_frame: the program ended before it waited for input\n");
    std::exit(1);
}

}  // namespace platform

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: first_frame INDEX_TEMPLATE INDEX_OUT\n");
        return 2;
    }
    paths[0] = argv[1];
    paths[1] = argv[2];
    platform::programBody();
}
