#include "platform/win32/icon_file.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::win32 {
namespace {

constexpr std::uint64_t kLargestIconFile = 16u << 20;  // far above any real icon file
constexpr std::int64_t kLargestSide = 1024;
constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Bytes {
    std::vector<unsigned char> data;

    std::uint64_t size() const { return data.size(); }
    std::uint32_t u16(std::uint64_t at) const { return data[at] | (data[at + 1] << 8); }
    std::uint32_t u32(std::uint64_t at) const {
        return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    std::int64_t i32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }
};

enum class Read { Whole, Unopened, TooLarge };

// Win32 file calls rather than streams: they keep the static program small.
Read readWhole(const char* file, Bytes& bytes) {
    HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Read::Unopened;
    Read result = Read::Unopened;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size)) {
        const auto length = static_cast<std::uint64_t>(size.QuadPart);
        if (length > kLargestIconFile) {
            result = Read::TooLarge;
        } else {
            bytes.data.resize(static_cast<std::size_t>(length));
            DWORD got = 0;
            if (ReadFile(handle, bytes.data.data(), static_cast<DWORD>(length), &got, nullptr) && got == length)
                result = Read::Whole;
        }
    }
    CloseHandle(handle);
    return result;
}

// A bitmap image: header, colour table, colour rows and mask rows all inside its bytes.
bool bitmapFits(const Bytes& file, std::uint64_t at, std::uint64_t length) {
    if (length < 40) return false;
    const std::uint64_t headerSize = file.u32(at);
    const std::int64_t width = file.i32(at + 4);
    const std::int64_t height = file.i32(at + 8) / 2;  // colour rows, then as many mask rows
    const std::uint64_t bitsPerPixel = file.u16(at + 14);
    if (headerSize < 40 || headerSize > length) return false;
    if (width <= 0 || width > kLargestSide || height <= 0 || height > kLargestSide) return false;
    if (bitsPerPixel == 0 || bitsPerPixel > 32) return false;
    const std::uint64_t colours = bitsPerPixel <= 8 ? (std::uint64_t{1} << bitsPerPixel) : 0;
    const std::uint64_t colourRow = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t maskRow = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t needed =
        headerSize + 4 * colours + (colourRow + maskRow) * static_cast<std::uint64_t>(height);
    return needed <= length;
}

bool imageFits(const Bytes& file, std::uint64_t entry) {
    const std::uint64_t length = file.u32(entry + 8);
    const std::uint64_t offset = file.u32(entry + 12);
    if (offset >= file.size() || length > file.size() - offset || length < sizeof kPngSignature) return false;
    // Images stored as PNG are checked by the decoder itself.
    if (std::memcmp(&file.data[offset], kPngSignature, sizeof kPngSignature) == 0) return true;
    return bitmapFits(file, offset, length);
}

}  // namespace

bool iconFileIsSound(const char* file) {
    Bytes bytes;
    switch (readWhole(file, bytes)) {
    case Read::Unopened: return true;
    case Read::TooLarge: return false;
    case Read::Whole: break;
    }
    const bool iconHeader = bytes.size() >= 6 && bytes.u16(0) == 0 && (bytes.u16(2) == 1 || bytes.u16(2) == 2);
    if (!iconHeader) return true;
    const std::uint64_t count = bytes.u16(4);
    if (count == 0 || 6 + 16 * count > bytes.size()) return false;
    for (std::uint64_t entry = 0; entry < count; ++entry)
        if (!imageFits(bytes, 6 + 16 * entry)) return false;
    return true;
}

}  // namespace platform::win32
