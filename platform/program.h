// The meeting point of platform start-up and the program.
#pragma once

namespace platform {

// Defined by the program. Called once by each realisation's entry point after
// it has made the program's directory current, raised the timer resolution
// and readied the toolkit. Never returns: the process ends inside it.
[[noreturn]] void programBody();

}  // namespace platform
