#include "platform/icon_bytes.h"

#include <cstring>

namespace platform {
namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Bytes {
    const unsigned char* data;
    std::uint64_t size;

    std::uint32_t u16(std::uint64_t at) const { return data[at] | (data[at + 1] << 8); }
    std::uint32_t u32(std::uint64_t at) const {
        return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
    }
    std::int64_t i32(std::uint64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint32_t bigU32(std::uint64_t at) const {
        return (static_cast<std::uint32_t>(data[at]) << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3];
    }
};

// A bitmap image of the directory's size: header, colour table, colour rows and mask rows all inside its bytes.
bool bitmapFits(const Bytes& file, std::uint64_t at, std::uint64_t length, std::int64_t wide, std::int64_t high) {
    if (length < 40) return false;
    const std::uint64_t headerSize = file.u32(at);
    const std::int64_t width = file.i32(at + 4);
    const std::int64_t height = file.i32(at + 8) / 2;  // colour rows, then as many mask rows
    const std::uint64_t bitsPerPixel = file.u16(at + 14);
    if (headerSize < 40 || headerSize > length) return false;
    if (width != wide || height != high) return false;
    if (bitsPerPixel == 0 || bitsPerPixel > 32) return false;
    const std::uint64_t colours = bitsPerPixel <= 8 ? (std::uint64_t{1} << bitsPerPixel) : 0;
    const std::uint64_t colourRow = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t maskRow = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t needed =
        headerSize + 4 * colours + (colourRow + maskRow) * static_cast<std::uint64_t>(height);
    return needed <= length;
}

// A PNG image of the directory's size whose chunks reach its end chunk within its bytes.
bool pngFits(const Bytes& file, std::uint64_t at, std::uint64_t length, std::int64_t wide, std::int64_t high) {
    constexpr std::uint64_t kHeaderEnd = sizeof kPngSignature + 8 + 13;  // signature, IHDR's length, kind, body
    if (length < kHeaderEnd || file.bigU32(at + 8) != 13 || std::memcmp(&file.data[at + 12], "IHDR", 4) != 0)
        return false;
    if (file.bigU32(at + 16) != wide || file.bigU32(at + 20) != high) return false;
    for (std::uint64_t chunk = sizeof kPngSignature; chunk + 12 <= length;) {
        const std::uint64_t next = chunk + 12 + file.bigU32(at + chunk);
        if (next > length) return false;
        if (std::memcmp(&file.data[at + chunk + 4], "IEND", 4) == 0) return true;
        chunk = next;
    }
    return false;
}

bool imageFits(const Bytes& file, std::uint64_t entry) {
    // A width or height byte of 0 stands for 256.
    const std::int64_t wide = file.data[entry] == 0 ? 256 : file.data[entry];
    const std::int64_t high = file.data[entry + 1] == 0 ? 256 : file.data[entry + 1];
    const std::uint64_t length = file.u32(entry + 8);
    const std::uint64_t offset = file.u32(entry + 12);
    if (offset >= file.size || length > file.size - offset || length < sizeof kPngSignature) return false;
    if (std::memcmp(&file.data[offset], kPngSignature, sizeof kPngSignature) == 0)
        return pngFits(file, offset, length, wide, high);
    return bitmapFits(file, offset, length, wide, high);
}

}  // namespace

bool iconBytesAreSound(const unsigned char* data, std::size_t size) {
    const Bytes bytes{data, size};
    if (bytes.size > kLargestIconFile) return false;
    const bool iconHeader = bytes.size >= 6 && bytes.u16(0) == 0 && (bytes.u16(2) == 1 || bytes.u16(2) == 2);
    if (!iconHeader) return true;
    const std::uint64_t count = bytes.u16(4);
    if (count == 0 || 6 + 16 * count > bytes.size) return false;
    for (std::uint64_t entry = 0; entry < count; ++entry)
        if (!imageFits(bytes, 6 + 16 * entry)) return false;
    return true;
}

}  // namespace platform
