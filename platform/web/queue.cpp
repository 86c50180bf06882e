// The blocking wait: the WebAssembly is suspended (ASYNCIFY) until the page
// queues an event, so an idle page runs no code at all. Work that set labels
// has ended by then: the page's live region says their texts once.
#include <emscripten.h>

#include <optional>
#include <string>

#include "platform/announcement.h"
#include "platform/web/page.h"

EM_ASYNC_JS(void, pageNextEvent, (std::int32_t* into), {
    const event = await EstraziaPage.nextEvent();
    HEAP32[into >> 2] = event.kind;
    HEAP32[(into >> 2) + 1] = event.source;
    HEAP32[(into >> 2) + 2] = event.data;
});

EM_JS(void, pageAnnounce, (const char16_t* text, int length), {
    EstraziaPage.announce(EstraziaPage.text(HEAPU16, text, length));
});

namespace platform {

Event waitEvent() {
    if (const std::optional<std::u16string> sentence = announcement::takeSentence())
        pageAnnounce(web::units(*sentence), web::count(*sentence));
    std::int32_t fields[3] = {};
    pageNextEvent(fields);
    return Event{static_cast<EventKind>(fields[0]), web::handle(fields[1]), fields[2]};
}

}  // namespace platform
