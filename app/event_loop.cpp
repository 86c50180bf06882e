#include "app/event_loop.h"

#include "app/info/info_windows.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace app {

void runEventLoop(Program& program) {
    for (;;) {
        const platform::Event event = platform::waitEvent();
        // Here the main window is the only window, so any close request is its own.
        if (event.kind == platform::EventKind::CloseRequest) platform::exitProcess();
        if (event.kind == platform::EventKind::GadgetAction) dispatchAction(program, event);
    }
}

void dispatchAction(Program& program, const platform::Event& action) {
    MainWindow& main = program.main;
    if (action.source == main.startButton) draw::startHandler(main.numbers, program.cycleCount);
    else if (action.source == main.endButton) endCommand();
    else if (action.source == main.helpButton) info::helpWindowCommand();
    else if (action.source == main.donationButton) info::donationWindowCommand();
    else if (action.source == main.cycleSelector) selectCycles(program, action.data);
}

void selectCycles(Program& program, std::int32_t index) {
    platform::trace(u"ComboBox Combo1 selected Nr. " + platform::decimalText(index));
    if (index < 0 || index > 4) return;  // the selector reports 0 to 4 only
    platform::trace(u"Selected Text = " + platform::listEntryText(program.main.cycleSelector, index));
    program.cycleCount = 5 * (index + 1);
}

void endCommand() {
    platform::trace(u"Button Button2 was pressed");
    platform::exitProcess();
}

}  // namespace app
