// The end-to-end driver. Started with --record-address it is instead the
// stand-in web handler: it writes the address it was given to a file; with
// --capture, it saves what a program file's windows show (see captures.h).
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "captures.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--record-address") == 0) {
        // Written aside, then renamed: the reader never sees half an address.
        const std::string partial = std::string(argv[2]) + ".part";
        std::FILE* out = std::fopen(partial.c_str(), "wb");
        if (out == nullptr) return 1;
        std::fputs(argv[3], out);
        if (std::fclose(out) != 0) return 1;
        return MoveFileA(partial.c_str(), argv[2]) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--capture") == 0) {
        const std::string exe = argv[2], dir = argv[3];
        return e2e::captureWindows(std::wstring(exe.begin(), exe.end()), std::wstring(dir.begin(), dir.end())) ? 0 : 1;
    }
    timeBeginPeriod(1);  // millisecond polling of the labels during a draw
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
