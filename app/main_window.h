// The main window and everything in it, created once at start-up and kept
// until the process ends.
#pragma once

#include "draw/extraction.h"
#include "platform/gui.h"

namespace app {

struct MainWindow {
    platform::Gadget window;
    platform::Gadget banner;
    draw::Board numbers;  // the five number labels and their values
    platform::Gadget cycleSelector;
    platform::Gadget startButton;
    platform::Gadget helpButton;
    platform::Gadget donationButton;
    platform::Gadget endButton;
};

// Creates the window, sets its icon, then the gadgets in their fixed order.
MainWindow buildMainWindow();

}  // namespace app
