// The page's first frame, written at build time: the program runs over this
// realisation until it first waits for input, and what it has built by then
// becomes markup in index.html and rules at the end of page.css, as page.js
// would build it, so the window stands before the WebAssembly has arrived.
// page.js takes those elements over, by their numbers, when the program starts.
// Usage: first_frame INDEX_TEMPLATE INDEX_OUT CSS_IN CSS_OUT   (run under Node)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/web/page.h"

namespace {

enum class Kind { Window, Label, DropDown, Button, TextArea };

struct Element {
    Kind kind;
    int id;      // the number page.js gives it: its place in the order of creation, from 1
    int parent;  // its window; 0 for a window
    platform::Rect rect;
    std::u16string text;
    std::vector<std::u16string> entries;
    int selected = -1;
    bool destroyed = false;
};

struct FontDescription {
    std::u16string face;
    int pixels;
    bool bold, italic, underline;
};

std::vector<Element> elements;  // elements[n - 1] is number n
std::vector<FontDescription> fonts;
std::vector<int> fontOf;        // per element, 1 + its font's index; 0 for none
const char* paths[4];

Element& at(platform::Gadget gadget) { return elements.at(gadget.id - 1); }

platform::Gadget add(Kind kind, std::u16string_view text, platform::Rect rect, platform::Gadget parent) {
    const int id = static_cast<int>(elements.size()) + 1;
    elements.push_back(Element{kind, id, static_cast<int>(parent.id), rect, std::u16string(text), {}});
    fontOf.push_back(0);
    return platform::web::handle(id);
}

// ---- markup ----------------------------------------------------------------

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Text as the page shows it: UTF-8, the markup's own characters escaped; a
// lone surrogate becomes U+FFFD, as a browser decodes it.
std::string escaped(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        switch (c) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        case U'"': out += "&quot;"; break;
        default: appendUtf8(out, c);
        }
    }
    return out;
}

std::string numbers(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out += (out.empty() ? "" : " ") + std::to_string(value);
    return out;
}

std::string rectOf(const Element& e) { return numbers({e.rect.x, e.rect.y, e.rect.width, e.rect.height}); }

std::string gadgetMarkup(const Element& e) {
    const std::string common = " data-gadget=\"" + std::to_string(e.id) + "\" data-rect=\"" + rectOf(e) +
                               "\" data-x=\"" + std::to_string(e.rect.x) + "\"";
    const int font = fontOf[e.id - 1];
    const std::string face = font ? " data-face=\"" + escaped(fonts[font - 1].face) + "\"" : "";
    switch (e.kind) {
    case Kind::Label:
        return "<div class=\"label\"" + common + face + ">" + escaped(e.text) + "</div>";
    case Kind::Button:
        return "<button class=\"button\" type=\"button\"" + common + face + ">" + escaped(e.text) + "</button>";
    case Kind::DropDown: {
        std::string options;
        for (std::size_t i = 0; i < e.entries.size(); ++i)
            options += std::string("<option") + (static_cast<int>(i) == e.selected ? " selected" : "") + ">" +
                       escaped(e.entries[i]) + "</option>";
        return "<select class=\"drop-down\" aria-label=\"Numero di cicli\"" + common + face + " data-selected=\"" +
               std::to_string(e.selected) + "\">" + options + "</select>";
    }
    case Kind::TextArea: {
        std::u16string text = e.text;
        for (char16_t& c : text)
            if (c == u'\r') c = u'\n';
        // The parser drops a text area's first line break: one more keeps the text's own.
        return "<textarea class=\"text-area\" wrap=\"off\" spellcheck=\"false\" aria-labelledby=\"title-" +
               std::to_string(e.parent) + "\"" + common + face + ">\n" + escaped(text) + "</textarea>";
    }
    case Kind::Window: break;
    }
    return "";
}

// Gadgets whose vertical extents overlap share a row, rows top to bottom and
// gadgets left to right: the order the fitted layout and a screen reader follow.
struct Row {
    int top, bottom;
    std::vector<const Element*> gadgets;
};

std::vector<Row> rowsOf(int window) {
    std::vector<Row> rows;
    for (const Element& e : elements) {
        if (e.parent != window || e.destroyed) continue;
        const int top = e.rect.y, bottom = e.rect.y + e.rect.height;
        auto row = rows.begin();
        while (row != rows.end() && !(top < row->bottom && bottom > row->top)) ++row;
        if (row == rows.end()) {
            auto below = rows.begin();
            while (below != rows.end() && !(below->top > top)) ++below;
            row = rows.insert(below, Row{top, bottom, {}});
        }
        row->top = std::min(row->top, top);
        row->bottom = std::max(row->bottom, bottom);
        auto right = row->gadgets.begin();
        while (right != row->gadgets.end() && !((*right)->rect.x > e.rect.x)) ++right;
        row->gadgets.insert(right, &e);
    }
    return rows;
}

std::string windowMarkup(const Element& w, bool first) {
    const std::string id = std::to_string(w.id);
    const std::string heading = first ? "h1" : "h2";
    std::string out = "<section class=\"window\" data-gadget=\"" + id + "\" aria-labelledby=\"title-" + id + "\"" +
                      (first ? "" : " role=\"dialog\" tabindex=\"-1\"") + " data-frame=\"" + rectOf(w) + "\">";
    out += "<div class=\"titlebar\"><" + heading + " class=\"title\" id=\"title-" + id + "\">" + escaped(w.text) +
           "</" + heading + "><button class=\"close\" type=\"button\" aria-label=\"Chiudi\">\u2715</button></div>";
    out += "<div class=\"client\">";
    for (const Row& row : rowsOf(w.id)) {
        out += "<div class=\"row\" data-top=\"" + std::to_string(row.top) + "\" data-bottom=\"" +
               std::to_string(row.bottom) + "\">";
        for (const Element* gadget : row.gadgets) out += gadgetMarkup(*gadget);
        out += "</div>";
    }
    return out + "</div></section>";
}

// What page.js sets on an element's style, as rules: a page's strict policy
// takes no style in its markup. Windows stack in the order they opened.
std::string rule(const Element& e, int stacked) {
    std::string out = "#desktop [data-gadget=\"" + std::to_string(e.id) + "\"] { left: " + std::to_string(e.rect.x) +
                      "px; top: " + std::to_string(e.rect.y) + "px; width: " + std::to_string(e.rect.width) +
                      "px; height: " + std::to_string(e.rect.height) + "px;";
    if (e.kind == Kind::Window) out += " z-index: " + std::to_string(stacked) + ";";
    if (const int font = fontOf[e.id - 1]) {
        const FontDescription& f = fonts[font - 1];
        if (f.pixels > 0) {
            const std::string size = std::to_string(f.pixels) + "px";
            out += " font-size: " + size + "; --program-size: " + size + ";";
        }
        out += std::string(" font-weight: ") + (f.bold ? "700" : "400") + "; font-style: " +
               (f.italic ? "italic" : "normal") + "; text-decoration: " + (f.underline ? "underline" : "none") + ";";
    }
    return out + " }\n";
}

std::string read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "first_frame: cannot read %s\n", path);
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "first_frame: cannot write %s\n", path);
        std::exit(1);
    }
}

// Each mark stands in the template once, and is replaced.
void fill(std::string& page, const std::string& mark, const std::string& by) {
    const std::size_t where = page.find(mark);
    if (where == std::string::npos || page.find(mark, where + 1) != std::string::npos) {
        std::fprintf(stderr, "first_frame: %s must stand once in %s\n", mark.c_str(), paths[0]);
        std::exit(1);
    }
    page.replace(where, mark.size(), by);
}

[[noreturn]] void writeFirstFrame() {
    std::string markup, rules = "\n/* The first frame's places and fonts, written with the page by the program. */\n";
    int widest = 0;
    int windows = 0;
    for (const Element& e : elements) {
        if (e.destroyed) continue;
        if (e.kind == Kind::Window) {
            markup += windowMarkup(e, windows == 0);
            ++windows;
            widest = std::max(widest, e.rect.x + e.rect.width);
        }
        rules += rule(e, windows);
    }
    std::string page = read(paths[0]);
    fill(page, "{first-frame}", markup);
    fill(page, "{widest}", std::to_string(widest));
    write(paths[1], page);
    write(paths[3], read(paths[2]) + rules);
    std::exit(0);
}

}  // namespace

namespace platform {

Gadget createWindow(std::u16string_view title, Rect frame) { return add(Kind::Window, title, frame, {}); }
Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent) { return add(Kind::Label, text, rect, parent); }
Gadget createDropDown(Rect rect, Gadget parent) { return add(Kind::DropDown, u"", rect, parent); }
Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent) {
    return add(Kind::Button, caption, rect, parent);
}
Gadget createTextArea(Rect rect, Gadget parent) { return add(Kind::TextArea, u"", rect, parent); }

void addListEntry(Gadget list, std::u16string_view text, bool isDefault) {
    Element& e = at(list);
    e.entries.emplace_back(text);
    if (isDefault) e.selected = static_cast<int>(e.entries.size()) - 1;
}

std::u16string listEntryText(Gadget list, std::int32_t index) {
    const Element& e = at(list);
    return index >= 0 && static_cast<std::size_t>(index) < e.entries.size() ? e.entries[index] : u"";
}

void appendText(Gadget area, std::u16string_view text) { at(area).text += text; }

Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    fonts.push_back(FontDescription{std::u16string(face), web::pixelHeight(points), bold, italic, underline});
    return Font{fonts.size()};
}

void applyFont(Gadget gadget, Font font) {
    if (font.id >= 1 && font.id <= fonts.size()) fontOf.at(gadget.id - 1) = static_cast<int>(font.id);
}

void setText(Gadget gadget, std::u16string_view text) { at(gadget).text = text; }

void destroyWindow(Gadget window) {
    for (Element& e : elements)
        if (e.id == static_cast<int>(window.id) || e.parent == static_cast<int>(window.id)) e.destroyed = true;
}

// The program is idle: what it shows now is the first frame.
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
    if (argc != 5) {
        std::fprintf(stderr, "usage: first_frame INDEX_TEMPLATE INDEX_OUT CSS_IN CSS_OUT\n");
        return 2;
    }
    std::copy(argv + 1, argv + 5, paths);
    platform::programBody();
}
