// A look at an icon file before the shell's icon extraction reads it.
#pragma once

namespace platform::win32 {

// The file's bytes as platform::iconBytesAreSound judges them; true for a file
// that cannot be opened or read, which the extractor finds no icon in by itself.
bool iconFileIsSound(const char* file);

}  // namespace platform::win32
