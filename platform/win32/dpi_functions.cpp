#include "platform/win32/dpi_functions.h"

#include "platform/win32/system_library.h"

namespace platform::win32 {
namespace {

// winuser.h names these only for Windows 10 targets.
using AwarenessContext = HANDLE;
const AwarenessContext kPerMonitorV2 = reinterpret_cast<AwarenessContext>(-4);

}  // namespace

decltype(DpiFunctions::dpiForMonitor) monitorDpiFunction() {
    return procedureOf<decltype(DpiFunctions::dpiForMonitor)>(loadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
}

DpiFunctions systemDpiFunctions() {
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    DpiFunctions found;
    found.dpiForWindow = procedureOf<decltype(found.dpiForWindow)>(user, "GetDpiForWindow");
    if (found.dpiForWindow == nullptr) found.dpiForMonitor = monitorDpiFunction();
    // The thread's awareness is the process's, as the manifest set it: v2 from
    // Windows 10 1703 on, v1 before (and wherever v2 is refused).
    using ThreadContextFunction = AwarenessContext(WINAPI*)();
    using EqualContextsFunction = BOOL(WINAPI*)(AwarenessContext, AwarenessContext);
    const auto threadContext = procedureOf<ThreadContextFunction>(user, "GetThreadDpiAwarenessContext");
    const auto equalContexts = procedureOf<EqualContextsFunction>(user, "AreDpiAwarenessContextsEqual");
    if (threadContext != nullptr && equalContexts != nullptr && !equalContexts(threadContext(), kPerMonitorV2))
        found.enableNonClientDpiScaling =
            procedureOf<decltype(found.enableNonClientDpiScaling)>(user, "EnableNonClientDpiScaling");
    return found;
}

}  // namespace platform::win32
