// A look at an icon file's bytes before a toolkit's icon reader takes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Icon files larger than this are refused unread: far above any real one.
constexpr std::uint64_t kLargestIconFile = 16u << 20;

// False for icon bytes whose directory or images claim more than the bytes
// hold, or whose image disagrees with its directory entry (another size, a PNG
// cut short): some icon readers (Wine's among them) read past the end of such
// a file and crash the program, others show one of its other images. Bytes that
// are no icon file at all are left to the reader, which finds no icon in them.
bool iconBytesAreSound(const unsigned char* bytes, std::size_t size);

}  // namespace platform
