// The DPI functions of the Windows the program runs on. The program starts on
// Windows 7, so each is looked up at run time; null where the system lacks it.
#pragma once

#include <windows.h>

namespace platform::win32 {

struct DpiFunctions {
    // Windows 10 1607 and later: the DPI of the screen a window stands on.
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    // Where that is missing and the program is per-monitor aware all the same
    // (Windows 8.1, and Windows 10 before 1607, per-monitor v1): a monitor's DPI,
    // from shcore.dll, loaded from the system folder only there.
    HRESULT(WINAPI* dpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
    // Per-monitor v1 of Windows 10 1607: a window that asks for it in
    // WM_NCCREATE has its caption and borders follow a change of scale. Null
    // where the program is per-monitor v2, which does so for every window.
    BOOL(WINAPI* enableNonClientDpiScaling)(HWND) = nullptr;
};

// Looks them up in the running system.
DpiFunctions systemDpiFunctions();

// shcore.dll's GetDpiForMonitor, shcore loaded from the system folder; null before Windows 8.1.
decltype(DpiFunctions::dpiForMonitor) monitorDpiFunction();

// The ones the scaling code calls: the system's, looked up on first use. A test
// build of the program answers others here, to stand for an older Windows
// (tests/e2e-windows/per_monitor_v1/dpi_functions_in_use.cpp).
const DpiFunctions& dpiFunctions();

}  // namespace platform::win32
