#include "platform/win32/icon_file.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/icon_bytes.h"

namespace platform::win32 {

// Win32 file calls rather than streams: they keep the static program small.
bool iconFileIsSound(const char* file) {
    HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return true;  // no file: the extractor finds no icon by itself
    bool sound = true;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size)) {
        const auto length = static_cast<std::uint64_t>(size.QuadPart);
        if (length > kLargestIconFile) {
            sound = false;
        } else {
            std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
            DWORD got = 0;
            if (ReadFile(handle, bytes.data(), static_cast<DWORD>(length), &got, nullptr) && got == length)
                sound = iconBytesAreSound(bytes.data(), bytes.size());
        }
    }
    CloseHandle(handle);
    return sound;
}

}  // namespace platform::win32
