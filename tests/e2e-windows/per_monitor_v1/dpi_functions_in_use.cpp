// The program as Windows 8.1 and Windows 10 before 1703 run it, per-monitor
// aware (v1) without GetDpiForWindow: the scaling code takes each window's DPI
// from its monitor, through shcore.dll, and asks for non-client scaling. Linked
// into estrazia_per_monitor_v1.exe, a test build, in place of the program's own
// choice of DPI functions; every other object is the program's.
// Wine gives every screen the system's DPI: ESTRAZIA_MONITOR_DPI in the
// environment stands for the DPI of the screen every window opens on; without
// it, shcore's own answer. Each window that asks for non-client scaling is
// marked with the property EstraziaNonClientScaling, for the test to read.
#include <cwchar>

#include "platform/win32/dpi_functions.h"
#include "platform/win32/system_library.h"

namespace platform::win32 {
namespace {

decltype(DpiFunctions::dpiForMonitor) shcoreDpiForMonitor = nullptr;
decltype(DpiFunctions::enableNonClientDpiScaling) userEnableNonClientDpiScaling = nullptr;
UINT givenDpi = 0;

HRESULT WINAPI dpiForMonitor(HMONITOR monitor, int kind, UINT* x, UINT* y) {
    if (givenDpi == 0) return shcoreDpiForMonitor(monitor, kind, x, y);
    *x = *y = givenDpi;
    return S_OK;
}

BOOL WINAPI enableNonClientDpiScaling(HWND window) {
    SetPropW(window, L"EstraziaNonClientScaling", reinterpret_cast<HANDLE>(1));
    return userEnableNonClientDpiScaling != nullptr ? userEnableNonClientDpiScaling(window) : FALSE;
}

DpiFunctions perMonitorV1() {
    shcoreDpiForMonitor = monitorDpiFunction();
    userEnableNonClientDpiScaling = procedureOf<decltype(userEnableNonClientDpiScaling)>(
        GetModuleHandleW(L"user32.dll"), "EnableNonClientDpiScaling");
    wchar_t given[8] = {};
    if (GetEnvironmentVariableW(L"ESTRAZIA_MONITOR_DPI", given, 8) != 0) givenDpi = std::wcstoul(given, nullptr, 10);
    DpiFunctions functions;
    if (givenDpi != 0 || shcoreDpiForMonitor != nullptr) functions.dpiForMonitor = &dpiForMonitor;
    functions.enableNonClientDpiScaling = &enableNonClientDpiScaling;
    return functions;
}

}  // namespace

const DpiFunctions& dpiFunctions() {
    static const DpiFunctions functions = perMonitorV1();
    return functions;
}

}  // namespace platform::win32
