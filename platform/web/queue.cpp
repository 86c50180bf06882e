// The blocking wait: the WebAssembly is suspended (ASYNCIFY) until the page
// queues an event, so an idle page runs no code at all.
#include <emscripten.h>

#include "platform/web/page.h"

EM_ASYNC_JS(void, pageNextEvent, (std::int32_t* into), {
    const event = await EstraziaPage.nextEvent();
    HEAP32[into >> 2] = event.kind;
    HEAP32[(into >> 2) + 1] = event.source;
    HEAP32[(into >> 2) + 2] = event.data;
});

namespace platform {

Event waitEvent() {
    std::int32_t fields[3] = {};
    pageNextEvent(fields);
    return Event{static_cast<EventKind>(fields[0]), web::handle(fields[1]), fields[2]};
}

}  // namespace platform
