// A look at an icon file before the shell's icon extraction reads it.
#pragma once

namespace platform::win32 {

// False for an icon file whose directory or images claim more than the file
// holds: some icon extractors (Wine's among them) read past the end of such a
// file and crash the program. Files that are no icon files at all, or cannot
// be opened, are left to the extractor, which finds no icon in them by itself.
bool iconFileIsSound(const char* file);

}  // namespace platform::win32
