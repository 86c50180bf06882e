// What a screen reader hears after work that changed labels: the labels set
// since the event loop last waited make one sentence, spoken when it next
// waits. A draw thus is heard once, with its final numbers, and nothing is
// heard while it runs. Each realisation reports label texts and speaks the
// sentence its own way; the program itself never calls this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/gui.h"

namespace platform::announcement {

// A realisation calls this whenever it sets a label's text.
void labelSet(Gadget label, std::u16string_view text);

// A realisation calls this as a wait for the next event begins. The sentence,
// "Numeri estratti: a, b, c", names the labels in the order they were first
// set since the last wait (left to right for a draw), each with its last
// text; there is none when no label was set.
std::optional<std::u16string> takeSentence();

}  // namespace platform::announcement
