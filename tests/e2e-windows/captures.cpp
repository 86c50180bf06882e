#include "captures.h"

#include <cstdio>
#include <vector>

#include "program.h"
#include "screen.h"
#include "window_reading.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// 24-bit, rows bottom to top, each padded to four bytes.
bool saveBitmap(const Image& image, const std::wstring& path) {
    const int rowBytes = (image.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = image.width;
    info.biHeight = image.height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rowBytes * image.height);
    std::FILE* out = _wfopen(path.c_str(), L"wb");
    if (out == nullptr) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes), 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            row[static_cast<std::size_t>(x * 3)] = p & 0xFF;
            row[static_cast<std::size_t>(x * 3 + 1)] = (p >> 8) & 0xFF;
            row[static_cast<std::size_t>(x * 3 + 2)] = (p >> 16) & 0xFF;
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

// The window once it has painted and two looks a tenth of a second apart agree.
Image stillCapture(HWND window) {
    Image last = captureClientArea(window);
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
        Sleep(100);
        Image now = captureClientArea(window);
        if (now.pixels == last.pixels) return now;
        last = std::move(now);
    }
    return last;
}

bool saveWindow(HWND window, const std::wstring& path) {
    return window != nullptr && saveBitmap(stillCapture(window), path);
}

bool waitUntilGone(HWND window) {
    for (const auto deadline = Clock::now() + 10s; IsWindow(window) && Clock::now() < deadline;) Sleep(10);
    return !IsWindow(window);
}

}  // namespace

bool captureWindows(const std::wstring& exe, const std::wstring& dir) {
    Program program(exe, scratchDirectory());
    const HWND main = program.mainWindow();
    if (!saveWindow(main, dir + L"\\main.bmp")) return false;
    const std::vector<HWND> gadgets = childrenOf(main);
    if (gadgets.size() != kMainGadgetCount) return false;

    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    if (!saveWindow(help, dir + L"\\help.bmp")) return false;
    requestClose(help);
    if (!waitUntilGone(help)) return false;

    press(gadgets[kDonationButton]);
    const HWND donation = program.waitForWindow(L"Help");
    if (!saveWindow(donation, dir + L"\\donazioni.bmp")) return false;
    requestClose(donation);
    waitUntilGone(donation);
    requestClose(main);
    return program.waitForExit(10s) == std::optional<DWORD>(0);
}

}  // namespace e2e
