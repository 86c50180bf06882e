// Which icon files the programs pass on to their toolkit's icon reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/icon_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, std::uint32_t value) {
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}
void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void putBig32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
}

// A 32-bit bitmap with its mask rows, as an icon stores one.
Bytes bitmap(std::int32_t width, std::int32_t height) {
    Bytes out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height * 2));
    put16(out, 1);
    put16(out, 32);
    out.resize(40 + static_cast<std::size_t>(width * height * 4 + (width + 31) / 32 * 4 * height), 0);
    return out;
}

// A PNG's chunks as they lie (the check reads no pixel, so the data chunk is any bytes).
Bytes png(std::uint32_t width, std::uint32_t height, bool withEnd = true) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&out](const char* kind, const Bytes& body) {
        putBig32(out, static_cast<std::uint32_t>(body.size()));
        out.insert(out.end(), kind, kind + 4);
        out.insert(out.end(), body.begin(), body.end());
        putBig32(out, 0);  // the CRC is the decoder's to check
    };
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", Bytes(20, 0x55));
    if (withEnd) chunk("IEND", {});
    return out;
}

struct Image {
    unsigned width;  // as the directory holds it: 0 for 256
    unsigned height;
    Bytes data;
};

Bytes icon(const std::vector<Image>& images) {
    Bytes out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Image& image : images) {
        out.insert(out.end(),
                   {static_cast<unsigned char>(image.width), static_cast<unsigned char>(image.height), 0, 0});
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(image.data.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(image.data.size());
    }
    for (const Image& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
    return out;
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

bool sound(const Bytes& bytes) { return platform::iconBytesAreSound(bytes.data(), bytes.size()); }

// A bitmap of 16, a PNG of 48 and a PNG of 256 whose directory says 0: sound as a whole.
Bytes goodIcon() { return icon({{16, 16, bitmap(16, 16)}, {48, 48, png(48, 48)}, {0, 0, png(256, 256)}}); }

TEST(IconBytes, SoundFilesAndNoIconFilesGoToTheReader) {
    EXPECT_TRUE(sound(goodIcon()));
    EXPECT_TRUE(sound(Bytes{}));
    const std::string page = "<!doctype html>";
    EXPECT_TRUE(sound(Bytes(page.begin(), page.end())));
}

TEST(IconBytes, ImagesThatDisagreeWithTheirDirectoryAreRefused) {
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a PNG of 48 px listed as 32 px", icon({{32, 32, png(48, 48)}})},
        {"a PNG of 256 px listed as 64 px", icon({{64, 64, png(256, 256)}})},
        {"a 256 px entry (width byte 0) holding a PNG of 255 px", icon({{0, 0, png(255, 255)}})},
        {"a 256 px entry (width byte 0) holding no image at all", icon({{0, 0, Bytes(4000, 0x5A)}})},
        {"a PNG that ends before its end chunk", icon({{48, 48, png(48, 48, false)}})},
        {"a PNG cut inside its header", icon({{48, 48, cut(png(48, 48), 20)}})},
        {"a bitmap of 32 px listed as 16 px", icon({{16, 16, bitmap(32, 32)}})},
        {"a bitmap cut before its mask", icon({{16, 16, cut(bitmap(16, 16), bitmap(16, 16).size() - 8)}})},
        {"a directory of no image", icon({})},
    };
    for (const auto& one : cases) EXPECT_FALSE(sound(one.file)) << one.what;
}

TEST(IconBytes, EveryCutBeyondTheHeaderIsRefused) {
    const Bytes whole = goodIcon();
    for (std::size_t size = 6; size < whole.size(); ++size)
        EXPECT_FALSE(platform::iconBytesAreSound(whole.data(), size)) << "cut to " << size << " bytes";
}

TEST(IconBytes, AChunkLengthPastTheImageIsRefused) {
    Bytes file = icon({{48, 48, png(48, 48)}});
    const std::size_t dataChunk = 6 + 16 + 8 + 25;  // directory, signature, header chunk
    file[dataChunk] = 0x7F;  // the data chunk's length now reaches far past the file
    EXPECT_FALSE(sound(file));
}

}  // namespace
