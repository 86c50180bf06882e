// The first-in first-out queue of program events that the window procedure fills.
#pragma once

#include <optional>

#include "platform/gui.h"

namespace platform::win32 {

void pushEvent(Event event);
std::optional<Event> popEvent();

}  // namespace platform::win32
