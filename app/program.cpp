#include "app/event_loop.h"
#include "platform/program.h"

void platform::programBody() {
    app::Program program;
    program.main = app::buildMainWindow();
    app::runEventLoop(program);
}
