// What a screen reader hears after a draw, spoken through a live region: a
// static control in the main window that holds the sentence, marked polite.
#pragma once

#include <string_view>

namespace platform::win32 {

// Puts the sentence into the live region (made on first use) and tells screen
// readers that it changed. Without a main window nothing happens.
void speak(std::u16string_view sentence);

}  // namespace platform::win32
