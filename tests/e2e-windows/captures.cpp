#include "captures.h"

#include <cstdio>
#include <optional>
#include <string>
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

// Says on standard error what the capture waited for or lacked; answers false.
bool fail(const std::string& what) {
    std::fprintf(stderr, "capture: %s\n", what.c_str());
    return false;
}

// The window once it has painted and two looks a tenth of a second apart
// agree; nothing if they never do within 10 s.
std::optional<Image> stillCapture(HWND window) {
    Image last = captureClientArea(window);
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
        Sleep(100);
        Image now = captureClientArea(window);
        if (now.pixels == last.pixels) return now;
        last = std::move(now);
    }
    return std::nullopt;
}

bool saveWindow(HWND window, const std::wstring& path, const char* name) {
    if (window == nullptr) return fail(std::string("no ") + name + " window");
    const std::optional<Image> still = stillCapture(window);
    if (!still) return fail(std::string("waited 10 s for the ") + name + " window to hold still");
    if (!saveBitmap(*still, path)) return fail(std::string("could not save the ") + name + " window");
    return true;
}

bool waitUntilGone(HWND window, const char* name) {
    for (const auto deadline = Clock::now() + 10s; IsWindow(window);) {
        if (Clock::now() >= deadline) return fail(std::string("waited 10 s for the ") + name + " window to close");
        Sleep(10);
    }
    return true;
}

}  // namespace

bool captureWindows(const std::wstring& exe, const std::wstring& dir) {
    Program program(exe, scratchDirectory());
    const HWND main = program.mainWindow();
    if (!saveWindow(main, dir + L"\\main.bmp", "main")) return false;
    const std::vector<HWND> gadgets = childrenOf(main);
    if (gadgets.size() != kMainGadgetCount) return fail("the main window lacks gadgets");

    press(gadgets[kHelpButton]);
    const HWND help = program.waitForWindow(L"Help");
    if (!saveWindow(help, dir + L"\\help.bmp", "HELP")) return false;
    requestClose(help);
    if (!waitUntilGone(help, "HELP")) return false;

    press(gadgets[kDonationButton]);
    const HWND donation = program.waitForWindow(L"Help");
    if (!saveWindow(donation, dir + L"\\donazioni.bmp", "DONAZIONI")) return false;
    requestClose(donation);
    if (!waitUntilGone(donation, "DONAZIONI")) return false;
    requestClose(main);
    if (program.waitForExit(10s) != std::optional<DWORD>(0))
        return fail("the program did not end with status 0 within 10 s");
    return true;
}

}  // namespace e2e
