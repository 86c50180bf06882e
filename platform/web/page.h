// The C++ side's view of the page: every call goes to the page script
// (site/page.js), which owns the elements. Gadgets are the page's numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gui.h"

namespace platform::web {

inline std::int32_t id(Gadget gadget) { return static_cast<std::int32_t>(gadget.id); }
inline Gadget handle(std::int32_t id) { return Gadget{static_cast<std::uintptr_t>(id)}; }

// Texts cross as UTF-16 code units: the page reads them straight from memory.
inline const char16_t* units(std::u16string_view text) { return text.data(); }
inline std::int32_t count(std::u16string_view text) { return static_cast<std::int32_t>(text.size()); }

// A font's character height in CSS pixels, which are 96 to the inch; the
// division cut toward zero.
inline int pixelHeight(int points) { return points * 96 / 72; }

}  // namespace platform::web
