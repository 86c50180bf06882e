// DLLs come from the system folder only: never from the program's folder, where
// anyone can leave a file of the same name (a Downloads folder), nor from the
// current directory.
#pragma once

#include <windows.h>

namespace platform::win32 {

// First thing at start-up: every later load by name, the system DLLs' own loads
// of their helpers included, searches the system folder only.
void limitDllSearchToSystemFolder();

// The system's DLL of that name (side-by-side redirection applies), or null.
HMODULE loadSystemLibrary(const wchar_t* name);

// A procedure of a loaded DLL as its own type; null if the DLL or the name is missing.
template <typename Function>
Function procedureOf(HMODULE library, const char* name) {
    if (library == nullptr) return nullptr;
    // Through a neutral function type: the looked-up address has no type of its own.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace platform::win32
