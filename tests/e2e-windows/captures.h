// The program's three windows as the screen shows them after start-up, saved
// as bitmaps: the main window, HELP and DONAZIONI, each its client area.
#pragma once

#include <string>

namespace e2e {

// Starts the program file exe, captures its windows into dir (main.bmp,
// help.bmp, donazioni.bmp) and ends it. Answers whether all three were saved
// and the program ended well; if not, says on standard error what failed.
bool captureWindows(const std::wstring& exe, const std::wstring& dir);

}  // namespace e2e
