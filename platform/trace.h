// A diagnostic line channel. The default receiver discards every line.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

using TraceReceiver = std::function<void(std::u16string_view line)>;

// An empty receiver restores the silent default.
void setTraceReceiver(TraceReceiver receiver);

// One line, without a line terminator.
void trace(std::u16string_view line);

}  // namespace platform
