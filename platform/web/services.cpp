// Clock, pause, web launcher, icon and the end of the program, in a page.
#include <emscripten.h>

#include <cmath>
#include <string>

#include "platform/system.h"

EM_JS(double, pageMilliseconds, (), { return EstraziaPage.milliseconds(); });
EM_ASYNC_JS(void, pagePause, (int ms), { await EstraziaPage.pause(ms); });
EM_JS(void, pageOpenAddress, (const char* address), { EstraziaPage.openAddress(UTF8ToString(address)); });
EM_JS(void, pageSetIcon, (const char* file), { EstraziaPage.setIcon(UTF8ToString(file)); });
// A page cannot close itself: it says the program has ended, and the
// WebAssembly stays suspended for good.
EM_ASYNC_JS(void, pageEnd, (), {
    EstraziaPage.end();
    await new Promise(() => {});
});

namespace platform {

std::uint32_t milliseconds() {
    // Whole milliseconds since the page started, wrapping at 2^32 as a tick count does.
    const double ms = pageMilliseconds();
    if (!(ms >= 0)) return 0;
    return static_cast<std::uint32_t>(std::fmod(std::floor(ms), 4294967296.0));
}

void sleepMilliseconds(std::uint32_t ms) {
    // The page paints and keeps clicks queued meanwhile; none is taken here.
    pagePause(static_cast<int>(ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms));
}

void openWebAddress(std::string_view address) { pageOpenAddress(std::string(address).c_str()); }

void setActiveWindowIcon(const char* iconFile) { pageSetIcon(iconFile); }

void exitProcess() {
    for (;;) pageEnd();  // never resumes: the page now shows that the program has ended
}

}  // namespace platform
