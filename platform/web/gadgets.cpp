// Windows and gadgets as page elements; each call hands its arguments to the
// page script and returns the element's number.
#include <emscripten.h>

#include <string>

#include "platform/announcement.h"
#include "platform/web/page.h"

EM_JS(int, pageCreateWindow, (const char16_t* title, int length, int x, int y, int width, int height), {
    return EstraziaPage.createWindow(EstraziaPage.text(HEAPU16, title, length), x, y, width, height);
});
EM_JS(int, pageCreateGadget, (int kind, const char16_t* text, int length, int x, int y, int width, int height,
                              int parent), {
    return EstraziaPage.createGadget(kind, EstraziaPage.text(HEAPU16, text, length), x, y, width, height, parent);
});
EM_JS(void, pageAddEntry, (int list, const char16_t* text, int length, int selected), {
    EstraziaPage.addEntry(list, EstraziaPage.text(HEAPU16, text, length), selected !== 0);
});
EM_JS(int, pageEntryLength, (int list, int index), { return EstraziaPage.entryText(list, index).length; });
EM_JS(void, pageEntryCopy, (int list, int index, char16_t* into), {
    const text = EstraziaPage.entryText(list, index);
    for (let i = 0; i < text.length; ++i) HEAPU16[(into >> 1) + i] = text.charCodeAt(i);
});
EM_JS(void, pageAppendText, (int area, const char16_t* text, int length), {
    EstraziaPage.appendText(area, EstraziaPage.text(HEAPU16, text, length));
});
EM_JS(int, pageSetText, (int gadget, const char16_t* text, int length), {
    return EstraziaPage.setText(gadget, EstraziaPage.text(HEAPU16, text, length)) ? 1 : 0;
});
EM_JS(int, pageLoadFont, (const char16_t* face, int length, int pixels, int bold, int italic, int underline), {
    return EstraziaPage.loadFont(EstraziaPage.text(HEAPU16, face, length), pixels, bold !== 0, italic !== 0,
                                 underline !== 0);
});
EM_JS(void, pageApplyFont, (int gadget, int font), { EstraziaPage.applyFont(gadget, font); });
EM_JS(void, pageDestroyWindow, (int window), { EstraziaPage.destroyWindow(window); });

namespace {

// The page script's kinds of gadget.
enum Kind { kLabel = 1, kDropDown = 2, kButton = 3, kTextArea = 4 };

platform::Gadget create(Kind kind, std::u16string_view text, platform::Rect rect, platform::Gadget parent) {
    using namespace platform::web;
    return handle(pageCreateGadget(kind, units(text), count(text), rect.x, rect.y, rect.width, rect.height,
                                   id(parent)));
}

}  // namespace

namespace platform {

using namespace web;

Gadget createWindow(std::u16string_view title, Rect frame) {
    return handle(pageCreateWindow(units(title), count(title), frame.x, frame.y, frame.width, frame.height));
}

Gadget createLabel(std::u16string_view text, Rect rect, Gadget parent) { return create(kLabel, text, rect, parent); }

Gadget createDropDown(Rect rect, Gadget parent) { return create(kDropDown, u"", rect, parent); }

void addListEntry(Gadget list, std::u16string_view text, bool isDefault) {
    pageAddEntry(id(list), units(text), count(text), isDefault ? 1 : 0);
}

std::u16string listEntryText(Gadget list, std::int32_t index) {
    std::u16string text(static_cast<std::size_t>(pageEntryLength(id(list), index)), u'\0');
    pageEntryCopy(id(list), index, text.data());
    return text;
}

Gadget createButton(std::u16string_view caption, Rect rect, Gadget parent) {
    return create(kButton, caption, rect, parent);
}

Gadget createTextArea(Rect rect, Gadget parent) { return create(kTextArea, u"", rect, parent); }

void appendText(Gadget area, std::u16string_view text) { pageAppendText(id(area), units(text), count(text)); }

Font loadFont(std::u16string_view face, int points, bool bold, bool italic, bool underline) {
    return Font{static_cast<std::uintptr_t>(
        pageLoadFont(units(face), count(face), pixelHeight(points), bold ? 1 : 0, italic ? 1 : 0, underline ? 1 : 0))};
}

void applyFont(Gadget gadget, Font font) { pageApplyFont(id(gadget), static_cast<int>(font.id)); }

void setText(Gadget gadget, std::u16string_view text) {
    const bool isLabel = pageSetText(id(gadget), units(text), count(text)) != 0;
    if (isLabel) announcement::labelSet(gadget, text);
}

void destroyWindow(Gadget window) { pageDestroyWindow(id(window)); }

}  // namespace platform
