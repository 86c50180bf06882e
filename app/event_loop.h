// The main event loop and the commands of the main window's gadgets.
#pragma once

#include <cstdint>

#include "app/main_window.h"

namespace app {

struct Program {
    MainWindow main;
    std::int32_t cycleCount = 5;  // matches "5 Cicli", selected at start
};

// Takes events until a close request or END ends the process.
[[noreturn]] void runEventLoop(Program& program);

// Runs the command of the gadget that raised the action; unknown sources do nothing.
void dispatchAction(Program& program, const platform::Event& action);

// Records the chosen entry: index k stands for 5 * (k + 1) cycles.
void selectCycles(Program& program, std::int32_t index);

[[noreturn]] void endCommand();

}  // namespace app
