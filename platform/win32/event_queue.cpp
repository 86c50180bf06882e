#include "platform/win32/event_queue.h"

#include <deque>

namespace platform::win32 {
namespace {
std::deque<Event> pending;
}

void pushEvent(Event event) { pending.push_back(event); }

std::optional<Event> popEvent() {
    if (pending.empty()) return std::nullopt;
    Event event = pending.front();
    pending.pop_front();
    return event;
}

}  // namespace platform::win32
