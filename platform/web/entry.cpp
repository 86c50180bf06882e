#include <emscripten.h>

#include <string_view>

#include "platform/program.h"
#include "platform/trace.h"
#include "platform/web/page.h"

// Diagnostic lines go to the console's verbose level, which is hidden by default.
EM_JS(void, pageTrace, (const char16_t* text, int length), {
    console.debug(EstraziaPage.text(HEAPU16, text, length));
});

int main() {
    platform::setTraceReceiver([](std::u16string_view line) {
        pageTrace(platform::web::units(line), platform::web::count(line));
    });
    platform::programBody();
}
