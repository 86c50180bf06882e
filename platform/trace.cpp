#include "platform/trace.h"

#include <utility>

namespace platform {
namespace {
TraceReceiver receiver;
}

void setTraceReceiver(TraceReceiver newReceiver) { receiver = std::move(newReceiver); }

void trace(std::u16string_view line) {
    if (receiver) receiver(line);
}

}  // namespace platform
